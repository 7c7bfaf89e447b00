// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "maintenance/UdlgLiveUpdate.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "maintenance/ULiveUpdate.h"
#include "ui_UdlgLiveUpdate.h"
#include "ui_UdlgLiveUpdtOption.h"

// Two dialogs share one stored option, whether to check for updates at start-up, and both load it
// through TLiveUpdate when they are built. The first offers a found release and returns accept for
// "Update Now" or reject for "Later"; acting on that is left to the caller. The settings object is
// kept by reference and must outlive either dialog.
TdlgLiveUpdate::TdlgLiveUpdate(const TUpdateInfo& info, settings::RegistrySettings& regSettings,
                               QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TdlgLiveUpdate>())
    , regSettings_(regSettings)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("dlgLiveUpdate"));
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" Live Update"));
    // The server's text is never read as markup.
    ui->memMessage->setPlainText(info.Message);
    ui->lblRelease->setTextFormat(Qt::PlainText);
    // The three values go in with a single arg call, so a "%2" inside the version text is not
    // taken for a placeholder.
    ui->lblRelease->setText(
        tr("Version %1, built %2. \"Update Now\" opens the download page; install the release "
           "with your package manager.\nSHA-256 of the download: %3")
            .arg(info.Version, info.BuildDate.toString(Qt::ISODate), info.Sha256));
    ui->chkLiveUpdate->setChecked(TLiveUpdate::StartupCheckEnabled(regSettings));
    connect(ui->btnUpdateNow, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnLater, &QPushButton::clicked, this, &QDialog::reject);
}

TdlgLiveUpdate::~TdlgLiveUpdate() = default;

void TdlgLiveUpdate::done(int result)
{
    TLiveUpdate::SetStartupCheckEnabled(regSettings_, ui->chkLiveUpdate->isChecked());
    QDialog::done(result);
}

TdlgLiveUpdtOption::TdlgLiveUpdtOption(settings::RegistrySettings& regSettings, QWidget* parent)
    : TdlgBase(parent)
    , ui(std::make_unique<Ui::TdlgLiveUpdtOption>())
    , regSettings_(regSettings)
{
    setObjectName(QStringLiteral("dlgLiveUpdtOption"));
    setWindowTitle(tr("Live Update Options"));
    ui->setupUi(Panel1);
    ui->chkLiveUpdate->setChecked(TLiveUpdate::StartupCheckEnabled(regSettings));
}

TdlgLiveUpdtOption::~TdlgLiveUpdtOption() = default;

// Only OK stores the option here, unlike TdlgLiveUpdate; it is written before the base class
// handles the click.
void TdlgLiveUpdtOption::btnOKClick()
{
    TLiveUpdate::SetStartupCheckEnabled(regSettings_, ui->chkLiveUpdate->isChecked());
    TdlgBase::btnOKClick();
}
