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
#include "platform/report/Output.h"
#include "platform/report/Painter.h"
#include "platform/report/PreparedFile.h"

namespace report {

namespace {

constexpr int kPageMargin = 12; // pixels of grey around the page
constexpr double kZoomStep = 0.1;

int commandIndex(PreviewWidget::Command command)
{
    return int(std::log2(double(int(command))));
}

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
        : m_preview(preview)
    {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        setFocusPolicy(Qt::StrongFocus);
    }

    void setPage(const PreparedPage* page, double pxPerMm)
    {
        m_page = page;
        m_pxPerMm = pxPerMm;
        const QSizeF size = page ? page->size * pxPerMm : QSizeF(0, 0);
        setFixedSize(QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))) +
                     QSize(2 * kPageMargin, 2 * kPageMargin));
        m_cache = QPixmap();
        update();
    }

    QRect deviceRect(const QRectF& mm) const
    {
        return QRectF(kPageMargin + mm.left() * m_pxPerMm, kPageMargin + mm.top() * m_pxPerMm,
                      mm.width() * m_pxPerMm, mm.height() * m_pxPerMm)
            .toAlignedRect();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (!m_page)
            return;
        const QRect paper = deviceRect(QRectF(QPointF(0, 0), m_page->size));
        p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 60));
        if (m_cache.isNull() || m_cache.size() != paper.size() * devicePixelRatioF()) {
            m_cache = QPixmap(paper.size() * devicePixelRatioF());
            m_cache.setDevicePixelRatio(devicePixelRatioF());
            m_cache.fill(Qt::white);
            QPainter cp(&m_cache);
            PagePainter().paint(cp, *m_page, m_pxPerMm);
        }
        p.drawPixmap(paper.topLeft(), m_cache);
        p.setPen(QColor(0, 0, 0, 120));
        p.drawRect(paper.adjusted(0, 0, -1, -1));
        if (const PreparedItem* found = m_preview.foundItem();
            found && m_preview.foundPage() == m_preview.currentPage()) {
            const QRect mark = deviceRect(found->rect).adjusted(-2, -1, 2, 1);
            p.fillRect(mark, QColor(255, 200, 0, 90));
            p.setPen(QPen(QColor(230, 120, 0), 2));
            p.drawRect(mark);
        }
    }

private:
    PreviewWidget& m_preview;
    const PreparedPage* m_page = nullptr;
    double m_pxPerMm = 1;
    QPixmap m_cache;
};

PreviewWidget::PreviewWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(16, 16));
    layout->addWidget(m_toolBar);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_thumbnails = new QListWidget(m_splitter);
    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setFlow(QListView::TopToBottom);
    m_thumbnails->setWrapping(false);
    m_thumbnails->setMovement(QListView::Static);
    m_thumbnails->setIconSize(QSize(96, 128));
    m_thumbnails->setMinimumWidth(130);
    m_thumbnails->hide();
    connect(m_thumbnails, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            setCurrentPage(row);
    });
    m_outline = new QTreeWidget(m_splitter);
    m_outline->setHeaderHidden(true);
    m_outline->setMinimumWidth(150);
    m_outline->hide();
    connect(m_outline, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { setCurrentPage(item->data(0, Qt::UserRole).toInt()); });
    connect(m_outline, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { setCurrentPage(item->data(0, Qt::UserRole).toInt()); });
    m_scroll = new QScrollArea(m_splitter);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(*this);
    m_scroll->setWidget(m_view);
    m_scroll->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
    m_splitter->setStretchFactor(2, 1);
    layout->addWidget(m_splitter, 1);

    buildToolBar();
    updateCommands();
    updatePage();
}

PreviewWidget::~PreviewWidget() = default;

void PreviewWidget::buildToolBar()
{
    // Icons from the desktop's theme with the command in the tooltip, so that the bar fits a
    // 1,024-pixel screen; a command whose icon the theme lacks shows its text.
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->setIconSize(QSize(22, 22));
    const auto icon = [](const char* name) {
        // Themes that keep only symbolic icons (Adwaita) lack some of the classic names; these
        // stand in for them.
        static const char* const standIns[][2] = {{"application-pdf", "x-office-document"},
                                                  {"document-export", "document-send"},
                                                  {"view-preview", "view-grid"},
                                                  {"view-list-tree", "view-list"},
                                                  {"zoom-fit-width", "view-continuous"}};
        QStringList names{QLatin1String(name)};
        for (const auto& [classic, standIn] : standIns)
            if (qstrcmp(classic, name) == 0)
                names << QLatin1String(standIn);
        for (const QString& n : names)
            for (const QString& candidate : {n, n + QStringLiteral("-symbolic")})
                if (QIcon::hasThemeIcon(candidate))
                    return QIcon::fromTheme(candidate);
        return QIcon();
    };
    auto add = [this, icon](Command command, const QString& text, const QString& tip, auto slot,
                            const char* iconName) {
        QAction* a = m_toolBar->addAction(icon(iconName), text);
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, slot);
        m_actions[commandIndex(command)] = a;
        return a;
    };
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
        const ExportFormat f = format;
        connect(exportMenu->addAction(tr(text)), &QAction::triggered, this,
                [this, f] { exportFromMenu(f); });
    }
    m_exportButton = new QToolButton(this);
    m_exportButton->setText(tr("Export"));
    m_exportButton->setToolTip(tr("Export to another format"));
    m_exportButton->setIcon(icon("document-export"));
    m_exportButton->setMenu(exportMenu);
    m_exportButton->setPopupMode(QToolButton::InstantPopup);
    m_actions[commandIndex(Command::Export)] = m_toolBar->addWidget(m_exportButton);

    add(
        Command::PageSetup, tr("Page Setup"), tr("Paper, orientation and margins"),
        [this] { run([this] { pageSetup(); }); }, "document-properties");
    QAction* thumbs = add(
        Command::Thumbnails, tr("Thumbnails"), tr("Show page thumbnails"),
        [this](bool on) { setThumbnailsVisible(on); }, "view-preview");
    thumbs->setCheckable(true);
    QAction* outline = add(
        Command::Outline, tr("Outline"), tr("Show the report's groups"),
        [this](bool on) { setOutlineVisible(on); }, "view-list-tree");
    outline->setCheckable(true);
    m_toolBar->addSeparator();

    auto zoomAction = [this, icon](const QString& text, auto slot, const char* iconName) {
        QAction* a = m_toolBar->addAction(icon(iconName), text);
        connect(a, &QAction::triggered, this, slot);
        m_zoomActions.push_back(a);
    };
    zoomAction(
        tr("100%"), [this] { setZoom(1.0); }, "zoom-original");
    zoomAction(
        tr("Fit Width"), [this] { setZoomMode(ZoomMode::FitWidth); }, "zoom-fit-width");
    zoomAction(
        tr("Fit Page"), [this] { setZoomMode(ZoomMode::FitPage); }, "zoom-fit-best");
    m_zoomCombo = new QComboBox(this);
    for (const auto& item : kZoomItems)
        m_zoomCombo->addItem(tr(item.text));
    connect(m_zoomCombo, &QComboBox::activated, this, [this](int index) {
        const auto& item = kZoomItems[index];
        if (item.mode == ZoomMode::Custom)
            setZoom(item.zoom);
        else
            setZoomMode(item.mode);
        m_view->setFocus();
    });
    m_zoomComboAction = m_toolBar->addWidget(m_zoomCombo);
    m_actions[commandIndex(Command::Zoom)] = m_zoomComboAction;
    updateZoomCombo(); // the box starts on its first entry otherwise, whatever the zoom
    m_toolBar->addSeparator();

    auto nav = [this, icon](const QString& text, auto slot, const char* iconName) {
        QAction* a = m_toolBar->addAction(icon(iconName), text);
        connect(a, &QAction::triggered, this, slot);
        m_navigator.push_back(a);
        return a;
    };
    nav(
        tr("First"), [this] { firstPage(); }, "go-first");
    nav(
        tr("Previous"), [this] { previousPage(); }, "go-previous");
    m_pageLabel = new QLabel(this);
    m_pageLabel->setMinimumWidth(70);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_pageLabelAction = m_toolBar->addWidget(m_pageLabel);
    nav(
        tr("Next"), [this] { nextPage(); }, "go-next");
    nav(
        tr("Last"), [this] { lastPage(); }, "go-last");
    m_actions[commandIndex(Command::Navigator)] = m_pageLabelAction;
    m_toolBar->addSeparator();

    m_findEdit = new QLineEdit(this);
    m_findEdit->setPlaceholderText(tr("Find"));
    m_findEdit->setClearButtonEnabled(true);
    m_findEdit->setMaximumWidth(130);
    connect(m_findEdit, &QLineEdit::returnPressed, this, &PreviewWidget::findNext);
    m_findEditAction = m_toolBar->addWidget(m_findEdit);
    m_actions[commandIndex(Command::Find)] = m_findEditAction;
    QAction* findAction = m_toolBar->addAction(icon("edit-find"), tr("Find Next"));
    connect(findAction, &QAction::triggered, this, &PreviewWidget::findNext);
    m_findActions.push_back(findAction);
    m_toolBar->addSeparator();

    QAction* editPage = add(
        Command::EditPage, tr("Edit Page"), tr("Edit the texts of the page with a double click"),
        [this](bool on) { setEditing(on); }, "document-edit");
    editPage->setCheckable(true);
    add(
        Command::Design, tr("Design"), tr("Design the layout"),
        [this] {
            if (m_designHandler)
                run(m_designHandler);
            emit designRequested();
        },
        "view-form");
    add(
        Command::Close, tr("Close"), tr("Close the preview"), [this] { emit closeRequested(); },
        "window-close");
}

void PreviewWidget::setReport(PreparedReport report)
{
    m_report = std::move(report);
    m_foundPage = m_foundItem = -1;
    m_page = 0;
    m_thumbnailsFilled = false;
    if (thumbnailsVisible())
        fillThumbnails();
    fillOutline();
    applyFitZoom();
    updatePage();
    emit reportChanged();
}

QString PreviewWidget::documentName() const
{
    return m_documentName.isEmpty() ? m_report.name : m_documentName;
}

void PreviewWidget::setCommandVisible(Command command, bool visible)
{
    m_visible.setFlag(command, visible);
    updateCommands();
}

bool PreviewWidget::isCommandVisible(Command command) const
{
    if (command == Command::Design && !m_designHandler)
        return false;
    if (command == Command::PageSetup && !m_engine)
        return false;
    return m_visible.testFlag(command);
}

QAction* PreviewWidget::action(Command command) const
{
    return m_actions[commandIndex(command)];
}

void PreviewWidget::setDesignHandler(std::function<void()> handler)
{
    m_designHandler = std::move(handler);
    updateCommands();
}

void PreviewWidget::updateCommands()
{
    for (int i = 0; i < CommandCount; ++i)
        if (m_actions[i])
            m_actions[i]->setVisible(isCommandVisible(Command(1 << i)));
    for (QAction* a : m_navigator)
        a->setVisible(isCommandVisible(Command::Navigator));
    for (QAction* a : m_zoomActions)
        a->setVisible(isCommandVisible(Command::Zoom));
    for (QAction* a : m_findActions)
        a->setVisible(isCommandVisible(Command::Find));
    if (!isCommandVisible(Command::Thumbnails))
        setThumbnailsVisible(false);
    if (!isCommandVisible(Command::Outline))
        setOutlineVisible(false);
}

QString PreviewWidget::pageLabel() const
{
    return tr("%1 of %2").arg(pageCount() == 0 ? 0 : m_page + 1).arg(pageCount());
}

void PreviewWidget::setCurrentPage(int page)
{
    if (pageCount() == 0)
        return;
    page = std::clamp(page, 0, pageCount() - 1);
    if (page == m_page)
        return;
    m_page = page;
    updatePage();
    m_scroll->verticalScrollBar()->setValue(0);
}

void PreviewWidget::updatePage()
{
    const PreparedPage* page = pageCount() > 0 ? &m_report.pages[std::size_t(m_page)] : nullptr;
    m_view->setPage(page, pxPerMm());
    m_pageLabel->setText(pageLabel());
    const bool any = pageCount() > 0;
    for (std::size_t i = 0; i < m_navigator.size(); ++i)
        m_navigator[i]->setEnabled(any && (i < 2 ? m_page > 0 : m_page < pageCount() - 1));
    for (Command c : {Command::Print, Command::Save, Command::Export, Command::QuickExport})
        action(c)->setEnabled(any);
    if (m_thumbnails->count() > m_page && m_thumbnails->currentRow() != m_page) {
        const QSignalBlocker block(m_thumbnails);
        m_thumbnails->setCurrentRow(m_page);
    }
    emit pageChanged(m_page, pageCount());
}

double PreviewWidget::pxPerMm() const
{
    return m_zoom * logicalDpiX() / 25.4;
}

void PreviewWidget::setZoom(double zoom)
{
    m_zoomMode = ZoomMode::Custom;
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    if (zoom != m_zoom) {
        m_zoom = zoom;
        updatePage();
        emit zoomChanged(m_zoom);
    }
    updateZoomCombo();
}

void PreviewWidget::zoomIn()
{
    setZoom(std::round((m_zoom + kZoomStep) * 100) / 100);
}

void PreviewWidget::zoomOut()
{
    setZoom(std::round((m_zoom - kZoomStep) * 100) / 100);
}

void PreviewWidget::setZoomMode(ZoomMode mode)
{
    m_zoomMode = mode;
    applyFitZoom();
    updateZoomCombo();
}

void PreviewWidget::applyFitZoom()
{
    if (m_zoomMode == ZoomMode::Custom || pageCount() == 0)
        return;
    const QSizeF page = m_report.pages[std::size_t(m_page)].size * (logicalDpiX() / 25.4);
    const QSize room = m_scroll->viewport()->size() - QSize(2 * kPageMargin, 2 * kPageMargin);
    const int scrollBar = m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    double zoom =
        (room.width() - (m_zoomMode == ZoomMode::FitWidth ? scrollBar : 0)) / page.width();
    if (m_zoomMode == ZoomMode::FitPage)
        zoom = std::min(zoom, room.height() / page.height());
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    if (std::abs(zoom - m_zoom) > 1e-4) {
        m_zoom = zoom;
        updatePage();
        emit zoomChanged(m_zoom);
    }
}

void PreviewWidget::updateZoomCombo()
{
    const QSignalBlocker block(m_zoomCombo);
    for (int i = 0; i < int(std::size(kZoomItems)); ++i) {
        const auto& item = kZoomItems[i];
        if (item.mode == m_zoomMode &&
            (item.mode != ZoomMode::Custom || std::abs(item.zoom - m_zoom) < 1e-6)) {
            m_zoomCombo->setCurrentIndex(i);
            return;
        }
    }
    m_zoomCombo->setCurrentIndex(-1);
    m_zoomCombo->setPlaceholderText(QStringLiteral("%1%").arg(std::lround(m_zoom * 100)));
}

bool PreviewWidget::thumbnailsVisible() const
{
    return !m_thumbnails->isHidden();
}

void PreviewWidget::setThumbnailsVisible(bool visible)
{
    if (visible && !m_thumbnailsFilled)
        fillThumbnails();
    m_thumbnails->setVisible(visible);
    if (QAction* a = action(Command::Thumbnails))
        a->setChecked(visible);
}

bool PreviewWidget::outlineVisible() const
{
    return !m_outline->isHidden();
}

void PreviewWidget::setOutlineVisible(bool visible)
{
    m_outline->setVisible(visible);
    if (QAction* a = action(Command::Outline))
        a->setChecked(visible);
}

void PreviewWidget::fillOutline()
{
    m_outlineEntries.clear();
    // Outer groups print their headers before inner ones, so the order in which header bands
    // first appear is their depth.
    QStringList headerBands;
    for (int p = 0; p < pageCount(); ++p) {
        QString band;
        double top = -1;
        for (const PreparedItem& item : m_report.pages[std::size_t(p)].items) {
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
            m_outlineEntries.push_back(
                {item.text.trimmed(), p, int(headerBands.indexOf(item.band))});
        }
    }
    m_outline->clear();
    std::vector<QTreeWidgetItem*> parents;
    for (const OutlineEntry& entry : m_outlineEntries) {
        parents.resize(std::min(parents.size(), std::size_t(entry.level)));
        auto* item =
            parents.empty() ? new QTreeWidgetItem(m_outline) : new QTreeWidgetItem(parents.back());
        item->setText(0, entry.text);
        item->setData(0, Qt::UserRole, entry.page);
        parents.push_back(item);
    }
    m_outline->expandAll();
}

void PreviewWidget::fillThumbnails()
{
    const QSignalBlocker block(m_thumbnails);
    m_thumbnails->clear();
    const QSize box = m_thumbnails->iconSize();
    PagePainter painter;
    for (int i = 0; i < pageCount(); ++i) {
        const PreparedPage& page = m_report.pages[std::size_t(i)];
        const double scale =
            std::min(box.width() / page.size.width(), box.height() / page.size.height());
        QPixmap pixmap((page.size * scale).toSize().expandedTo(QSize(1, 1)));
        pixmap.fill(Qt::white);
        QPainter p(&pixmap);
        painter.paint(p, page, scale);
        p.end();
        m_thumbnails->addItem(new QListWidgetItem(QIcon(pixmap), QString::number(i + 1)));
    }
    m_thumbnails->setCurrentRow(m_page);
    m_thumbnailsFilled = true;
}

bool PreviewWidget::find(const QString& text)
{
    if (text.compare(m_findText, Qt::CaseInsensitive) != 0) {
        m_findText = text;
        m_foundPage = m_foundItem = -1;
    }
    // On from the text last found; a new search from the current page, or after a search that
    // ran past the last page, from the first one.
    int page = m_foundPage >= 0 ? m_foundPage : (m_searchFromStart ? 0 : m_page);
    int item = m_foundPage >= 0 ? m_foundItem + 1 : 0;
    m_searchFromStart = false;
    if (!text.isEmpty()) {
        for (; page < pageCount(); ++page, item = 0) {
            const auto& items = m_report.pages[std::size_t(page)].items;
            for (; item < int(items.size()); ++item) {
                const PreparedItem& candidate = items[std::size_t(item)];
                if (candidate.kind != ObjectKind::Text ||
                    !candidate.text.contains(text, Qt::CaseInsensitive))
                    continue;
                m_foundPage = page;
                m_foundItem = item;
                if (page != m_page)
                    setCurrentPage(page);
                else
                    m_view->update();
                const QRect r = m_view->deviceRect(candidate.rect);
                m_scroll->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 20,
                                        r.height() / 2 + 20);
                return true;
            }
        }
    }
    m_foundPage = m_foundItem = -1;
    m_searchFromStart = true;
    m_view->update();
    return false;
}

const PreparedItem* PreviewWidget::foundItem() const
{
    if (m_foundPage < 0 || m_foundPage >= pageCount())
        return nullptr;
    const auto& items = m_report.pages[std::size_t(m_foundPage)].items;
    return m_foundItem >= 0 && m_foundItem < int(items.size()) ? &items[std::size_t(m_foundItem)]
                                                               : nullptr;
}

void PreviewWidget::findNext()
{
    const QString text = m_findEdit->text();
    if (text.isEmpty() || find(text) || find(text))
        return;
    const QString message = tr("\"%1\" was not found").arg(text);
    if (m_errorHandler)
        m_errorHandler(message);
    else
        QMessageBox::information(this, tr("Find"), message);
}

QString PreviewWidget::askFile(const QString& title, ExportFormat format, bool save) const
{
    const QString proposed = documentName() + QLatin1Char('.') + fileSuffix(format);
    if (save) {
        QFileDialog dialog(const_cast<PreviewWidget*>(this), title, proposed, fileFilter(format));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(fileSuffix(format));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }
    return QFileDialog::getOpenFileName(const_cast<PreviewWidget*>(this), title, QString(),
                                        fileFilter(format));
}

bool PreviewWidget::exportTo(ExportFormat format, const QString& path)
{
    const QString file = path.isEmpty() ? askFile(tr("Export"), format, true) : path;
    if (file.isEmpty())
        return false;
    exportReport(m_report, format, file);
    emit exported(format, file);
    return true;
}

void PreviewWidget::exportFromMenu(ExportFormat format)
{
    run([this, format] {
        const QString file = askFile(tr("Export"), format, true);
        if (file.isEmpty() || !exportTo(format, file))
            return;
        if (format == ExportFormat::Pdf && m_openPdf)
            QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    });
}

bool PreviewWidget::savePrepared(const QString& path)
{
    const QString file =
        path.isEmpty() ? askFile(tr("Save Report"), ExportFormat::Prepared, true) : path;
    if (file.isEmpty())
        return false;
    report::savePrepared(m_report, file);
    return true;
}

bool PreviewWidget::loadPrepared(const QString& path)
{
    const QString file =
        path.isEmpty() ? askFile(tr("Open Report"), ExportFormat::Prepared, false) : path;
    if (file.isEmpty())
        return false;
    setReport(loadPreparedFile(file));
    return true;
}

bool PreviewWidget::print()
{
    QPrinter printer(QPrinter::HighResolution);
    return report::print(m_report, printer, true, this);
}

void PreviewWidget::applyPageSetup(const PageSetup& setup)
{
    if (!m_engine)
        throw Error(tr("The page set-up cannot change without the report's layout"));
    const PageSetup before = m_engine->layout().page;
    m_engine->layout().page = setup;
    try {
        const int page = m_page;
        setReport(m_engine->prepare());
        setCurrentPage(page);
    } catch (...) {
        m_engine->layout().page = before;
        throw;
    }
}

void PreviewWidget::pageSetup()
{
    if (!m_engine)
        return;
    PageSetupDialog dialog(m_engine->layout().page, this);
    if (dialog.exec() == QDialog::Accepted)
        applyPageSetup(dialog.setup());
}

void PreviewWidget::run(const std::function<void()>& command)
{
    try {
        command();
    } catch (const Error& e) {
        if (m_errorHandler)
            m_errorHandler(e.message());
        else
            QMessageBox::warning(this, documentName(), e.message());
    }
}

bool PreviewWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int steps = wheel->angleDelta().y() / 120;
            if (steps > 0)
                zoomIn();
            else if (steps < 0)
                zoomOut();
            return true;
        }
    } else if (watched == m_view && event->type() == QEvent::MouseButtonPress) {
        m_view->setFocus();
    } else if (watched == m_view && event->type() == QEvent::MouseButtonDblClick && m_editing) {
        const int item = textItemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (item >= 0) {
            const PreparedItem& text = m_report.pages[std::size_t(m_page)].items[std::size_t(item)];
            bool ok = false;
            const QString edited =
                QInputDialog::getMultiLineText(this, tr("Edit Page"), text.name, text.text, &ok);
            if (ok)
                setItemText(m_page, item, edited);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PreviewWidget::setEditing(bool on)
{
    m_editing = on;
    if (QAction* a = action(Command::EditPage))
        a->setChecked(on);
}

void PreviewWidget::setItemText(int page, int item, const QString& text)
{
    if (page < 0 || page >= pageCount())
        return;
    auto& items = m_report.pages[std::size_t(page)].items;
    if (item < 0 || item >= int(items.size()) || items[std::size_t(item)].kind != ObjectKind::Text)
        return;
    items[std::size_t(item)].text = text;
    m_thumbnailsFilled = false;
    if (thumbnailsVisible())
        fillThumbnails();
    if (page == m_page)
        updatePage();
}

int PreviewWidget::textItemAt(const QPoint& viewPos) const
{
    if (pageCount() == 0)
        return -1;
    const auto& items = m_report.pages[std::size_t(m_page)].items;
    // The topmost (last painted) text wins.
    for (int i = int(items.size()) - 1; i >= 0; --i)
        if (items[std::size_t(i)].kind == ObjectKind::Text &&
            m_view->deviceRect(items[std::size_t(i)].rect).contains(viewPos))
            return i;
    return -1;
}

void PreviewWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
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
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

PreviewDialog::PreviewDialog(QWidget* parent)
    : QDialog(parent)
    , m_preview(new PreviewWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_preview);
    m_preview->setCommandVisible(PreviewWidget::Command::Close, true);
    connect(m_preview, &PreviewWidget::closeRequested, this, &QDialog::accept);
    connect(m_preview, &PreviewWidget::reportChanged, this, [this] {
        if (windowTitle().isEmpty())
            setWindowTitle(m_preview->documentName());
    });
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(871, 750);
}

PreviewDialog::PreviewDialog(PreparedReport report, QWidget* parent)
    : PreviewDialog(parent)
{
    m_preview->setReport(std::move(report));
}

namespace {

const struct {
    const char* name;
    PageSetup::Paper paper;
} kPapers[] = {{"A4", PageSetup::Paper::A4},
               {"A5", PageSetup::Paper::A5},
               {"Letter", PageSetup::Paper::Letter},
               {"Legal", PageSetup::Paper::Legal},
               {"Custom", PageSetup::Paper::Custom}};

QDoubleSpinBox* millimetres(QWidget* parent, double max)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(0, max);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

} // namespace

PageSetupDialog::PageSetupDialog(const PageSetup& setup, QWidget* parent)
    : QDialog(parent)
    , m_setup(setup)
{
    setWindowTitle(tr("Page Setup"));
    auto* form = new QFormLayout(this);
    m_paper = new QComboBox(this);
    for (const auto& p : kPapers) {
        m_paper->addItem(tr(p.name));
        if (p.paper == setup.paper)
            m_paper->setCurrentIndex(m_paper->count() - 1);
    }
    m_orientation = new QComboBox(this);
    m_orientation->addItems({tr("Portrait"), tr("Landscape")});
    m_orientation->setCurrentIndex(setup.landscape ? 1 : 0);
    m_width = millimetres(this, 2000);
    m_height = millimetres(this, 2000);
    m_width->setValue(setup.customSize.width());
    m_height->setValue(setup.customSize.height());
    form->addRow(tr("Paper"), m_paper);
    form->addRow(tr("Width"), m_width);
    form->addRow(tr("Height"), m_height);
    form->addRow(tr("Orientation"), m_orientation);
    const char* const names[] = {"Left margin", "Top margin", "Right margin", "Bottom margin"};
    const double values[] = {setup.marginLeft, setup.marginTop, setup.marginRight,
                             setup.marginBottom};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = millimetres(this, 200);
        m_margins[i]->setValue(values[i]);
        form->addRow(tr(names[i]), m_margins[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    connect(m_paper, &QComboBox::currentIndexChanged, this, &PageSetupDialog::updateSize);
    updateSize();
}

void PageSetupDialog::updateSize()
{
    const bool custom = kPapers[m_paper->currentIndex()].paper == PageSetup::Paper::Custom;
    m_width->setEnabled(custom);
    m_height->setEnabled(custom);
}

PageSetup PageSetupDialog::setup() const
{
    PageSetup s = m_setup;
    s.paper = kPapers[m_paper->currentIndex()].paper;
    s.landscape = m_orientation->currentIndex() == 1;
    s.customSize = QSizeF(m_width->value(), m_height->value());
    s.marginLeft = m_margins[0]->value();
    s.marginTop = m_margins[1]->value();
    s.marginRight = m_margins[2]->value();
    s.marginBottom = m_margins[3]->value();
    return s;
}

} // namespace report
