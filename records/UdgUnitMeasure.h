// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The units of measure window: an editable list and one field.
#pragma once

#include "company/UdgDBFormListBase.h"

class TdmodRecords;

class TdgUnitMeasure : public TdgDBFormListBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgUnitMeasure)

public:
    explicit TdgUnitMeasure(TdmodRecords& records, QWidget* parent = nullptr);
    ~TdgUnitMeasure() override;

    // Modally at the level (the user's inventory level); 0 refuses.
    static int Execute(TdmodRecords& records, TDBPerm level, QWidget* parent = nullptr);

    void aDeleteExecute() override;

private:
    TdmodRecords& records_;
};
