// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/PreviewWidget.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QIcon>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Icons.h"
#include "platform/report/Output.h"
#include "platform/report/Painter.h"
#include "platform/report/PreparedFile.h"

namespace report {

namespace {

// Shows a prepared report one page at a time, with zoom, thumbnails, an outline and a text search,
// and lets the user print, export, save, reopen or edit it. PreviewWidget owns the report and the
// current page, zoom and search position, while PageView paints the page it is handed as a pointer
// into that report. A change that affects the shown page therefore ends in updatePage(), which
// gives the view a fresh pointer and scale and brings the controls into line. Tool bar commands
// that can fail go through run(), which turns an Error into a message. The dialogs at the end put
// the preview in a window of its own and edit the paper and margins.
constexpr int kPageMargin = 12; // pixels of grey around the page
// Added to the zoom, not multiplied: 1.0 goes to 1.1 and then to 1.2.
constexpr double kZoomStep = 0.1;

// Commands are single-bit flags, and the position of the bit is the index into actions_: a flag of
// 8 gives 3. The argument must have exactly one bit set.
int commandIndex(PreviewWidget::Command command)
{
    return int(std::log2(double(int(command))));
}

// The zoom box lists these in the same order and its index is used directly on this table. The
// zoom of 0 in the two fitting entries is not used, since their mode decides.
const struct {
    const char* text;
    double zoom;
    PreviewWidget::ZoomMode mode;
} kZoomItems[] = {
    {"25%", 0.25, PreviewWidget::ZoomMode::Custom},
    {"50%", 0.5, PreviewWidget::ZoomMode::Custom},
    {"75%", 0.75, PreviewWidget::ZoomMode::Custom},
    {"100%", 1.0, PreviewWidget::ZoomMode::Custom},
    {"150%", 1.5, PreviewWidget::ZoomMode::Custom},
    {"200%", 2.0, PreviewWidget::ZoomMode::Custom},
    {"Fit Width", 0, PreviewWidget::ZoomMode::FitWidth},
    {"Fit Page", 0, PreviewWidget::ZoomMode::FitPage},
};

} // namespace

// The current page on white paper, with the text last found marked.
class PageView : public QWidget {
public:
    explicit PageView(PreviewWidget& preview)
        : preview_(preview)
    {
        // Painting leaves the margin around the paper untouched, so Qt has to clear the background
        // first.
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        setFocusPolicy(Qt::StrongFocus);
    }

    // Sizes the view to the paper plus a margin on each side. A page of 210 x 297 mm at 96 dpi and
    // zoom 1 is 793.7 x 1122.5 pixels, rounded up to 794 x 1123, which makes a view of 818 x 1147.
    // A null page leaves just the margins.
    void setPage(const PreparedPage* page, double pxPerMm)
    {
        page_ = page;
        pxPerMm_ = pxPerMm;
        const QSizeF size = page ? page->size * pxPerMm : QSizeF(0, 0);
        setFixedSize(QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))) +
                     QSize(2 * kPageMargin, 2 * kPageMargin));
        // Dropped even when the pointer is the same, because setItemText() changes a page in
        // place.
        cache_ = QPixmap();
        update();
    }

    // Turns millimetres on the page into pixels of this widget, rounded outwards. At 4 pixels per
    // mm, an item at left 10, top 5, 20 wide and 6 high covers 80 x 24 pixels from (52, 32). The
    // search mark and the hit test in textItemAt() both use it.
    QRect deviceRect(const QRectF& mm) const
    {
        return QRectF(kPageMargin + mm.left() * pxPerMm_, kPageMargin + mm.top() * pxPerMm_,
                      mm.width() * pxPerMm_, mm.height() * pxPerMm_)
            .toAlignedRect();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (!page_)
            return;
        const QRect paper = deviceRect(QRectF(QPointF(0, 0), page_->size));
        p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 60));
        // The page is rendered again only after setPage() or when the device pixel ratio changes,
        // as on a move to another screen. Scrolling and search marks reuse the pixmap.
        if (cache_.isNull() || cache_.size() != paper.size() * devicePixelRatioF()) {
            cache_ = QPixmap(paper.size() * devicePixelRatioF());
            // Set before the painter opens, so that painting uses logical pixels and pxPerMm_ fits
            // screens of any density.
            cache_.setDevicePixelRatio(devicePixelRatioF());
            cache_.fill(Qt::white);
            QPainter cp(&cache_);
            PagePainter().paint(cp, *page_, pxPerMm_);
        }
        p.drawPixmap(paper.topLeft(), cache_);
        p.setPen(QColor(0, 0, 0, 120));
        // A one-pixel outline is drawn one pixel beyond the rectangle's right and bottom edges, so
        // the rectangle is made smaller by one.
        p.drawRect(paper.adjusted(0, 0, -1, -1));
        // Drawn over the cached page and not into it, so moving the mark takes an update() and no
        // new rendering.
        if (const PreparedItem* found = preview_.foundItem();
            found && preview_.foundPage() == preview_.currentPage()) {
            const QRect mark = deviceRect(found->rect).adjusted(-2, -1, 2, 1);
            p.fillRect(mark, QColor(255, 200, 0, 90));
            p.setPen(QPen(QColor(230, 120, 0), 2));
            p.drawRect(mark);
        }
    }

private:
    PreviewWidget& preview_;
    // Not owned: points into the preview's report and is valid until its pages are replaced.
    const PreparedPage* page_ = nullptr;
    double pxPerMm_ = 1;
    QPixmap cache_;
};

PreviewWidget::PreviewWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar_ = new QToolBar(this);
    toolBar_->setIconSize(QSize(16, 16));
    layout->addWidget(toolBar_);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    thumbnails_ = new QListWidget(splitter_);
    thumbnails_->setViewMode(QListView::IconMode);
    thumbnails_->setFlow(QListView::TopToBottom);
    thumbnails_->setWrapping(false);
    thumbnails_->setMovement(QListView::Static);
    thumbnails_->setIconSize(QSize(96, 128));
    thumbnails_->setMinimumWidth(130);
    thumbnails_->hide();
    // The list reports row -1 when it has no current entry, which is not a page.
    connect(thumbnails_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            setCurrentPage(row);
    });
    outline_ = new QTreeWidget(splitter_);
    outline_->setHeaderHidden(true);
    outline_->setMinimumWidth(150);
    outline_->hide();
    // Activation covers the keyboard and the click handler below a single click. When both fire,
    // the second call finds the page already current and returns.
    connect(outline_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { setCurrentPage(item->data(0, Qt::UserRole).toInt()); });
    connect(outline_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { setCurrentPage(item->data(0, Qt::UserRole).toInt()); });
    scroll_ = new QScrollArea(splitter_);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new PageView(*this);
    scroll_->setWidget(view_);
    // The wheel event goes to the page when the pointer is over it, and otherwise to the viewport.
    // Both are watched so that Ctrl+wheel is taken before the scroll area scrolls.
    scroll_->viewport()->installEventFilter(this);
    view_->installEventFilter(this);
    // Index 2 is the scroll area, the third child made in the splitter. It takes the extra width
    // while the side panels keep theirs.
    splitter_->setStretchFactor(2, 1);
    layout->addWidget(splitter_, 1);

    buildToolBar();
    // Keys that reach the commands from anywhere in the preview: Home and End go to the first and
    // last page (a text box keeps them for its cursor), Ctrl+F to the Find box.
    const auto shortcut = [this](const QKeySequence& keys, auto slot) {
        auto* a = new QAction(this);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
    };
    shortcut(QKeySequence(Qt::Key_Home), [this] { firstPage(); });
    shortcut(QKeySequence(Qt::Key_End), [this] { lastPage(); });
    shortcut(QKeySequence::Find, [this] {
        // The shortcut is an action of its own, which stays active when the Find box is hidden,
        // hence the test.
        if (!isCommandVisible(Command::Find))
            return;
        if (!findEdit_->isVisible()) {
            // A window made narrower than the bar keeps the box behind its overflow button.
            bool ok = false;
            const QString text = QInputDialog::getText(this, tr("Find"), tr("Find"),
                                                       QLineEdit::Normal, findEdit_->text(), &ok);
            if (ok) {
                // findNext() takes its text from the box, so the answer is stored there first.
                findEdit_->setText(text);
                findNext();
            }
            return;
        }
        findEdit_->setFocus(Qt::ShortcutFocusReason);
        findEdit_->selectAll();
    });
    // These two come last, since they use the tool bar's actions, the page label, the side panels
    // and the view.
    updateCommands();
    updatePage();
}

PreviewWidget::~PreviewWidget() = default;

// Registers one action for each command in actions_. Buttons that share a command, such as the
// four page buttons, are kept in separate lists as well, so that updateCommands() can show and
// hide them together.
void PreviewWidget::buildToolBar()
{
    // Icons from the desktop's theme with the command in the tooltip, so that the bar fits a
    // 1,024-pixel screen; a command whose icon the theme lacks shows its text.
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar_->setIconSize(QSize(22, 22));
    const auto icon = [](const char* name) {
        // Themes that keep only symbolic icons (Adwaita) lack some of the classic names; these
        // stand in for them.
        static const char* const standIns[][2] = {{"application-pdf", "x-office-document"},
                                                  {"document-export", "document-send"},
                                                  {"view-preview", "view-grid"},
                                                  {"view-list-tree", "view-list"},
                                                  {"zoom-fit-width", "view-continuous"},
                                                  {"view-form", "document-edit"}};
        // Stays null for a name outside the table; "view-form", for example, is passed on together
        // with "document-edit".
        const char* standInFor = nullptr;
        for (const auto& [classic, standIn] : standIns)
            if (qstrcmp(classic, name) == 0)
                standInFor = standIn;
        return commandIcon({name, standInFor});
    };
    auto add = [this, icon](Command command, const QString& text, const QString& tip, auto slot,
                            const char* iconName) {
        QAction* a = toolBar_->addAction(icon(iconName), text);
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, slot);
        actions_[commandIndex(command)] = a;
        return a;
    };
    // The wrapper through run() matters: Qt does not support exceptions that leave a slot, so an
    // Error has to be caught before it gets back to the signal.
    add(
        Command::Print, tr("Print"), tr("Print the report"), [this] { run([this] { print(); }); },
        "document-print");
    add(
        Command::QuickExport, tr("PDF"), tr("Export to PDF"),
        [this] { exportFromMenu(ExportFormat::Pdf); }, "application-pdf");
    add(
        Command::Load, tr("Open"), tr("Open a saved report"),
        [this] { run([this] { loadPrepared(); }); }, "document-open");
    add(
        Command::Save, tr("Save"), tr("Save the report to a file"),
        [this] { run([this] { savePrepared(); }); }, "document-save");

    auto* exportMenu = new QMenu(this);
    const std::pair<const char*, ExportFormat> exports[] = {
        {"Export to PDF...", ExportFormat::Pdf},
        {"Export to Excel ...", ExportFormat::Xlsx},
        {"Export to RTF ...", ExportFormat::Rtf},
        {"Export to HTML ...", ExportFormat::Html},
        {"Export to CSV ...", ExportFormat::Csv}};
    for (const auto& [text, format] : exports) {
        // A plain copy, because a lambda cannot capture a structured binding in C++17.
        const ExportFormat f = format;
        connect(exportMenu->addAction(tr(text)), &QAction::triggered, this,
                [this, f] { exportFromMenu(f); });
    }
    exportButton_ = new QToolButton(this);
    exportButton_->setText(tr("Export"));
    exportButton_->setToolTip(tr("Export to another format"));
    exportButton_->setIcon(icon("document-export"));
    exportButton_->setMenu(exportMenu);
    exportButton_->setPopupMode(QToolButton::InstantPopup);
    // The action returned by addWidget() stands for the button; a widget in a tool bar is shown
    // and hidden through that action.
    actions_[commandIndex(Command::Export)] = toolBar_->addWidget(exportButton_);

    add(
        Command::PageSetup, tr("Page Setup"), tr("Paper, orientation and margins"),
        [this] { run([this] { pageSetup(); }); }, "document-properties");
    QAction* thumbs = add(
        Command::Thumbnails, tr("Thumbnails"), tr("Show page thumbnails"),
        [this](bool on) { setThumbnailsVisible(on); }, "view-preview");
    // Being checkable makes triggered() carry the new state, which the slot receives as its
    // argument.
    thumbs->setCheckable(true);
    QAction* outline = add(
        Command::Outline, tr("Outline"), tr("Show the report's groups"),
        [this](bool on) { setOutlineVisible(on); }, "view-list-tree");
    outline->setCheckable(true);
    toolBar_->addSeparator();

    auto zoomAction = [this, icon](const QString& text, auto slot, const char* iconName) {
        QAction* a = toolBar_->addAction(icon(iconName), text);
        connect(a, &QAction::triggered, this, slot);
        zoomActions_.push_back(a);
    };
    zoomAction(
        tr("100%"), [this] { setZoom(1.0); }, "zoom-original");
    zoomAction(
        tr("Fit Width"), [this] { setZoomMode(ZoomMode::FitWidth); }, "zoom-fit-width");
    zoomAction(
        tr("Fit Page"), [this] { setZoomMode(ZoomMode::FitPage); }, "zoom-fit-best");
    zoomCombo_ = new QComboBox(this);
    for (const auto& item : kZoomItems)
        zoomCombo_->addItem(tr(item.text));
    // activated comes only from the user's choice, so the index set by updateZoomCombo() does not
    // come back here as a zoom request.
    connect(zoomCombo_, &QComboBox::activated, this, [this](int index) {
        const auto& item = kZoomItems[index];
        if (item.mode == ZoomMode::Custom)
            setZoom(item.zoom);
        else
            setZoomMode(item.mode);
        // Gives the keyboard back to the page; otherwise the next arrow key would change the zoom
        // entry.
        view_->setFocus();
    });
    zoomComboAction_ = toolBar_->addWidget(zoomCombo_);
    actions_[commandIndex(Command::Zoom)] = zoomComboAction_;
    updateZoomCombo(); // the box starts on its first entry otherwise, whatever the zoom
    toolBar_->addSeparator();

    // The buttons must be added in the order First, Previous, Next, Last: updatePage() takes the
    // first two as going back and the others as going forward.
    auto nav = [this, icon](const QString& text, auto slot, const char* iconName) {
        QAction* a = toolBar_->addAction(icon(iconName), text);
        connect(a, &QAction::triggered, this, slot);
        navigator_.push_back(a);
        return a;
    };
    nav(
        tr("First"), [this] { firstPage(); }, "go-first");
    nav(
        tr("Previous"), [this] { previousPage(); }, "go-previous");
    pageLabel_ = new QLabel(this);
    pageLabel_->setMinimumWidth(56);
    pageLabel_->setAlignment(Qt::AlignCenter);
    pageLabelAction_ = toolBar_->addWidget(pageLabel_);
    nav(
        tr("Next"), [this] { nextPage(); }, "go-next");
    nav(
        tr("Last"), [this] { lastPage(); }, "go-last");
    // The command's own slot holds the page label, while the four buttons are reached through
    // navigator_.
    actions_[commandIndex(Command::Navigator)] = pageLabelAction_;
    toolBar_->addSeparator();

    findEdit_ = new QLineEdit(this);
    findEdit_->setPlaceholderText(tr("Find"));
    findEdit_->setClearButtonEnabled(true);
    findEdit_->setMaximumWidth(110);
    connect(findEdit_, &QLineEdit::returnPressed, this, &PreviewWidget::findNext);
    findEditAction_ = toolBar_->addWidget(findEdit_);
    actions_[commandIndex(Command::Find)] = findEditAction_;
    QAction* findAction = toolBar_->addAction(icon("edit-find"), tr("Find Next"));
    connect(findAction, &QAction::triggered, this, &PreviewWidget::findNext);
    findActions_.push_back(findAction);
    toolBar_->addSeparator();

    QAction* editPage = add(
        Command::EditPage, tr("Edit Page"), tr("Edit the texts of the page with a double click"),
        [this](bool on) { setEditing(on); }, "document-edit");
    editPage->setCheckable(true);
    add(
        Command::Design, tr("Design"), tr("Design the layout"),
        [this] {
            // run() swallows an Error after reporting it, so the signal below is sent even when
            // the handler failed that way.
            if (designHandler_)
                run(designHandler_);
            emit designRequested();
        },
        "view-form");
    add(
        Command::Close, tr("Close"), tr("Close the preview"), [this] { emit closeRequested(); },
        "window-close");
}

// The search position and page number are indices into the old report, so they are reset before
// anything reads the new one. updatePage() then replaces the view's pointer to the old pages, and
// listeners hear of the change last, when the state is consistent.
void PreviewWidget::setReport(PreparedReport report)
{
    report_ = std::move(report);
    foundPage_ = foundItem_ = -1;
    page_ = 0;
    // Hidden thumbnails are only marked as stale; setThumbnailsVisible() draws them when they are
    // next shown.
    thumbnailsFilled_ = false;
    if (thumbnailsVisible())
        fillThumbnails();
    fillOutline();
    applyFitZoom();
    updatePage();
    emit reportChanged();
}

QString PreviewWidget::documentName() const
{
    return documentName_.isEmpty() ? report_.name : documentName_;
}

void PreviewWidget::setCommandVisible(Command command, bool visible)
{
    visible_.setFlag(command, visible);
    updateCommands();
}

// The flag alone does not decide: Design also needs a handler and Page Setup an engine, whatever
// setCommandVisible() was told.
bool PreviewWidget::isCommandVisible(Command command) const
{
    if (command == Command::Design && !designHandler_)
        return false;
    if (command == Command::PageSetup && !engine_)
        return false;
    return visible_.testFlag(command);
}

QAction* PreviewWidget::action(Command command) const
{
    return actions_[commandIndex(command)];
}

void PreviewWidget::setDesignHandler(std::function<void()> handler)
{
    designHandler_ = std::move(handler);
    // The handler is part of what isCommandVisible() tests, so the Design button may appear or
    // vanish here.
    updateCommands();
}

void PreviewWidget::updateCommands()
{
    // The reverse of commandIndex(): slot i belongs to the command with bit i. Slots without an
    // action are passed over.
    for (int i = 0; i < CommandCount; ++i)
        if (actions_[i])
            actions_[i]->setVisible(isCommandVisible(Command(1 << i)));
    for (QAction* a : navigator_)
        a->setVisible(isCommandVisible(Command::Navigator));
    for (QAction* a : zoomActions_)
        a->setVisible(isCommandVisible(Command::Zoom));
    for (QAction* a : findActions_)
        a->setVisible(isCommandVisible(Command::Find));
    // A panel whose command is hidden is closed too, as its button would no longer be there to
    // close it.
    if (!isCommandVisible(Command::Thumbnails))
        setThumbnailsVisible(false);
    if (!isCommandVisible(Command::Outline))
        setOutlineVisible(false);
}

// The page index starts at 0 and the label at 1: index 2 of 5 pages reads "3 of 5", and an empty
// report "0 of 0".
QString PreviewWidget::pageLabel() const
{
    return tr("%1 of %2").arg(pageCount() == 0 ? 0 : page_ + 1).arg(pageCount());
}

// Out-of-range numbers are moved to the nearest page, so with 5 pages a request for 7 shows index
// 4. A request for the page already shown ends early, without a signal and without losing the
// scroll position.
void PreviewWidget::setCurrentPage(int page)
{
    if (pageCount() == 0)
        return;
    page = std::clamp(page, 0, pageCount() - 1);
    if (page == page_)
        return;
    page_ = page;
    updatePage();
    // A new page starts at its top. find() scrolls to its match after this call, not before it.
    scroll_->verticalScrollBar()->setValue(0);
}

// Brings the view, label, buttons and thumbnail selection into line with page_, zoom_ and the
// report. It also runs after a zoom or a text edit, so pageChanged does not always mean a
// different page.
void PreviewWidget::updatePage()
{
    const PreparedPage* page = pageCount() > 0 ? &report_.pages[std::size_t(page_)] : nullptr;
    view_->setPage(page, pxPerMm());
    pageLabel_->setText(pageLabel());
    const bool any = pageCount() > 0;
    // On the first of 3 pages First and Previous are off and Next and Last are on; on the last
    // page it is the other way round.
    for (std::size_t i = 0; i < navigator_.size(); ++i)
        navigator_[i]->setEnabled(any && (i < 2 ? page_ > 0 : page_ < pageCount() - 1));
    for (Command c : {Command::Print, Command::Save, Command::Export, Command::QuickExport})
        action(c)->setEnabled(any);
    // The count test covers a list that is not filled yet. Signals are blocked because the new row
    // would otherwise call setCurrentPage() again.
    if (thumbnails_->count() > page_ && thumbnails_->currentRow() != page_) {
        const QSignalBlocker block(thumbnails_);
        thumbnails_->setCurrentRow(page_);
    }
    emit pageChanged(page_, pageCount());
}

// An inch has 25.4 mm, so 96 dpi at zoom 1 gives about 3.78 pixels per mm.
double PreviewWidget::pxPerMm() const
{
    return zoom_ * logicalDpiX() / 25.4;
}

void PreviewWidget::setZoom(double zoom)
{
    // Set even when the factor stays the same, so that later resizes no longer refit the page.
    zoomMode_ = ZoomMode::Custom;
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    if (zoom != zoom_) {
        zoom_ = zoom;
        updatePage();
        emit zoomChanged(zoom_);
    }
    // Outside the test, because a fitted zoom of exactly 1.0 that becomes a custom 1.0 changes the
    // entry without changing the zoom.
    updateZoomCombo();
}

void PreviewWidget::zoomIn()
{
    // Rounding to whole percents removes binary drift: 0.7 + 0.1 gives 0.7999999999999999 and
    // becomes 0.8. It also tidies a fitted zoom, so 0.873 goes to 0.97.
    setZoom(std::round((zoom_ + kZoomStep) * 100) / 100);
}

void PreviewWidget::zoomOut()
{
    setZoom(std::round((zoom_ - kZoomStep) * 100) / 100);
}

void PreviewWidget::setZoomMode(ZoomMode mode)
{
    zoomMode_ = mode;
    applyFitZoom();
    updateZoomCombo();
}

// Compares the current page's width at the given zoom with the viewport less both margins. With no
// pages, anything fits.
bool PreviewWidget::pageFitsWidth(double zoom) const
{
    if (pageCount() == 0)
        return true;
    const double width = report_.pages[std::size_t(page_)].size.width() * (logicalDpiX() / 25.4);
    return width * zoom <= scroll_->viewport()->width() - 2 * kPageMargin;
}

// Works out the zoom for the two fitting modes and leaves a custom zoom alone. A 210 x 297 mm page
// at 96 dpi is 793.7 x 1122.5 pixels. In a viewport of 900 x 700 the room is 876 x 676, so Fit
// Page takes the smaller of 1.10 and 0.60. Fit Width with a 16-pixel scroll bar gives 860 / 793.7,
// about 1.08.
void PreviewWidget::applyFitZoom()
{
    if (zoomMode_ == ZoomMode::Custom || pageCount() == 0)
        return;
    const QSizeF page = report_.pages[std::size_t(page_)].size * (logicalDpiX() / 25.4);
    const QSize room = scroll_->viewport()->size() - QSize(2 * kPageMargin, 2 * kPageMargin);
    const int scrollBar = scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    double zoom = (room.width() - (zoomMode_ == ZoomMode::FitWidth ? scrollBar : 0)) / page.width();
    if (zoomMode_ == ZoomMode::FitPage)
        zoom = std::min(zoom, room.height() / page.height());
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    // Differences too small to see cause no new rendering and no signal.
    if (std::abs(zoom - zoom_) > 1e-4) {
        zoom_ = zoom;
        updatePage();
        emit zoomChanged(zoom_);
    }
}

// Selects the entry that matches the mode and, for a custom zoom, the factor. Without a match
// nothing is selected and the placeholder shows the percentage, so 1.1 reads "110%".
void PreviewWidget::updateZoomCombo()
{
    const QSignalBlocker block(zoomCombo_);
    for (int i = 0; i < int(std::size(kZoomItems)); ++i) {
        const auto& item = kZoomItems[i];
        if (item.mode == zoomMode_ &&
            (item.mode != ZoomMode::Custom || std::abs(item.zoom - zoom_) < 1e-6)) {
            zoomCombo_->setCurrentIndex(i);
            return;
        }
    }
    zoomCombo_->setCurrentIndex(-1);
    zoomCombo_->setPlaceholderText(QStringLiteral("%1%").arg(std::lround(zoom_ * 100)));
}

bool PreviewWidget::thumbnailsVisible() const
{
    // isHidden() tells whether the panel itself was hidden. isVisible() would also be false while
    // the preview's window is not on screen yet.
    return !thumbnails_->isHidden();
}

void PreviewWidget::setThumbnailsVisible(bool visible)
{
    if (visible && !thumbnailsFilled_)
        fillThumbnails();
    thumbnails_->setVisible(visible);
    // Keeps the button in step when the call comes from code. setChecked() does not emit
    // triggered, so the slot is not called again.
    if (QAction* a = action(Command::Thumbnails))
        a->setChecked(visible);
}

bool PreviewWidget::outlineVisible() const
{
    return !outline_->isHidden();
}

void PreviewWidget::setOutlineVisible(bool visible)
{
    outline_->setVisible(visible);
    if (QAction* a = action(Command::Outline))
        a->setChecked(visible);
}

// Builds the entries from the text items of group header bands, then turns their levels into a
// tree. If a region header appears before a customer header, regions get level 0 and customers
// level 1. The list of bands spans all pages, so a band keeps its level throughout.
void PreviewWidget::fillOutline()
{
    outlineEntries_.clear();
    // Outer groups print their headers before inner ones, so the order in which header bands
    // first appear is their depth.
    QStringList headerBands;
    for (int p = 0; p < pageCount(); ++p) {
        // Starts empty on every page, so a header printed on a new page gets its own entry.
        QString band;
        double top = -1;
        for (const PreparedItem& item : report_.pages[std::size_t(p)].items) {
            if (item.bandKind != BandKind::GroupHeader || item.kind != ObjectKind::Text ||
                item.text.trimmed().isEmpty())
                continue;
            // One entry per printed header: its first text.
            if (item.band == band && std::abs(item.rect.top() - top) < 0.01)
                continue;
            band = item.band;
            top = item.rect.top();
            if (!headerBands.contains(item.band))
                headerBands << item.band;
            outlineEntries_.push_back(
                {item.text.trimmed(), p, int(headerBands.indexOf(item.band))});
        }
    }
    outline_->clear();
    std::vector<QTreeWidgetItem*> parents;
    for (const OutlineEntry& entry : outlineEntries_) {
        // parents holds the path to the last entry. Cutting it to the new entry's level leaves the
        // parent at the back: after a region and a customer, another customer cuts it to the
        // region. The minimum stops the list from growing with null pointers when a level is
        // skipped.
        parents.resize(std::min(parents.size(), std::size_t(entry.level)));
        auto* item =
            parents.empty() ? new QTreeWidgetItem(outline_) : new QTreeWidgetItem(parents.back());
        item->setText(0, entry.text);
        item->setData(0, Qt::UserRole, entry.page);
        parents.push_back(item);
    }
    outline_->expandAll();
}

void PreviewWidget::fillThumbnails()
{
    // Clearing the list and setting the row would otherwise change the current page.
    const QSignalBlocker block(thumbnails_);
    thumbnails_->clear();
    const QSize box = thumbnails_->iconSize();
    PagePainter painter;
    for (int i = 0; i < pageCount(); ++i) {
        const PreparedPage& page = report_.pages[std::size_t(i)];
        // Pixels per millimetre that fit the page into the icon box. For 96 x 128 and a 210 x 297
        // mm page this is the smaller of 0.457 and 0.431, which makes a picture of 91 x 128.
        const double scale =
            std::min(box.width() / page.size.width(), box.height() / page.size.height());
        // At least one pixel each way, since a pixmap with a zero side is null and cannot be
        // painted on.
        QPixmap pixmap((page.size * scale).toSize().expandedTo(QSize(1, 1)));
        pixmap.fill(Qt::white);
        QPainter p(&pixmap);
        painter.paint(p, page, scale);
        // The painter has to finish before the pixmap is handed to the icon.
        p.end();
        thumbnails_->addItem(new QListWidgetItem(QIcon(pixmap), QString::number(i + 1)));
    }
    thumbnails_->setCurrentRow(page_);
    thumbnailsFilled_ = true;
}

// Returns true with the match marked and scrolled into view. The same text, ignoring case, goes on
// after the last match: with item 5 found, the next call starts at item 6. A failed or empty
// search clears the mark and makes the next one start at the first page.
bool PreviewWidget::find(const QString& text)
{
    if (text.compare(findText_, Qt::CaseInsensitive) != 0) {
        findText_ = text;
        foundPage_ = foundItem_ = -1;
    }
    // On from the text last found; a new search from the current page, or after a search that
    // ran past the last page, from the first one.
    int page = foundPage_ >= 0 ? foundPage_ : (searchFromStart_ ? 0 : page_);
    int item = foundPage_ >= 0 ? foundItem_ + 1 : 0;
    searchFromStart_ = false;
    if (!text.isEmpty()) {
        // Only the first page visited starts in the middle; the increment sets the item back to 0
        // for those after it.
        for (; page < pageCount(); ++page, item = 0) {
            const auto& items = report_.pages[std::size_t(page)].items;
            for (; item < int(items.size()); ++item) {
                const PreparedItem& candidate = items[std::size_t(item)];
                if (candidate.kind != ObjectKind::Text ||
                    !candidate.text.contains(text, Qt::CaseInsensitive))
                    continue;
                foundPage_ = page;
                foundItem_ = item;
                // Changing the page repaints the view anyway; on the same page only the mark has
                // moved.
                if (page != page_)
                    setCurrentPage(page);
                else
                    view_->update();
                // Computed after the page change, which resets the scroll position that
                // ensureVisible() then adjusts. The margins are half the text's size plus 20
                // pixels, so the whole text comes into view where it fits.
                const QRect r = view_->deviceRect(candidate.rect);
                scroll_->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 20,
                                       r.height() / 2 + 20);
                return true;
            }
        }
    }
    foundPage_ = foundItem_ = -1;
    searchFromStart_ = true;
    view_->update();
    return false;
}

// The indices are checked again on each call. The pointer leads into the report and must not be
// kept beyond a change to it.
const PreparedItem* PreviewWidget::foundItem() const
{
    if (foundPage_ < 0 || foundPage_ >= pageCount())
        return nullptr;
    const auto& items = report_.pages[std::size_t(foundPage_)].items;
    return foundItem_ >= 0 && foundItem_ < int(items.size()) ? &items[std::size_t(foundItem_)]
                                                             : nullptr;
}

void PreviewWidget::findNext()
{
    const QString text = findEdit_->text();
    // The second call wraps around: the first one fails at the end of the report and sets
    // searchFromStart_, so the second begins at the first page. Only when both fail is the text
    // reported as not found.
    if (text.isEmpty() || find(text) || find(text))
        return;
    const QString message = tr("\"%1\" was not found").arg(text);
    if (errorHandler_)
        errorHandler_(message);
    else
        QMessageBox::information(this, tr("Find"), message);
}

// An empty result means that the user cancelled. The casts are needed because the method is const
// while a dialog wants a parent it can modify.
QString PreviewWidget::askFile(const QString& title, ExportFormat format, bool save) const
{
    const QString proposed = documentName() + QLatin1Char('.') + fileSuffix(format);
    if (save) {
        QFileDialog dialog(const_cast<PreviewWidget*>(this), title, proposed, fileFilter(format));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Added when the user types a name without a suffix.
        dialog.setDefaultSuffix(fileSuffix(format));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }
    return QFileDialog::getOpenFileName(const_cast<PreviewWidget*>(this), title, QString(),
                                        fileFilter(format));
}

// False means that no file was chosen; a failed export leaves as an exception. The signal follows
// only after the export has returned.
bool PreviewWidget::exportTo(ExportFormat format, const QString& path)
{
    const QString file = path.isEmpty() ? askFile(tr("Export"), format, true) : path;
    if (file.isEmpty())
        return false;
    exportReport(report_, format, file);
    emit exported(format, file);
    return true;
}

void PreviewWidget::exportFromMenu(ExportFormat format)
{
    run([this, format] {
        // Asks here instead of leaving it to exportTo(), because the chosen name is needed again
        // to open the PDF.
        const QString file = askFile(tr("Export"), format, true);
        if (file.isEmpty() || !exportTo(format, file))
            return;
        if (format == ExportFormat::Pdf && openPdf_)
            QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    });
}

bool PreviewWidget::savePrepared(const QString& path)
{
    const QString file =
        path.isEmpty() ? askFile(tr("Save Report"), ExportFormat::Prepared, true) : path;
    if (file.isEmpty())
        return false;
    // The namespace is spelled out, as the member of the same name hides the free function.
    report::savePrepared(report_, file);
    return true;
}

bool PreviewWidget::loadPrepared(const QString& path)
{
    const QString file =
        path.isEmpty() ? askFile(tr("Open Report"), ExportFormat::Prepared, false) : path;
    if (file.isEmpty())
        return false;
    // Loading finishes before setReport() begins, so a file that cannot be read leaves the present
    // report on screen.
    setReport(loadPreparedFile(file));
    return true;
}

bool PreviewWidget::print()
{
    QPrinter printer(QPrinter::HighResolution);
    return report::print(report_, printer, true, this);
}

// Changes the layout in place and prepares the report anew. If anything throws, the former page
// set-up is put back, so the layout does not keep settings that failed.
void PreviewWidget::applyPageSetup(const PageSetup& setup)
{
    if (!engine_)
        throw Error(tr("The page set-up cannot change without the report's layout"));
    const PageSetup before = engine_->layout().page;
    engine_->layout().page = setup;
    try {
        // setReport() goes back to the first page, so the position is remembered and restored.
        // setCurrentPage() limits it when the new set-up gives fewer pages.
        const int page = page_;
        setReport(engine_->prepare());
        setCurrentPage(page);
    } catch (...) {
        engine_->layout().page = before;
        throw;
    }
}

void PreviewWidget::pageSetup()
{
    if (!engine_)
        return;
    PageSetupDialog dialog(engine_->layout().page, this);
    if (dialog.exec() == QDialog::Accepted)
        applyPageSetup(dialog.setup());
}

// Only Error is turned into a message, for the handler if one is set and otherwise in a box. Other
// exceptions pass through.
void PreviewWidget::run(const std::function<void()>& command)
{
    try {
        command();
    } catch (const Error& e) {
        if (errorHandler_)
            errorHandler_(e.message());
        else
            QMessageBox::warning(this, documentName(), e.message());
    }
}

bool PreviewWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // One notch of a wheel is 120. Only the direction counts, so 240 also makes a single
            // zoom step, and smaller movements make none. The event is consumed in each case, so
            // the page does not scroll while Ctrl is held.
            const int steps = wheel->angleDelta().y() / 120;
            if (steps > 0)
                zoomIn();
            else if (steps < 0)
                zoomOut();
            return true;
        }
    } else if (watched == view_ && event->type() == QEvent::MouseButtonPress) {
        view_->setFocus();
    } else if (watched == view_ && event->type() == QEvent::MouseButtonDblClick && editing_) {
        // The position is relative to the view, the same coordinates deviceRect() returns.
        const int item = textItemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (item >= 0) {
            const PreparedItem& text = report_.pages[std::size_t(page_)].items[std::size_t(item)];
            bool ok = false;
            const QString edited =
                QInputDialog::getMultiLineText(this, tr("Edit Page"), text.name, text.text, &ok);
            // ok tells a cancelled dialog from a text that was emptied on purpose; the empty text
            // is stored.
            if (ok)
                setItemText(page_, item, edited);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PreviewWidget::setEditing(bool on)
{
    editing_ = on;
    if (QAction* a = action(Command::EditPage))
        a->setChecked(on);
}

// Pages or items out of range, and items that are not text, are ignored. The thumbnails become
// stale with any edit, while the view is refreshed only when the edited page is the one shown.
void PreviewWidget::setItemText(int page, int item, const QString& text)
{
    if (page < 0 || page >= pageCount())
        return;
    auto& items = report_.pages[std::size_t(page)].items;
    if (item < 0 || item >= int(items.size()) || items[std::size_t(item)].kind != ObjectKind::Text)
        return;
    items[std::size_t(item)].text = text;
    thumbnailsFilled_ = false;
    if (thumbnailsVisible())
        fillThumbnails();
    if (page == page_)
        updatePage();
}

// Searches the current page and returns the item's index in it, or -1 when no text lies under the
// point.
int PreviewWidget::textItemAt(const QPoint& viewPos) const
{
    if (pageCount() == 0)
        return -1;
    const auto& items = report_.pages[std::size_t(page_)].items;
    // The topmost (last painted) text wins.
    for (int i = int(items.size()) - 1; i >= 0; --i)
        if (items[std::size_t(i)].kind == ObjectKind::Text &&
            view_->deviceRect(items[std::size_t(i)].rect).contains(viewPos))
            return i;
    return -1;
}

void PreviewWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // In a fitting mode the zoom follows the window; a custom zoom stays.
    applyFitZoom();
}

void PreviewWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        nextPage();
        break;
    case Qt::Key_PageUp:
        previousPage();
        break;
    case Qt::Key_Home:
        // Home and End without Ctrl are bound as shortcuts in the constructor; this switch acts on
        // them only with Ctrl.
        if (event->modifiers() & Qt::ControlModifier)
            firstPage();
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier)
            lastPage();
        break;
    case Qt::Key_Plus:
        if (event->modifiers() & Qt::ControlModifier)
            zoomIn();
        break;
    case Qt::Key_Minus:
        if (event->modifiers() & Qt::ControlModifier)
            zoomOut();
        break;
    default:
        // Unknown keys go to the base class, and the return keeps them from being accepted below.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

PreviewDialog::PreviewDialog(QWidget* parent)
    : QDialog(parent)
    , preview_(new PreviewWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(preview_);
    preview_->setCommandVisible(PreviewWidget::Command::Close, true);
    connect(preview_, &PreviewWidget::closeRequested, this, &QDialog::accept);
    connect(preview_, &PreviewWidget::reportChanged, this, [this] {
        // Only an empty title is filled in. A title set by the caller stays, and so does the first
        // report's name when another report is opened later.
        if (windowTitle().isEmpty())
            setWindowTitle(preview_->documentName());
    });
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(871, 750);
}

PreviewDialog::PreviewDialog(PreparedReport report, QWidget* parent)
    : PreviewDialog(parent)
{
    // Runs after the delegated constructor has made its connections, so this first report can
    // already supply the window title.
    preview_->setReport(std::move(report));
}

namespace {

// The paper box is filled in this order, and its index is used directly on this table.
const struct {
    const char* name;
    PageSetup::Paper paper;
} kPapers[] = {{"A4", PageSetup::Paper::A4},
               {"A5", PageSetup::Paper::A5},
               {"Letter", PageSetup::Paper::Letter},
               {"Legal", PageSetup::Paper::Legal},
               {"Custom", PageSetup::Paper::Custom}};

// One decimal is kept, so a value of 12.34 mm becomes 12.3 as soon as it is set.
QDoubleSpinBox* millimetres(QWidget* parent, double max)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(0, max);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

} // namespace

// Keeps a copy of the set-up it was given and fills the controls from it. The caller's set-up is
// not touched; the result is fetched with setup().
PageSetupDialog::PageSetupDialog(const PageSetup& setup, QWidget* parent)
    : QDialog(parent)
    , setup_(setup)
{
    setWindowTitle(tr("Page Setup"));
    auto* form = new QFormLayout(this);
    paper_ = new QComboBox(this);
    for (const auto& p : kPapers) {
        paper_->addItem(tr(p.name));
        // The entry just added is the last one, so count() - 1 is its index.
        if (p.paper == setup.paper)
            paper_->setCurrentIndex(paper_->count() - 1);
    }
    orientation_ = new QComboBox(this);
    orientation_->addItems({tr("Portrait"), tr("Landscape")});
    orientation_->setCurrentIndex(setup.landscape ? 1 : 0);
    width_ = millimetres(this, 2000);
    height_ = millimetres(this, 2000);
    width_->setValue(setup.customSize.width());
    height_->setValue(setup.customSize.height());
    form->addRow(tr("Paper"), paper_);
    form->addRow(tr("Width"), width_);
    form->addRow(tr("Height"), height_);
    form->addRow(tr("Orientation"), orientation_);
    // The order left, top, right, bottom is shared by both arrays here and by the indices in
    // setup().
    const char* const names[] = {"Left margin", "Top margin", "Right margin", "Bottom margin"};
    const double values[] = {setup.marginLeft, setup.marginTop, setup.marginRight,
                             setup.marginBottom};
    for (int i = 0; i < 4; ++i) {
        margins_[i] = millimetres(this, 200);
        margins_[i]->setValue(values[i]);
        form->addRow(tr(names[i]), margins_[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    connect(paper_, &QComboBox::currentIndexChanged, this, &PageSetupDialog::updateSize);
    // The paper was chosen before the connection existed, so the size boxes need this first call.
    updateSize();
}

// The size can be typed only for custom paper. The boxes keep their values while disabled, so they
// return when Custom is chosen again.
void PageSetupDialog::updateSize()
{
    const bool custom = kPapers[paper_->currentIndex()].paper == PageSetup::Paper::Custom;
    width_->setEnabled(custom);
    height_->setEnabled(custom);
}

// Starts from the stored copy, so that anything in the set-up without a control here passes
// through unchanged. The custom size is handed back for every paper, not just for Custom.
PageSetup PageSetupDialog::setup() const
{
    PageSetup s = setup_;
    s.paper = kPapers[paper_->currentIndex()].paper;
    s.landscape = orientation_->currentIndex() == 1;
    s.customSize = QSizeF(width_->value(), height_->value());
    s.marginLeft = margins_[0]->value();
    s.marginTop = margins_[1]->value();
    s.marginRight = margins_[2]->value();
    s.marginBottom = margins_[3]->value();
    return s;
}

} // namespace report
