// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Edit Local Connections": the name, company and folder of the current local connection.
#pragma once

#include <memory>

#include "company/UdlgBase.h"

namespace db {
class Dataset;
}
namespace ui {
class Prompt;
}
namespace Ui {
class TdlgLocalConnections;
}

class TdlgLocalConnections : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgLocalConnections)

public:
    // Edits the current row of `connections` (the administrator table Connections).
    TdlgLocalConnections(db::Dataset& connections, ui::Prompt& prompt, QWidget* parent = nullptr);
    ~TdlgLocalConnections() override;

    // Writes the edits into the row and posts it; an error keeps the dialog open.
    void btnOKClick() override;
    void btnCancelClick() override;

private:
    db::Dataset& connections_;
    ui::Prompt& prompt_;
    std::unique_ptr<Ui::TdlgLocalConnections> ui_;
};
