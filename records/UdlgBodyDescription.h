// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Description Memo Text": the long description of one document line, edited in place in the
// line with the characters left shown below it.
#pragma once

#include <memory>

#include "company/UdlgBase.h"

namespace db {
class Dataset;
}
namespace Ui {
class TdlgBodyDescription;
}

class TdlgBodyDescription : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgBodyDescription)

public:
    static constexpr int kMaxLength = 250;

    // On the current row of `lines`; what is typed goes to its Description at once.
    TdlgBodyDescription(db::Dataset& lines, QWidget* parent = nullptr);
    ~TdlgBodyDescription() override;

    // Modally; the caller posts the line on OK, and Cancel leaves the typed text pending.
    static int Execute(db::Dataset& lines, QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    QString CharactersLeftText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void textChanged();

    std::unique_ptr<Ui::TdlgBodyDescription> ui_;
    db::Dataset& lines_;
    bool loading_ = false;
};
