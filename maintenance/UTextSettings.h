// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The text settings page of the import and export wizards: the file type, and for a custom
// type the field separator, record separator and text qualifier.
#pragma once

#include <memory>

#include <QWidget>

#include "platform/text/Delimited.h"

namespace Ui {
class TTextSettings;
}

class TTextSettings : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(TTextSettings)

public:
    explicit TTextSettings(QWidget* parent = nullptr);
    ~TTextSettings() override;

    // The caption of the file type group ("Source File Type", "Destination File Type").
    void SetFileTypeCaption(const QString& caption);
    // The dialect chosen; throws with the user's message for "Others" with an empty box.
    text::DelimitedDialect Dialect() const;
    bool IsCSV() const;

    std::unique_ptr<Ui::TTextSettings> ui;

signals:
    void changed();

private:
    void fileTypeChanged();
};
