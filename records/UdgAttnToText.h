// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Customize Attntion To": the text that attention lines put before a contact's name.
#pragma once

#include <memory>
#include <optional>

#include "company/UdlgBase.h"

namespace Ui {
class TdgAttnToText;
}

class TdgAttnToText : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgAttnToText)

public:
    explicit TdgAttnToText(const QString& current, QWidget* parent = nullptr);
    ~TdgAttnToText() override;

    // Modally, preset with the current text; the chosen text on OK.
    static std::optional<QString> Execute(const QString& current, QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);

private:
    std::unique_ptr<Ui::TdgAttnToText> ui_;
};
