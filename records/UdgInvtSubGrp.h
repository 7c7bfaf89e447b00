// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The inventory sub groups window: the list and one field, the name.
#pragma once

#include "company/UdgDBFormListBase.h"

class TdmodRecords;

class TdgInvtSubGrp : public TdgDBFormListBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgInvtSubGrp)

public:
    explicit TdgInvtSubGrp(TdmodRecords& records, QWidget* parent = nullptr);
    ~TdgInvtSubGrp() override;

    // Modally at the level (the user's inventory level); 0 refuses.
    static int Execute(TdmodRecords& records, TDBPerm level, QWidget* parent = nullptr);

    void FormCreate() override;
    void aDeleteExecute() override;
    void aFindExecute() override;
    void aShowAllExecute() override;

private:
    TdmodRecords& records_;
};
