// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UMainServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <libpq-fe.h>
#include <sqlite3.h>

#include "company/UCurr.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/shell/Desktop.h"

namespace {
// The settings section that holds both the switch for all tips and one entry for each tip.
const QString kTips = QStringLiteral("Tips");
}

TdlgTip::TdlgTip(const QString& caption, const QString& text, bool withOK, QWidget* parent)
    : TdlgBase(parent)
{
    setObjectName(QStringLiteral("dlgTip"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(Panel1);
    lblText = new QLabel(text, Panel1);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setWordWrap(true);
    layout->addWidget(lblText, 1);
    cbDontShow = new QCheckBox(tr("Don't show this tip again"), Panel1);
    cbDontShow->setObjectName(QStringLiteral("cbDontShow"));
    layout->addWidget(cbDontShow);
    layout->addWidget(new QLabel(
        QStringLiteral("Use menu option Help |  Hide Quick Tips to supress all tips"), Panel1));
    btnHelp->hide();
    // With a single choice the Cancel button stays and reads OK, so the user still sees the usual
    // button.
    if (!withOK) {
        btnOK->hide();
        btnCancel->setText(tr("OK"));
    }
}

int ShowTip(settings::RegistrySettings& settings, const QString& caption, const QString& text,
            const QString& key, bool withOK, QWidget* parent)
{
    // Either entry is enough to skip the tip. A skipped tip returns Rejected, so a caller that
    // offers OK must expect that answer without the user having seen anything. "SupressTips" is a
    // stored name and must keep its spelling.
    if (settings.readBool(kTips, QStringLiteral("SupressTips"), false) ||
        settings.readBool(kTips, key, false))
        return QDialog::Rejected;
    TdlgTip tip(caption, text, withOK, parent);
    const int result = tip.exec();
    // The choice is saved whichever button closed the tip. `key` shares the section with
    // "SupressTips" and must differ from it.
    settings.writeBool(kTips, key, tip.cbDontShow->isChecked());
    return result;
}

TdgAboutBox::TdgAboutBox(const QString& homePage, bool terminalServerMode, QWidget* parent)
    : TdlgBase(parent)
{
    setObjectName(QStringLiteral("dgAboutBox"));
    setWindowTitle(tr("About"));
    auto* layout = new QVBoxLayout(Panel1);
    // The PostgreSQL client reports one number, split here by 10000: 160002 gives 16 and 2, shown
    // as 16.2.
    const QStringList lines = {
        QApplication::applicationName(),
        QStringLiteral("Version : %1.%2.%3.%4").arg(13).arg(0).arg(0).arg(18),
        QStringLiteral("Engine Version : SQLite %1, PostgreSQL client %2.%3")
            .arg(QString::fromLatin1(sqlite3_libversion()))
            .arg(PQlibVersion() / 10000)
            .arg(PQlibVersion() % 10000),
        QStringLiteral("Session Types : Workgroup & Client/ Server"),
        QStringLiteral("User Permissions : Enabled"),
        homePage};
    lblInfo = new QLabel(lines.join(QLatin1Char('\n')), Panel1);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    // Plain text keeps the line breaks and stops the home page from being read as markup.
    lblInfo->setTextFormat(Qt::PlainText);
    layout->addWidget(lblInfo);
    btnCancel->hide();
    btnHelp->hide();
    btnOK->setText(tr("OK"));
    btnWebsite = new QPushButton(tr("Website"), pnlBase);
    btnWebsite->setObjectName(QStringLiteral("btnWebsite"));
    if (auto* box = pnlBase->layout())
        box->addWidget(btnWebsite);
    btnWebsite->setVisible(!terminalServerMode);
    // The address is captured by value, because the parameter may be gone when the button is
    // clicked.
    connect(btnWebsite, &QPushButton::clicked, this,
            [homePage] { shell::OpenUrl(QUrl(homePage)); });
}

int ScaleForDPI(int pixels, int dpi)
{
    if (dpi == 96)
        return pixels;
    // Working in double keeps the fraction until the rounding: 10 pixels at 144 dpi give 15.
    return RoundToInteger(double(pixels) * dpi / 96.0);
}
