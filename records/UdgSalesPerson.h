// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Sales Persons": the company's sales persons, with a find bar on their names.
#pragma once

#include "records/UdgRecordListBase.h"

class TdmodRecordLists;

class TdgSalesPerson : public TdgRecordListBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgSalesPerson)

public:
    explicit TdgSalesPerson(TdmodRecordLists& lists, QWidget* parent = nullptr);
    // Opens the window modally with the user's level for sales persons.
    static int Execute(TdmodRecordLists& lists, QWidget* parent = nullptr);

    void FormCreate() override;
    void aFindExecute() override;
};
