// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "company/UdlgWizard.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

// Builds a wizard from a tab widget with its tab bar hidden, so that pages change only through the
// Next and Back buttons. Both buttons move through movePage, which passes over disabled pages, and
// then refresh their own state with SetButtonsState. On the last page the Next button accepts the
// dialog instead. Pages have to be added before FormCreate is called. A separate helper shows the
// system file dialog for descendants.
TdlgWizard::TdlgWizard(QWidget* parent)
    : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    pgctrlNewCoy = new QTabWidget(this);
    pgctrlNewCoy->setObjectName(QStringLiteral("pgctrlNewCoy"));
    pgctrlNewCoy->tabBar()->hide(); // pages are reached only by the buttons
    layout->addWidget(pgctrlNewCoy, 1);
    auto* buttons = new QHBoxLayout;
    btnBack = new QPushButton(tr("<< &Back"), this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->setEnabled(false);
    btnOK = new QPushButton(tr("&Next >>"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tr("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    HelpBtn = new QPushButton(tr("&Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    buttons->addStretch(1);
    buttons->addWidget(btnBack);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(HelpBtn);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

TdlgWizard::~TdlgWizard() = default;

void TdlgWizard::AddDesignedPages(QTabWidget& designed)
{
    // Takes index 0 each time because removing a tab shifts the rest down. removeTab does not
    // delete the page, and addTab gives it its new parent. The title is read first, as it goes
    // with the tab.
    while (designed.count() > 0) {
        QWidget* page = designed.widget(0);
        const QString title = designed.tabText(0);
        designed.removeTab(0);
        pgctrlNewCoy->addTab(page, title);
    }
}

void TdlgWizard::FormCreate()
{
    if (pgctrlNewCoy->count() > 0)
        pgctrlNewCoy->setCurrentIndex(0);
    SetButtonsState();
}

bool TdlgWizard::IsFirstPage() const
{
    // Without pages the current index is -1, so this and IsLastPage are both true: Back is
    // disabled and the other button finishes the wizard.
    return GetActivePageIndex() <= 0;
}

bool TdlgWizard::IsLastPage() const
{
    return GetActivePageIndex() >= pgctrlNewCoy->count() - 1;
}

int TdlgWizard::GetActivePageIndex() const
{
    return pgctrlNewCoy->currentIndex();
}

void TdlgWizard::SetPageEnabled(int index, bool enabled)
{
    pgctrlNewCoy->setTabEnabled(index, enabled);
}

bool TdlgWizard::IsPageEnabled(int index) const
{
    return pgctrlNewCoy->isTabEnabled(index);
}

void TdlgWizard::SetButtonsState()
{
    // Depends on the current page and the page count, so it has to run after each move and after
    // pages are added.
    btnBack->setEnabled(!IsFirstPage());
    btnOK->setText(IsLastPage() ? tr("Finished") : tr("&Next >>"));
}

void TdlgWizard::movePage(int step)
{
    // The callers rule out a step beyond either end. With five pages and page 2 disabled, Next
    // from page 1 tries 2, skips it and shows 3. If pages 3 and 4 are both disabled, Next from 2
    // stops at 4, because the loop never tests an end page.
    const int last = pgctrlNewCoy->count() - 1;
    int i = GetActivePageIndex() + step;
    while (i > 0 && i < last && !IsPageEnabled(i))
        i += step;
    // QTabWidget will not show a disabled page; the wizard may still land on its ends.
    pgctrlNewCoy->setTabEnabled(i, true);
    pgctrlNewCoy->setCurrentIndex(i);
}

void TdlgWizard::btnOKClick()
{
    // An override that validates a page does so before calling this, since the last page closes
    // the wizard here.
    if (IsLastPage()) {
        accept();
        return;
    }
    movePage(1);
    SetButtonsState();
}

void TdlgWizard::btnBackClick()
{
    if (IsFirstPage())
        return;
    movePage(-1);
    SetButtonsState();
}

QString TdlgWizard::DialogFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Takes the parts in pairs and drops an unpaired last one. "Text|*.txt;*.csv|All|*.*" becomes
    // "Text (*.txt *.csv);;All (*.*)", as Qt separates patterns by spaces and filters by ";;".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out.join(QStringLiteral(";;"));
}

bool TdlgWizard::ShowFileDialog(const QString& title, const QString& initialFolder,
                                const QString& defaultExtension, const QString& filter,
                                QString& fileName, bool open, bool fileMustExist,
                                bool promptOverwrite, bool keepCurrentFolder)
{
    QFileDialog dialog(this, title, initialFolder, DialogFilter(filter));
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // fileMustExist counts only when opening; a save dialog accepts any name.
    dialog.setFileMode(open && fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultExtension);
    if (!promptOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!fileName.isEmpty())
        dialog.selectFile(fileName.left(260));
    const QString before = QDir::currentPath();
    // On cancel fileName keeps the value it came in with.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().front();
    // Puts back the working folder noted before the dialog ran, in case browsing changed it.
    if (keepCurrentFolder)
        QDir::setCurrent(before);
    return true;
}
