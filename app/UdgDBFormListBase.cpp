// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UdgDBFormListBase.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guards.h"
#include "platform/ui/RecordView.h"

// Turns the common frame into a list window: a grid beside the pages, a record view on Main, the
// audit fields on Notes and a search strip on top, all bound to dsrcForm. FormCreate opens the
// dataset. Edits are posted and, where updates are cached, written out by save(), which serves
// both the Save command and FormClose. The state of aSave doubles as the mark that something is
// pending, so code that changes data outside the bound controls must enable it. Searching itself
// is left to derived windows, apart from the handling of Show All.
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
    // Taken out of the outer layout first, because the splitter is about to become its parent. The
    // order of the two addWidget calls puts the grid left and the pages right.
    layout->removeWidget(PageControl1);
    splitter->addWidget(grdList);
    splitter->addWidget(PageControl1);
    // With the pages gone the layout holds the toolbar at 0, the search strip at 1 and the status
    // bar at 2, so index 2 places the splitter just above the status bar.
    layout->insertWidget(2, splitter, 1);

    auto* main = new QVBoxLayout(tshtMain);
    rvpMain = new ui::RecordView(tshtMain);
    rvpMain->setObjectName(QStringLiteral("rvpMain"));
    rvpMain->setDataSource(dsrcForm);
    main->addWidget(rvpMain);

    auto* notes = new QGridLayout(tshtNotes);
    const struct {
        const char* label;
        const char* field;
    } audit[] = {{"Created By", "CreatedBy"}, {"Created", "Created"},
                 {"Last Edited By", "LastEditedBy"}, {"Last Edited", "LastEdited"}};
    int row = 0;
    for (const auto& a : audit) {
        notes->addWidget(new QLabel(tr(a.label), tshtNotes), row, 0);
        auto* edit = new ui::BoundEdit(tshtNotes);
        edit->setReadOnly(true);
        edit->setDataSource(dsrcForm);
        edit->setDataField(QLatin1String(a.field));
        notes->addWidget(edit, row++, 1);
    }
    // After the loop row is 4, one past the last audit line. This empty row takes the spare height
    // and keeps the four lines together at the top.
    notes->setRowStretch(row, 1);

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
    auto* btnFind = new QToolButton(pnlFind);
    btnFind->setDefaultAction(aFind);
    auto* btnShowAll = new QToolButton(pnlFind);
    btnShowAll->setDefaultAction(aShowAll);
    find->addWidget(cbxFind);
    find->addWidget(edtFind, 1);
    find->addWidget(btnFind);
    find->addWidget(btnShowAll);
    connect(aFind, &QAction::triggered, this, [this] { runCommand([this] { aFindExecute(); }); });
    connect(aShowAll, &QAction::triggered, this, [this] { runCommand([this] { aShowAllExecute(); }); });
    // textEdited reports typing only, so text set by the program does not enable Search.
    connect(edtFind, &QLineEdit::textEdited, this, [this] { aFind->setEnabled(true); });
    connect(edtFind, &QLineEdit::returnPressed, aFind, &QAction::trigger);
    connect(grdList, &ui::DataGrid::rowChanged, this, [this] { grdListRowChanged(); });
    connect(dsrcForm, &ui::DataSource::updateRecord, this, [this] { dsrcFormUpdateData(); });

    // Whether Edit shows is decided by the permission rules when the window is shown.
    aEdit->setVisible(false);
}

TdgDBFormListBase::~TdgDBFormListBase() = default;

// A window without a dataset is still created. An error while opening leaves through
// ensureCreated, so ShowWithPermission throws it to the caller before the window appears.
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
}

// Posts the current row first, since an edit that is still open would not be in the cache when
// SaveDataSet writes it. Without cached updates the post is all there is to do. Save passes true
// to go on editing with caching restarted; FormClose passes false.
void TdgDBFormListBase::save(bool restartCaching)
{
    db::Dataset& d = *dataset();
    try {
        PostIfEditing(d, true);
        if (d.cachedUpdates())
            data_.SaveDataSet(d, restartCaching, true);
    } catch (const db::EngineError& e) {
        if (e.errorNumber() == db::err::CannotConnect || e.errorNumber() == db::err::ConnectionLost) {
            // The edits stay cached so that the user can save them once the server answers.
            aSave->setEnabled(true);
            aCancel->setEnabled(true);
        }
        // Passed on after the buttons are set, so that aSaveExecute does not go on to disable them
        // and closeEvent keeps the window open.
        throw;
    }
}

void TdgDBFormListBase::aAddExecute()
{
    TdgDBBase::aAddExecute();
    rvpMain->setFocus();
    // Lifted before the insert, as a new, still empty row would seldom match the filter and could
    // vanish from the list.
    dataset()->setFiltered(false);
    dataset()->insert();
    rvpMain->focusFirstEditor();
}

// Drops the edit of the current row only. Save stays as it was, because rows posted earlier may
// still be waiting in the cache.
void TdgDBFormListBase::aCancelExecute()
{
    TdgDBBase::aCancelExecute();
    dataset()->cancel();
    aCancel->setEnabled(false);
}

void TdgDBFormListBase::aSaveExecute()
{
    TdgDBBase::aSaveExecute();
    // Has to succeed before the buttons go off: if it throws, Save stays available for another
    // try.
    save(true);
    aSave->setEnabled(false);
    aCancel->setEnabled(false);
    ShowRecordCount();
}

void TdgDBFormListBase::aRefreshExecute()
{
    TdgDBBase::aRefreshExecute();
    ui::WaitCursor wait;
    dataset()->refresh();
    aSave->setEnabled(false);
    aCancel->setEnabled(false);
    ShowRecordCount();
}

// Only makes the way back available; no filter is set here.
void TdgDBFormListBase::aFindExecute()
{
    aShowAll->setEnabled(true);
}

void TdgDBFormListBase::aShowAllExecute()
{
    ui::WaitCursor wait;
    dataset()->setFiltered(false);
    // The text is cleared as well, so that switching the filter on later does not bring back the
    // old criteria.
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

// A closed or missing dataset has nothing to save. Otherwise an enabled Save stands for changes
// already posted to the cache, and isEditing for a row still open; either one leads to
// save(false), whose exception stops the close.
void TdgDBFormListBase::FormClose()
{
    TdgDBBase::FormClose();
    if (!dataset() || !dataset()->isActive())
        return;
    dataset()->setFiltered(false);
    // Closing saves what is pending without asking.
    if (aSave->isEnabled() || dataset()->isEditing())
        save(false);
}
