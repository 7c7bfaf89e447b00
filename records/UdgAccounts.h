// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Accounts": the general ledger accounts that documents, receipts and payments are booked to.
#pragma once

#include "records/UdgRecordListBase.h"

class TdmodRecordLists;

class TdgAccounts : public TdgRecordListBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgAccounts)

public:
    explicit TdgAccounts(TdmodRecordLists& lists, QWidget* parent = nullptr);
    // Opens the window modally with the user's level for accounts.
    static int Execute(TdmodRecordLists& lists, QWidget* parent = nullptr);

    void FormCreate() override;
};
