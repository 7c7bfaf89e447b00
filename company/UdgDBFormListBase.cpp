// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "company/UdgDBFormListBase.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "company/UDBWindowParts.h"
#include "company/UdmodMain2.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guards.h"
#include "platform/ui/RecordView.h"

TdgDBFormListBase::TdgDBFormListBase(TdmodMain2& data, QWidget* parent)
    : TdgDBBase(data, parent)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);

    // The grid goes left of the pages, with a splitter between them.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    splitter = new QSplitter(this);
    grdList = new ui::DataGrid(splitter);
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->setReadOnly(true);
    grdList->setRowSelect(true);
    grdList->setWordWrap(true);
    grdList->setColumnResizing(true);
    grdList->setDataSource(dsrcForm);
    layout->removeWidget(PageControl1);
    splitter->addWidget(grdList);
    splitter->addWidget(PageControl1);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    layout->insertWidget(2, splitter, 1);

    auto* main = new QVBoxLayout(tshtMain);
    rvpMain = new ui::RecordView(tshtMain);
    rvpMain->setObjectName(QStringLiteral("rvpMain"));
    rvpMain->setDataSource(dsrcForm);
    main->addWidget(rvpMain);

    auto* find = new QHBoxLayout(pnlFind);
    find->setContentsMargins(0, 0, 0, 0);
    cbxFind = new QComboBox(pnlFind);
    cbxFind->setObjectName(QStringLiteral("cbxFind"));
    cbxFind->setPlaceholderText(tr("Search Criteria"));
    edtFind = new QLineEdit(pnlFind);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    aFind = new ui::Action(tr("Search"), tr("Show records that match criteria"), this);
    aFind->setObjectName(QStringLiteral("aFind"));
    aFind->setEnabled(false);
    aShowAll = new ui::Action(tr("Sho&w All"), tr("Show all records"), this);
    aShowAll->setObjectName(QStringLiteral("aShowAll"));
    aShowAll->setEnabled(false);
    aFind->setThemeIcon(QStringLiteral("edit-find"));
    aShowAll->setThemeIcon(QStringLiteral("edit-clear"));
    auto* btnFind = new QToolButton(pnlFind);
    btnFind->setDefaultAction(aFind);
    btnFind->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* btnShowAll = new QToolButton(pnlFind);
    btnShowAll->setDefaultAction(aShowAll);
    btnShowAll->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Ctrl+F goes to the find text.
    auto* findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, this, [this] {
        edtFind->setFocus(Qt::ShortcutFocusReason);
        edtFind->selectAll();
    });
    find->addWidget(cbxFind);
    find->addWidget(edtFind, 1);
    find->addWidget(btnFind);
    find->addWidget(btnShowAll);
    connect(aFind, &QAction::triggered, this, [this] { runCommand([this] { aFindExecute(); }); });
    connect(aShowAll, &QAction::triggered, this,
            [this] { runCommand([this] { aShowAllExecute(); }); });
    connect(edtFind, &QLineEdit::textEdited, this, [this] { aFind->setEnabled(true); });
    connect(edtFind, &QLineEdit::returnPressed, aFind, &QAction::trigger);
    connect(grdList, &ui::DataGrid::rowChanged, this, [this] { grdListRowChanged(); });
    // Enter on a row opens it in the record panel; Delete asks the window's Delete command.
    connect(grdList, &ui::DataGrid::enterPressed, this, [this] {
        PageControl1->setCurrentWidget(tshtMain);
        rvpMain->focusFirstEditor();
    });
    connect(grdList, &ui::DataGrid::deleteRequested, this, [this] {
        if (aDelete->isVisible() && aDelete->isEnabled())
            aDelete->trigger();
    });
    connect(dsrcForm, &ui::DataSource::updateRecord, this, [this] { dsrcFormUpdateData(); });

    // Whether Edit shows is decided by the permission rules when the window is shown.
    aEdit->setVisible(false);
}

TdgDBFormListBase::~TdgDBFormListBase()
{
    // As in the base: the grid follows the data source's end, after this object has gone.
    disconnect(grdList, nullptr, this, nullptr);
    disconnect(dsrcForm, nullptr, this, nullptr);
}

void TdgDBFormListBase::FormCreate()
{
    TdgDBBase::FormCreate();
    if (dataset())
        data_.OpenDataSet(*dataset());
}

void TdgDBFormListBase::FormShow()
{
    TdgDBBase::FormShow();
    cbxFind->update();
    // The grid gets the width its columns ask for, up to three fifths of the window.
    const int total = std::max(splitter->width(), width() - 2 * layout()->spacing());
    const int grid = std::min(grdList->sizeHint().width(), total * 3 / 5);
    splitter->setSizes({grid, total - grid});
}

void TdgDBFormListBase::save(bool restartCaching)
{
    db::Dataset& d = *dataset();
    // What is still typed in a field or a cell belongs to the save.
    dsrcForm->commitControls();
    RunReconnecting(
        data_,
        [&] {
            PostIfEditing(d, true);
            if (d.cachedUpdates())
                data_.SaveDataSet(d, restartCaching, true);
        },
        [this] {
            // The edits stay cached so that they can be stored once the server answers.
            aSave->setEnabled(true);
            aCancel->setEnabled(true);
        },
        true);
}

void TdgDBFormListBase::aAddExecute()
{
    TdgDBBase::aAddExecute();
    rvpMain->setFocus();
    dataset()->setFiltered(false);
    dataset()->insert();
    rvpMain->focusFirstEditor();
}

void TdgDBFormListBase::aCancelExecute()
{
    TdgDBBase::aCancelExecute();
    db::Dataset& d = *dataset();
    if (d.isEditing()) {
        d.cancel();
        // Changes posted earlier and not yet stored can still be cancelled.
        aCancel->setEnabled(HasPendingChanges(&d));
        return;
    }
    if (HasPendingChanges(&d)) {
        if (dsrcForm->prompt().confirm(tr("Discard the changes that have not been saved?")))
            discardPendingChanges();
        return;
    }
    aCancel->setEnabled(false);
}

void TdgDBFormListBase::aSaveExecute()
{
    TdgDBBase::aSaveExecute();
    save(true);
    aSave->setEnabled(false);
    aCancel->setEnabled(false);
    ShowRecordCount();
}

void TdgDBFormListBase::aRefreshExecute()
{
    TdgDBBase::aRefreshExecute();
    db::Dataset& d = *dataset();
    // Changes held in the cache would be lost by reading again: only with the user's word.
    if (d.cachedUpdates() && (d.isEditing() || d.hasPendingUpdates())) {
        if (!dsrcForm->prompt().confirm(
                tr("Discard the changes that have not been saved and read the data again?")))
            return;
        discardPendingChanges();
    }
    ui::WaitCursor wait;
    RunReconnecting(
        data_, [&] { d.refresh(); }, {}, false);
    aSave->setEnabled(false);
    aCancel->setEnabled(false);
    ShowRecordCount();
}

void TdgDBFormListBase::aFindExecute()
{
    aShowAll->setEnabled(true);
}

void TdgDBFormListBase::aShowAllExecute()
{
    ui::WaitCursor wait;
    dataset()->setFiltered(false);
    dataset()->setFilterText(QString());
    ShowRecordCount();
    aShowAll->setEnabled(false);
}

void TdgDBFormListBase::grdListRowChanged()
{
    UpdateNavigation();
}

void TdgDBFormListBase::dsrcFormUpdateData()
{
    data_.DatabaseModified = true;
}

void TdgDBFormListBase::FormClose()
{
    TdgDBBase::FormClose();
    db::Dataset* d = dataset();
    if (!d || !d->isActive())
        return;
    dsrcForm->commitControls();
    // A new record that nobody typed into is not stored, as when another row is chosen.
    if (d->state() == db::DatasetState::Insert && !d->isModified())
        d->cancel();
    d->setFiltered(false);
    // Closing saves what is pending without asking.
    if (aSave->isEnabled() || d->isEditing() || HasPendingChanges(d))
        save(false);
}
