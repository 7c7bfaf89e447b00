// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Small services of the main window for other windows: quick tips, the about box, pixel sizes
// for the screen, and opening folders in the file manager.
#pragma once

#include <QString>

#include "company/UdlgBase.h"

class QCheckBox;
class QLabel;
namespace settings {
class RegistrySettings;
}

// A quick tip with "Don't show this tip again".
class TdlgTip : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgTip)

public:
    // Without `withOK` only one button is left, captioned "OK", which cancels.
    TdlgTip(const QString& caption, const QString& text, bool withOK, QWidget* parent = nullptr);
    QCheckBox* cbDontShow = nullptr;
    QLabel* lblText = nullptr;
};

// Shows the tip unless all tips or this one are switched off (then QDialog::Rejected at once);
// stores the check box under Tips\<key>. Returns the modal result.
int ShowTip(settings::RegistrySettings& settings, const QString& caption, const QString& text,
            const QString& key, bool withOK, QWidget* parent);

// "About": the product, its version, the database engine and the maker's web page.
class TdgAboutBox : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgAboutBox)

public:
    TdgAboutBox(const QString& homePage, bool terminalServerMode, QWidget* parent = nullptr);
    QLabel* lblInfo = nullptr;
    QPushButton* btnWebsite = nullptr;
};

// Pixels at 96 pixels an inch for a screen of `dpi` pixels an inch, halves to the even one.
int ScaleForDPI(int pixels, int dpi);
