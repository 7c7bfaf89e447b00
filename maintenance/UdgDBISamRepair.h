// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Optimize/  Repair Database": checks a local database folder, rebuilds every table's indexes
// and writes the database anew, keeping a copy of the file until the result is found sound.
#pragma once

#include <memory>

#include <QStringList>

#include "maintenance/UdlgMaintenance.h"

namespace Ui {
class TdgDBISamRepair;
}

class TdgDBISamRepair : public TdlgMaintenance {
    Q_OBJECT
    Q_DISABLE_COPY(TdgDBISamRepair)

public:
    explicit TdgDBISamRepair(ui::Prompt& prompt, QWidget* parent = nullptr);
    ~TdgDBISamRepair() override;

    // The folders to offer, the first one selected.
    void SetDatabasePaths(const QStringList& folders);
    void btnOKClick() override; // "Repair"
    void btnRepairClick();

    std::unique_ptr<Ui::TdgDBISamRepair> ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void btnSelectClick();
    bool RepairProgress(int percent);
};
