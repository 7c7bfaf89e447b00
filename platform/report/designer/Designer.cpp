// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/designer/Designer.h"

#include <algorithm>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGraphicsView>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Icons.h"
#include "platform/report/PreviewWidget.h"
#include "platform/report/designer/DesignScene.h"
#include "platform/report/designer/PropertyEditor.h"

namespace report {

namespace {

// Edits a working copy of a report's layout in a dialog whose canvas, tree and property editor
// show the same model. Changes run through the undo stack, either as the geometry of one object
// or, by way of changeLayout(), as the whole layout saved before and after. Loading such a
// snapshot replaces every band and object, so commands and selections refer to them by name and
// the canvas is rebuilt. While one view updates another, `syncing_` mutes the selection handlers.
// The engine receives the edited layout in save(), and for the length of one run in prepare().
constexpr int kTargetRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;
constexpr int kExpressionRole = Qt::UserRole + 2;

const QString kLayoutFilter = QStringLiteral("Layout File (*.zrl)");

bool isIdentifier(const QString& name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

QString quotedName(const QString& name)
{
    QString n = name;
    // A quote inside a name is doubled, so that it does not end the quoted part: Net "A" becomes
    // "Net ""A""".
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Datasets, fields and variables; dragging one carries its bracketed expression.
class DataTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    QStringList mimeTypes() const override { return {QLatin1String(DesignScene::FieldMimeType)}; }
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        // Headings carry no expression. Returning null makes Qt start no drag for them.
        if (items.isEmpty() || items.front()->data(0, kExpressionRole).toString().isEmpty())
            return nullptr;
        auto* data = new QMimeData;
        const QString expression = items.front()->data(0, kExpressionRole).toString();
        data->setData(QLatin1String(DesignScene::FieldMimeType), expression.toUtf8());
        // The plain text lets the expression be dropped into ordinary text fields too, while the
        // canvas looks for its own format.
        data->setText(expression);
        return data;
    }
};

// Ctrl+wheel zooms the canvas.
class CanvasView : public QGraphicsView {
public:
    using QGraphicsView::QGraphicsView;
    // Ctrl+wheel asks for a zoom by this factor.
    std::function<void(double factor)> zoomBy;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        if ((event->modifiers() & Qt::ControlModifier) && zoomBy) {
            // The two factors are inverses, so one notch in and one notch out lead back to the
            // same zoom unless setZoom() hits a limit.
            zoomBy(event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15);
            event->accept();
            return;
        }
        QGraphicsView::wheelEvent(event);
    }
    void scrollContentsBy(int dx, int dy) override
    {
        // The base class scrolls first: the rulers read the view's position when they repaint and
        // must find the new one.
        QGraphicsView::scrollContentsBy(dx, dy);
        emitScrolled();
    }

public:
    std::function<void()> scrolled;

private:
    void emitScrolled()
    {
        if (scrolled)
            scrolled();
    }
};

// A millimetre ruler along the top or the left of the canvas, following its zoom and scroll:
// a long tick and the number every centimetre, a middle one every 5 mm.
class Ruler : public QWidget {
public:
    static constexpr int Thickness = 20;

    Ruler(QGraphicsView& view, Qt::Orientation orientation, QWidget* parent)
        : QWidget(parent)
        , view_(view)
        , orientation_(orientation)
    {
        if (orientation == Qt::Horizontal)
            setFixedHeight(Thickness);
        else
            setFixedWidth(Thickness);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        p.setPen(palette().color(QPalette::Mid));
        const bool horizontal = orientation_ == Qt::Horizontal;
        if (horizontal)
            p.drawLine(0, height() - 1, width(), height() - 1);
        else
            p.drawLine(width() - 1, 0, width() - 1, height());
        // The horizontal scale serves both rulers because setZoom() scales both directions alike.
        const double pxPerMm = view_.transform().m11();
        if (pxPerMm <= 0)
            return;
        const QPointF origin = view_.mapToScene(QPoint(0, 0));
        const double start = horizontal ? origin.x() : origin.y();
        // The viewport begins inside the view's frame while the ruler lines up with the view's
        // outer edge, so each tick is shifted by the frame's width.
        const int offset = view_.frameWidth();
        const int length = horizontal ? width() : height();
        QFont font = p.font();
        font.setPointSizeF(7);
        p.setFont(font);
        p.setPen(palette().color(QPalette::Text));
        // Finer ticks are dropped as the zoom shrinks: 3.78 pixels per millimetre draws each
        // millimetre, 1.9 each fifth one, 0.95 whole centimetres.
        const int every = pxPerMm >= 3 ? 1 : (pxPerMm >= 1 ? 5 : 10);
        // Rounding to a multiple of the step starts at or before the visible edge: with 12.4 mm at
        // the edge and a step of 5 the loop begins at 10. Ticks left of or above zero are passed
        // over.
        for (int mm = int(std::floor(start)) / every * every; mm <= start + length / pxPerMm;
             mm += every) {
            if (mm < 0)
                continue;
            const double at = offset + (mm - start) * pxPerMm;
            const int tick = mm % 10 == 0 ? Thickness - 4 : (mm % 5 == 0 ? 8 : 4);
            if (horizontal)
                p.drawLine(QPointF(at, height() - tick), QPointF(at, height()));
            else
                p.drawLine(QPointF(width() - tick, at), QPointF(width(), at));
            // Numbers are centimetres. When a centimetre takes less than 24 pixels only each fifth
            // one is labelled, so at 1.9 pixels per millimetre the ruler reads 0, 5, 10.
            if (mm % 10 == 0 && (mm % 50 == 0 || pxPerMm * 10 >= 24)) {
                const QString label = QString::number(mm / 10);
                if (horizontal)
                    p.drawText(QPointF(at + 2, 9), label);
                else
                    p.drawText(QPointF(2, at + 10), label);
            }
        }
    }

private:
    QGraphicsView& view_;
    Qt::Orientation orientation_;
};

constexpr const char* kObjectsMimeType = "application/x-zolvo-report-objects";
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 8.0;
const double kZoomSteps[] = {0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0};

QIcon themeIcon(const char* name, const char* fallback = nullptr)
{
    // Themes that keep only the common actions (Adwaita) lack the drawing and arranging icons;
    // these stand in for them, so that no button of the bar is left as bare text.
    static const char* const standIns[][2] = {{"draw-line", "list-remove"},
                                              {"draw-rectangle", "object-select"},
                                              {"office-chart-bar", "x-office-spreadsheet"},
                                              {"align-horizontal-left", "format-justify-left"},
                                              {"align-horizontal-center", "format-justify-center"},
                                              {"align-horizontal-right", "format-justify-right"},
                                              {"align-vertical-top", "go-top"},
                                              {"align-vertical-center", "format-justify-fill"},
                                              {"align-vertical-bottom", "go-bottom"},
                                              {"distribute-horizontal-x", "object-flip-horizontal"},
                                              {"distribute-vertical-y", "object-flip-vertical"}};
    // Stays null for a name outside the table, and `fallback` is null for most callers, so
    // commandIcon() is handed null entries.
    const char* standInFor = nullptr;
    for (const auto& [classic, standIn] : standIns)
        if (qstrcmp(classic, name) == 0)
            standInFor = standIn;
    return commandIcon({name, fallback, standInFor});
}

// Finds the band that owns an object, ignoring case in the name, or null if no band does. The
// pointer is good until the layout is replaced by a snapshot.
Band* bandOf(const Layout& layout, const QString& objectName)
{
    for (Band* band : layout.bands())
        for (const auto& o : band->objects)
            if (o->name().compare(objectName, Qt::CaseInsensitive) == 0)
                return band;
    return nullptr;
}

// The section whose own data band is the band, searched through groups.
Section* sectionOf(std::vector<Section>& body, const Band* band);
// A section holds either its data band or a group whose body is again a section, so this follows
// the nesting inwards. For Group1 around Group2 around MasterData1 it returns the body of Group2.
// A detail band hangs on its master's `details`, not on a section, and gives null.
Section* sectionOf(Section& s, const Band* band)
{
    if (s.data.get() == band)
        return &s;
    return s.group ? sectionOf(s.group->body, band) : nullptr;
}
Section* sectionOf(std::vector<Section>& body, const Band* band)
{
    for (Section& s : body)
        if (Section* found = sectionOf(s, band))
            return found;
    return nullptr;
}

// Lists the groups of a section from the outermost to the innermost.
void collectGroups(const Section& s, std::vector<Group*>& out)
{
    if (s.group) {
        out.push_back(s.group.get());
        collectGroups(s.group->body, out);
    }
}

} // namespace

Group* Designer::groupOf(const Layout& layout, const QString& band)
{
    return groupOfBand(layout, band);
}

// Matches a group by the name of its header or its footer, either of which may be absent. Any
// other band name gives null.
Group* groupOfBand(const Layout& layout, const QString& band)
{
    std::vector<Group*> groups;
    for (const Section& s : layout.body)
        collectGroups(s, groups);
    for (Group* g : groups)
        if ((g->header && g->header->name.compare(band, Qt::CaseInsensitive) == 0) ||
            (g->footer && g->footer->name.compare(band, Qt::CaseInsensitive) == 0))
            return g;
    return nullptr;
}

// A move or resize, kept apart from layout snapshots so that dragging stays cheap.
class GeometryCommand : public QUndoCommand {
public:
    // The undo text follows from the sizes: equal ones read "Move", different ones "Size", even if
    // the position changed as well. The object is kept by name because a layout snapshot restored
    // in between replaces the object itself.
    GeometryCommand(Designer& designer, const QString& object, const QRectF& before,
                    const QRectF& after)
        : QUndoCommand(before.size() == after.size() ? Designer::tr("Move %1").arg(object)
                                                     : Designer::tr("Size %1").arg(object))
        , designer_(designer)
        , object_(object)
        , before_(before)
        , after_(after)
    {}
    // QUndoStack::push() calls redo() at once, so this call is also what first brings a dragged
    // geometry into the model.
    void redo() override { designer_.applyGeometry(object_, after_); }
    void undo() override { designer_.applyGeometry(object_, before_); }

private:
    Designer& designer_;
    QString object_;
    QRectF before_;
    QRectF after_;
};

// Any other change, as the layout before and after it; edits of one property in a row merge.
class LayoutCommand : public QUndoCommand {
public:
    LayoutCommand(Designer& designer, const QString& text, QByteArray before, QByteArray after,
                  QString key)
        : QUndoCommand(text)
        , designer_(designer)
        , before_(std::move(before))
        , after_(std::move(after))
        , key_(std::move(key))
    {}
    // The change is already made when the command is pushed.
    void redo() override
    {
        // push() calls redo() straight away, when changeLayout() has already made the change. That
        // first call just clears the flag; later ones, after an undo, load the snapshot.
        if (applied_) {
            applied_ = false;
            return;
        }
        designer_.restore(after_);
    }
    void undo() override { designer_.restore(before_); }
    // QUndoStack tries to merge commands with equal ids other than -1. Commands with a key share
    // the id 1, so mergeWith() still has to compare the keys.
    int id() const override { return key_.isEmpty() ? -1 : 1; }
    bool mergeWith(const QUndoCommand* other) override
    {
        // The cast holds because the stack offers only commands with the same id, and
        // GeometryCommand keeps the default of -1.
        const auto* next = static_cast<const LayoutCommand*>(other);
        if (next->key_ != key_)
            return false;
        // Keeps this command's old state and takes the newer result: edits of one property from
        // "A" to "AB" to "ABC" become one step that undoes to the text before "A".
        after_ = next->after_;
        return true;
    }

private:
    Designer& designer_;
    QByteArray before_;
    QByteArray after_;
    QString key_;
    bool applied_ = true;
};

// The working layout is a copy made by saving and loading the engine's layout, so closing without
// saving leaves the engine's own untouched. The widgets must exist before the trees are filled,
// and the scene's signals are connected once everything they reach is in place.
Designer::Designer(Engine& engine, QWidget* parent)
    : QDialog(parent)
    , engine_(engine)
    , layout_(Layout::loadFromData(engine.saveToData()))
    , undo_(new QUndoStack(this))
    , scene_(new DesignScene(this))
{
    setWindowTitle(tr("Report Designer - %1").arg(layout_.name));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    buildUi();
    scene_->rebuild(layout_);
    rebuildTree();
    buildDataTree();
    connect(scene_, &DesignScene::geometryEdited, this,
            [this](const std::vector<DesignScene::GeometryEdit>& edits) {
                // Objects moved together undo together.
                if (edits.size() > 1)
                    undo_->beginMacro(tr("Move %1 objects").arg(edits.size()));
                // Each push applies its geometry at once through redo(), inside the macro when
                // there are several.
                for (const auto& e : edits)
                    undo_->push(new GeometryCommand(*this, e.object, e.before, e.after));
                if (edits.size() > 1)
                    undo_->endMacro();
            });
    // Queued so that the scene finishes its drop event first: inserting rebuilds the scene and
    // deletes the items that event is still working with.
    connect(
        scene_, &DesignScene::expressionDropped, this,
        [this](const QString& band, const QPointF& pos, const QString& expression) {
            insertExpression(band, expression, pos);
        },
        Qt::QueuedConnection);
    connect(scene_, &QGraphicsScene::selectionChanged, this, &Designer::syncSelectionFromScene);
    // The clean state is the one last saved, so undoing back to it removes the asterisk from the
    // title again.
    connect(undo_, &QUndoStack::cleanChanged, this, [this](bool clean) {
        setWindowTitle(tr("Report Designer - %1%2")
                           .arg(layout_.name, clean ? QString() : QStringLiteral(" *")));
    });
    resize(1100, 760);
}

Designer::~Designer()
{
    // Items point into the layout; they go first.
    scene_->clear();
}

void Designer::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("designerToolBar"));
    // Icons with the command in the tooltip, so that the bar fits a 1,024-pixel screen.
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setIconSize(QSize(22, 22));
    layout->addWidget(bar);
    // The commands take two rows, so that every one of them shows at the size the designer
    // opens with rather than behind the bar's overflow button.
    QToolBar* row = bar;
    // `row` is captured by reference: assigning another bar to it later sends the following
    // commands there. The slot hangs on triggered, which fires for the user's action and not when
    // code calls setChecked().
    const auto command = [this, &row](const QString& text, const QIcon& icon, auto slot,
                                      const QKeySequence& keys = {}) {
        QAction* a = row->addAction(icon, text);
        connect(a, &QAction::triggered, this, slot);
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            a->setToolTip(
                QStringLiteral("%1 (%2)").arg(text, keys.toString(QKeySequence::NativeText)));
        }
        return a;
    };

    command(
        tr("Save"), themeIcon("document-save"), [this] { save(); }, QKeySequence::Save);
    // The stack creates these two actions itself and keeps their text and enabled state in step
    // with its commands.
    QAction* undo = undo_->createUndoAction(this, tr("Undo"));
    undo->setShortcut(QKeySequence::Undo);
    undo->setIcon(themeIcon("edit-undo"));
    QAction* redo = undo_->createRedoAction(this, tr("Redo"));
    redo->setShortcut(QKeySequence::Redo);
    redo->setIcon(themeIcon("edit-redo"));
    bar->addAction(undo);
    bar->addAction(redo);
    command(
        tr("Preview"), themeIcon("document-print-preview"), [this] { preview(); },
        QKeySequence(Qt::CTRL | Qt::Key_P));
    bar->addSeparator();
    const struct {
        const char* text;
        const char* icon;
        ObjectKind kind;
    } inserts[] = {{"Text", "insert-text", ObjectKind::Text},
                   {"Line", "draw-line", ObjectKind::Line},
                   {"Rectangle", "draw-rectangle", ObjectKind::Rectangle},
                   {"Picture", "insert-image", ObjectKind::Image},
                   {"Chart", "office-chart-bar", ObjectKind::Chart}};
    for (const auto& insert : inserts) {
        // The lambda outlives the local table, so it takes a copy of the kind. The band is looked
        // up when the button is pressed, not here.
        const ObjectKind k = insert.kind;
        command(tr(insert.text), themeIcon(insert.icon), [this, k] {
            const QString band = currentBand();
            if (band.isEmpty())
                reportError(tr("Add a band first"));
            else
                insertObject(k, band, QPointF(0, 0));
        });
    }
    auto* bandMenu = new QMenu(this);
    // Group header and footer are missing on purpose: addBand() refuses them, and the "Group..."
    // entry below creates both together.
    const std::pair<const char*, BandKind> bands[] = {
        {"Report Title", BandKind::ReportTitle},   {"Page Header", BandKind::PageHeader},
        {"Column Header", BandKind::ColumnHeader}, {"Master Data", BandKind::MasterData},
        {"Detail Data", BandKind::DetailData},     {"Child", BandKind::Child},
        {"Column Footer", BandKind::ColumnFooter}, {"Report Summary", BandKind::ReportSummary},
        {"Page Footer", BandKind::PageFooter}};
    for (const auto& [text, kind] : bands) {
        const BandKind k = kind;
        bandMenu->addAction(tr(text), this, [this, k] { addBand(k); });
    }
    bandMenu->addSeparator();
    bandMenu->addAction(tr("Group..."), this, [this] {
        Band* band = layout_.findBand(currentBand());
        QString condition;
        if (band && band->isData() && engine_.dataSource(band->dataset)) {
            const QStringList fields = engine_.dataSource(band->dataset)->displayNames();
            // Suggests the first field of the current band's dataset. The brackets are cut off as
            // the condition is a bare expression: ["Orders"."Id"] becomes "Orders"."Id".
            if (!fields.isEmpty())
                condition = fieldExpression(band->dataset, fields.front()).mid(1).chopped(1);
        }
        bool ok = false;
        condition = QInputDialog::getText(this, tr("Add Group"), tr("Condition"), QLineEdit::Normal,
                                          condition, &ok);
        // Cancelling does nothing, while an accepted blank text goes on to addGroup(), which
        // refuses it with a message.
        if (ok)
            addGroup(condition);
    });
    auto* bandButton = new QToolButton(this);
    bandButton->setText(tr("Add Band"));
    bandButton->setToolTip(tr("Add a band or a group"));
    bandButton->setIcon(themeIcon("list-add"));
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(bandButton);
    bar->addSeparator();

    command(
        tr("Copy"), themeIcon("edit-copy"), [this] { copySelection(); }, QKeySequence::Copy);
    command(
        tr("Paste"), themeIcon("edit-paste"),
        [this] {
            // The empty data makes paste() read the clipboard, and the offset of one grid step
            // keeps a copy from covering its original.
            if (!currentBand().isEmpty())
                paste(currentBand(), {}, QPointF(scene_->gridSize(), scene_->gridSize()));
        },
        QKeySequence::Paste);
    command(
        tr("Duplicate"), themeIcon("edit-duplicate", "edit-copy"), [this] { duplicateSelection(); },
        QKeySequence(Qt::CTRL | Qt::Key_D));
    command(
        tr("Delete"), themeIcon("edit-delete"),
        [this] {
            // The names are collected before the first deletion, which rebuilds the canvas and
            // would lose the rest of the selection. Each deletion is its own undo step.
            for (const QString& object : selectedObjects())
                deleteObject(object);
        },
        QKeySequence::Delete);

    auto* arrange = new QToolBar(this);
    arrange->setObjectName(QStringLiteral("designerArrangeBar"));
    arrange->setToolButtonStyle(Qt::ToolButtonIconOnly);
    arrange->setIconSize(bar->iconSize());
    layout->addWidget(arrange);
    // From here on command() adds to the second bar.
    row = arrange;

    const struct {
        const char* text;
        const char* icon;
        Alignment alignment;
    } aligns[] = {{"Align Left Edges", "align-horizontal-left", Alignment::Left},
                  {"Align Centres", "align-horizontal-center", Alignment::HorizontalCenter},
                  {"Align Right Edges", "align-horizontal-right", Alignment::Right},
                  {"Align Top Edges", "align-vertical-top", Alignment::Top},
                  {"Align Middles", "align-vertical-center", Alignment::VerticalCenter},
                  {"Align Bottom Edges", "align-vertical-bottom", Alignment::Bottom}};
    for (const auto& align : aligns) {
        const Alignment a = align.alignment;
        command(tr(align.text), themeIcon(align.icon), [this, a] { alignSelection(a); });
    }
    command(tr("Distribute Horizontally"), themeIcon("distribute-horizontal-x"),
            [this] { distributeSelection(Qt::Horizontal); });
    command(tr("Distribute Vertically"), themeIcon("distribute-vertical-y"),
            [this] { distributeSelection(Qt::Vertical); });
    arrange->addSeparator();

    snapAction_ =
        command(tr("Snap to Grid"), themeIcon("view-grid"), [this](bool on) { setSnapToGrid(on); });
    snapAction_->setCheckable(true);
    // Matches the scene's initial state, in which snapping is on.
    snapAction_->setChecked(true);
    command(
        tr("Zoom Out"), themeIcon("zoom-out"), [this] { setZoom(zoom() / 1.25); },
        QKeySequence::ZoomOut);
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("zoomBox"));
    zoomBox_->setToolTip(tr("Zoom"));
    // The text shows percent and the item's data holds the factor, such as "75%" and 0.75.
    // updateZoomBox() finds the entry to show by that factor.
    for (double z : kZoomSteps)
        zoomBox_->addItem(QStringLiteral("%1%").arg(z * 100), z);
    connect(zoomBox_, &QComboBox::activated, this,
            [this](int index) { setZoom(zoomBox_->itemData(index).toDouble()); });
    arrange->addWidget(zoomBox_);
    command(
        tr("Zoom In"), themeIcon("zoom-in"), [this] { setZoom(zoom() * 1.25); },
        QKeySequence::ZoomIn);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    auto* tabs = new QTabWidget(splitter);
    tree_ = new QTreeWidget(tabs);
    tree_->setObjectName(QStringLiteral("layoutTree"));
    tree_->setHeaderLabels({tr("Report"), tr("Kind")});
    // Names are shown whole; a long one scrolls the tree sideways rather than being cut.
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // The heading counts too: a tree of short kinds must not cut "Kind" itself.
    tree_->header()->setMinimumSectionSize(
        tree_->header()->fontMetrics().horizontalAdvance(tr("Kind")) +
        3 * style()->pixelMetric(QStyle::PM_HeaderMargin) + 8);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &Designer::syncSelectionFromTree);
    tabs->addTab(tree_, tr("Bands && Objects"));

    auto* dataPage = new QWidget(tabs);
    auto* dataLayout = new QVBoxLayout(dataPage);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    data_ = new DataTree(dataPage);
    data_->setObjectName(QStringLiteral("dataTree"));
    data_->setHeaderHidden(true);
    data_->setDragEnabled(true);
    data_->setDragDropMode(QAbstractItemView::DragOnly);
    connect(data_, &QTreeWidget::itemDoubleClicked, this, [this] { insertFromDataTree(); });
    auto* insert = new QPushButton(tr("Insert Into Band"), dataPage);
    connect(insert, &QPushButton::clicked, this, &Designer::insertFromDataTree);
    dataLayout->addWidget(data_, 1);
    dataLayout->addWidget(insert);
    tabs->addTab(dataPage, tr("Data"));

    auto* canvas = new QWidget(splitter);
    auto* grid = new QGridLayout(canvas);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto* view = new CanvasView(scene_, canvas);
    view_ = view;
    view_->setDragMode(QGraphicsView::RubberBandDrag);
    view_->setAcceptDrops(true);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    rulers_[0] = new Ruler(*view_, Qt::Horizontal, canvas);
    rulers_[0]->setObjectName(QStringLiteral("horizontalRuler"));
    rulers_[1] = new Ruler(*view_, Qt::Vertical, canvas);
    rulers_[1]->setObjectName(QStringLiteral("verticalRuler"));
    auto* corner = new QWidget(canvas);
    corner->setFixedSize(Ruler::Thickness, Ruler::Thickness);
    grid->addWidget(corner, 0, 0);
    grid->addWidget(rulers_[0], 0, 1);
    grid->addWidget(rulers_[1], 1, 0);
    grid->addWidget(view_, 1, 1);
    // Multiplying the current zoom lets the notches of the wheel add up; setZoom() applies the
    // limits.
    view->zoomBy = [this](double factor) { setZoom(zoom() * factor); };
    view->scrolled = [this] {
        for (QWidget* ruler : rulers_)
            ruler->update();
    };
    // Has to come after the view, the rulers and the zoom box are created, because setZoom()
    // updates them all.
    setZoom(1.0);

    properties_ = new PropertyEditor(*this, splitter);
    splitter->setStretchFactor(1, 1);
    // The tree is wide enough for the shipped layouts' names beside their kinds.
    splitter->setSizes({330, 510, 260});
    layout->addWidget(splitter, 1);
    status_ = new QLabel(this);
    status_->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(status_);
}

void Designer::buildDataTree()
{
    // Headings such as a dataset or a category get no expression, and that is how dragging and
    // insertFromDataTree() tell them from fields and variables.
    data_->clear();
    auto* datasets = new QTreeWidgetItem(data_, {tr("Datasets")});
    for (DataSource* source : engine_.dataSources()) {
        auto* ds = new QTreeWidgetItem(datasets, {source->userName()});
        for (const QString& field : source->displayNames()) {
            auto* f = new QTreeWidgetItem(ds, {field});
            f->setData(0, kExpressionRole, fieldExpression(source->userName(), field));
        }
    }
    auto* variables = new QTreeWidgetItem(data_, {tr("Variables")});
    for (const QString& category : engine_.variables().categories()) {
        auto* c = new QTreeWidgetItem(variables, {category});
        for (const QString& name : engine_.variables().names(category)) {
            auto* v = new QTreeWidgetItem(c, {name});
            v->setData(0, kExpressionRole, variableExpression(name));
        }
    }
    auto* system = new QTreeWidgetItem(data_, {tr("System")});
    for (const char* name : {"Page", "TotalPages", "Line", "Date()", "Now()"}) {
        auto* s = new QTreeWidgetItem(system, {QLatin1String(name)});
        s->setData(0, kExpressionRole, QStringLiteral("[%1]").arg(QLatin1String(name)));
    }
    data_->expandToDepth(1);
}

void Designer::rebuildTree()
{
    // The former value is put back at the end rather than false, since restore() and
    // changeLayout() call this while they are muting the handlers themselves.
    const bool syncing = syncing_;
    syncing_ = true;
    tree_->clear();
    auto* page = new QTreeWidgetItem(tree_, {tr("Page"), layout_.name});
    // Each item carries what it stands for, and bands and objects their name, in data roles;
    // syncSelectionFromTree() reads these, not the displayed texts.
    page->setData(0, kTargetRole, int(PropertyEditor::Target::Page));
    // This table and the next are indexed by the numeric values of the band and object kinds, so
    // they have to follow the order of those enumerations.
    static const char* const kinds[] = {"Report title",   "Page header", "Column header",
                                        "Master data",    "Detail data", "Group header",
                                        "Group footer",   "Child",       "Column footer",
                                        "Report summary", "Page footer"};
    static const char* const objects[] = {"Text", "Picture", "Line", "Rectangle", "Chart"};
    for (Band* band : layout_.bands()) {
        auto* b = new QTreeWidgetItem(page, {band->name, tr(kinds[int(band->kind())])});
        b->setData(0, kTargetRole, int(PropertyEditor::Target::Band));
        b->setData(0, kNameRole, band->name);
        for (const auto& o : band->objects) {
            auto* item = new QTreeWidgetItem(b, {o->name(), tr(objects[int(o->kind())])});
            item->setData(0, kTargetRole, int(PropertyEditor::Target::Object));
            item->setData(0, kNameRole, o->name());
        }
    }
    tree_->expandAll();
    syncing_ = syncing;
}

void Designer::setFileName(const QString& path)
{
    fileName_ = path;
}

bool Designer::isModified() const
{
    return !undo_->isClean();
}

void Designer::applyGeometry(const QString& object, const QRectF& geometry)
{
    // An unknown name is passed over quietly here, whereas setObjectGeometry() throws for it
    // before a command is made.
    ReportObject* o = layout_.findObject(object);
    if (!o)
        return;
    o->setGeometry(geometry);
    // Only this one item is updated, not the whole scene, so the selection and the other items
    // stay as they are.
    if (ObjectItem* item = scene_->objectItem(object))
        item->syncFromModel();
    // Refreshes the property editor when it shows this object, so its numbers follow a drag or an
    // undo.
    if (properties_->target() == PropertyEditor::Target::Object &&
        properties_->targetName().compare(object, Qt::CaseInsensitive) == 0)
        properties_->refresh();
    status_->setText(tr("%1: left %2, top %3, width %4, height %5 mm")
                         .arg(object)
                         .arg(geometry.left())
                         .arg(geometry.top())
                         .arg(geometry.width())
                         .arg(geometry.height()));
    emit layoutChanged();
}

void Designer::setObjectGeometry(const QString& object, const QRectF& geometry)
{
    ReportObject* o = layout_.findObject(object);
    if (!o)
        throw Error(tr("The layout has no object \"%1\"").arg(object));
    // An unchanged geometry adds no undo step. Otherwise the push itself applies the new one, and
    // the command takes the name as the layout spells it.
    if (o->geometry() != geometry)
        undo_->push(new GeometryCommand(*this, o->name(), o->geometry(), geometry));
}

void Designer::moveObject(const QString& object, const QPointF& topLeft)
{
    ReportObject* o = layout_.findObject(object);
    if (!o)
        throw Error(tr("The layout has no object \"%1\"").arg(object));
    setObjectGeometry(object, QRectF(topLeft, o->geometry().size()));
}

void Designer::changeLayout(const QString& description, const std::function<void(Layout&)>& change,
                            const QString& mergeKey)
{
    // The snapshot serves twice: as the undo state, and as the way back if the change fails
    // halfway.
    const QByteArray before = layout_.saveToData();
    // Asked now: once the layout changed, canvas items may point at objects that are gone.
    const QString selected = selectedObject();
    // A change refuses by throwing Error, at any point, even after it has altered something: the
    // snapshot is restored and the message shown. The error goes no further, so callers that need
    // to know look for the new name in the layout afterwards.
    try {
        change(layout_);
    } catch (const Error& e) {
        restore(before, selected);
        reportError(e.message());
        return;
    }
    const QByteArray after = layout_.saveToData();
    // A change without effect on the saved form leaves no undo step and does not rebuild the
    // views.
    if (after == before)
        return;
    // Only what loads again may enter the undo history (a data band needs its dataset...).
    try {
        // The loaded layout is thrown away; loading serves as the check. Without it a later undo
        // or redo could meet a snapshot that cannot be read.
        Layout::loadFromData(after);
    } catch (const LayoutError& e) {
        restore(before, selected);
        reportError(e.reason());
        return;
    }
    // The first redo() does nothing, as the change is already in `layout_`. A non-empty key lets
    // this step merge with the one before it if that has the same key.
    undo_->push(new LayoutCommand(*this, description, before, after, mergeKey));
    // The canvas and the tree follow the model; the property editor keeps its widgets, as the
    // change may come from one of them.
    syncing_ = true;
    // Every item is made anew because the change may have removed or moved the objects the old
    // ones refer to. The former selection is set again by name if that object still exists.
    scene_->rebuild(layout_);
    rebuildTree();
    if (layout_.findObject(selected))
        scene_->selectObject(selected);
    syncing_ = false;
    selectTreeItem(selectedObject());
    emit layoutChanged();
}

void Designer::restore(const QByteArray& data, const std::optional<QString>& selection)
{
    const QString selected = selection.value_or(selectedObject());
    auto target = properties_->target();
    QString targetName = properties_->targetName();
    syncing_ = true;
    // The items refer to bands and objects of the old layout, so they have to go before the
    // assignment destroys those.
    scene_->clear();
    layout_ = Layout::loadFromData(data);
    scene_->rebuild(layout_);
    rebuildTree();
    if (!selected.isEmpty())
        scene_->selectObject(selected);
    syncing_ = false;
    selectTreeItem(selectedObject());
    // Undoing an insertion can remove the very object or band the property editor shows; it is
    // then emptied instead of being left with a name that finds nothing.
    if ((target == PropertyEditor::Target::Object && !layout_.findObject(targetName)) ||
        (target == PropertyEditor::Target::Band && !layout_.findBand(targetName)))
        target = PropertyEditor::Target::None;
    properties_->showTarget(target, targetName);
    emit layoutChanged();
}

void Designer::selectTreeItem(const QString& object)
{
    // Muted because selecting in the tree would otherwise run syncSelectionFromTree() and select
    // on the canvas again. The former value comes back at the end, so a caller's own muting lasts.
    const bool syncing = syncing_;
    syncing_ = true;
    tree_->clearSelection();
    if (!object.isEmpty())
        for (QTreeWidgetItem* item :
             tree_->findItems(object, Qt::MatchExactly | Qt::MatchRecursive))
            if (item->data(0, kTargetRole).toInt() == int(PropertyEditor::Target::Object)) {
                // The target is checked besides the text, since a band or the page entry could
                // show the same text as the object.
                item->setSelected(true);
                tree_->scrollToItem(item);
            }
    syncing_ = syncing;
}

QString Designer::uniqueName(const QString& prefix) const
{
    // Groups have names of their own next to bands and objects, so they are gathered to keep a new
    // name distinct from all three.
    std::vector<Group*> groups;
    for (const Section& s : layout_.body)
        collectGroups(s, groups);
    // Takes the lowest free number, ignoring case: with Text1 and Text3 in use the result is
    // Text2. The name is not reserved, so a second call before the first name is used returns the
    // same one.
    for (int i = 1;; ++i) {
        const QString name = prefix + QString::number(i);
        const bool group = std::any_of(groups.begin(), groups.end(), [&](const Group* g) {
            return g->name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!group && !layout_.findObject(name) && !layout_.findBand(name))
            return name;
    }
}

QString Designer::addGroup(const QString& condition)
{
    const QString name = uniqueName(QStringLiteral("Group"));
    const QString header = uniqueName(QStringLiteral("GroupHeader"));
    // Read before the change starts, while the canvas still matches the layout.
    const QString data = currentBand();
    changeLayout(tr("Add %1").arg(name), [&](Layout& l) {
        Band* band = l.findBand(data);
        // Only a master data band can be gathered. If it is in a group already, the section found
        // is that group's body, so the new group becomes the innermost.
        Section* section =
            band && band->kind() == BandKind::MasterData ? sectionOf(l.body, band) : nullptr;
        if (!section)
            throw Error(tr("Select the master data band that the group gathers"));
        if (condition.trimmed().isEmpty())
            throw Error(tr("A group needs a condition"));
        auto group = std::make_unique<Group>();
        group->name = name;
        group->condition = condition;
        group->header = std::make_unique<Band>(BandKind::GroupHeader);
        group->header->name = header;
        group->header->height = 6;
        group->footer = std::make_unique<Band>(BandKind::GroupFooter);
        group->footer->name = header;
        // The footer takes the header's number: GroupHeader2 is paired with GroupFooter2.
        group->footer->name.replace(QStringLiteral("Header"), QStringLiteral("Footer"));
        group->footer->height = 6;
        // The data band moves into the group's body first, then the group takes its place in the
        // section. A section thus keeps either data or a group, which sectionOf() relies on.
        group->body.data = std::move(section->data);
        section->group = std::move(group);
    });
    // changeLayout() reports a refusal but returns nothing, so finding the group by its header
    // tells whether it was added.
    return groupOf(layout_, header) ? name : QString();
}

QString Designer::insertExpression(const QString& bandName, const QString& expression,
                                   std::optional<QPointF> pos)
{
    const QString name = uniqueName(QStringLiteral("Text"));
    changeLayout(tr("Insert %1").arg(expression), [&](Layout& l) {
        Band* band = l.findBand(bandName);
        if (!band)
            throw Error(tr("The layout has no band \"%1\"").arg(bandName));
        QPointF at = pos.value_or(QPointF(0, 0));
        // Without a position the text goes to the band's top, right of everything in it: with
        // right edges at 30 and 62.5 mm it starts at 62.5.
        if (!pos)
            for (const auto& o : band->objects)
                at.setX(std::max(at.x(), o->geometry().right()));
        auto text = std::make_unique<TextObject>();
        text->setName(name);
        // The height is what remains below the position, kept between 1 and 5 mm: in a 6 mm band,
        // y = 2 gives 4, y = 0 gives 5 and y = 5.5 gives 1.
        text->setGeometry(QRectF(at, QSizeF(30, std::clamp(band->height - at.y(), 1.0, 5.0))));
        text->text = expression;
        band->objects.push_back(std::move(text));
    });
    if (!layout_.findObject(name))
        return {};
    selectObject(name);
    return name;
}

QString Designer::insertObject(ObjectKind kind, const QString& bandName, const QPointF& pos)
{
    static const char* const prefixes[] = {"Text", "Picture", "Line", "Rectangle", "Chart"};
    const QString name = uniqueName(QLatin1String(prefixes[int(kind)]));
    changeLayout(tr("Insert %1").arg(name), [&](Layout& l) {
        Band* band = l.findBand(bandName);
        if (!band)
            throw Error(tr("The layout has no band \"%1\"").arg(bandName));
        std::unique_ptr<ReportObject> o;
        // The default size, which the text object keeps and the other kinds replace below: a
        // height of 5 mm, less in a lower band, at least 1.
        QSizeF size(30, std::min(5.0, std::max(1.0, band->height)));
        switch (kind) {
        case ObjectKind::Text: {
            auto t = std::make_unique<TextObject>();
            t->text = tr("Text");
            o = std::move(t);
            break;
        }
        case ObjectKind::Image:
            o = std::make_unique<ImageObject>();
            size = QSizeF(20, 20);
            break;
        case ObjectKind::Line:
            o = std::make_unique<LineObject>();
            size = QSizeF(30, 0);
            break;
        case ObjectKind::Rectangle:
            o = std::make_unique<RectangleObject>();
            size = QSizeF(30, 10);
            break;
        case ObjectKind::Chart:
            o = std::make_unique<ChartObject>();
            size = QSizeF(80, 50);
            break;
        }
        o->setName(name);
        o->setGeometry(QRectF(pos, size));
        band->objects.push_back(std::move(o));
    });
    if (!layout_.findObject(name))
        return {};
    selectObject(name);
    return name;
}

void Designer::deleteObject(const QString& object)
{
    changeLayout(tr("Delete %1").arg(object), [&](Layout& l) {
        Band* band = bandOf(l, object);
        if (!band)
            throw Error(tr("The layout has no object \"%1\"").arg(object));
        auto& objects = band->objects;
        // The band owns its objects, so erasing the entry destroys the object; changeLayout()
        // rebuilds the canvas afterwards.
        objects.erase(std::remove_if(objects.begin(), objects.end(),
                                     [&](const auto& o) {
                                         return o->name().compare(object, Qt::CaseInsensitive) == 0;
                                     }),
                      objects.end());
    });
    // changeLayout() leaves the property editor as it is, so its target, which may be the object
    // just deleted, is dropped here.
    properties_->showTarget(PropertyEditor::Target::None);
}

QString Designer::addBand(BandKind kind)
{
    static const char* const prefixes[] = {
        "ReportTitle", "PageHeader", "ColumnHeader", "MasterData", "DetailData", "GroupHeader",
        "GroupFooter", "Child",      "ColumnFooter", "Summary",    "PageFooter"};
    const QString name = uniqueName(QLatin1String(prefixes[int(kind)]));
    const QString current = currentBand();
    // A data band reads a dataset from the start: the first published one that no band reads
    // yet, else the first one.
    QString dataset;
    // With datasets Orders and Items, and Orders already read by a band, the new band gets Items;
    // if both are in use it gets Orders again.
    const QStringList used = layout_.usedDatasets();
    for (DataSource* source : engine_.dataSources())
        if (!used.contains(source->userName(), Qt::CaseInsensitive)) {
            dataset = source->userName();
            break;
        }
    if (dataset.isEmpty() && !engine_.dataSources().empty())
        dataset = engine_.dataSources().front()->userName();
    changeLayout(tr("Add %1").arg(name), [&](Layout& l) {
        auto band = std::make_unique<Band>(kind);
        band->name = name;
        if (band->isData()) {
            if (dataset.isEmpty())
                throw Error(tr("A data band needs a dataset, and the report publishes none"));
            band->dataset = dataset;
        }
        band->height = kind == BandKind::ReportTitle || kind == BandKind::ReportSummary ? 10 : 6;
        // Bands a layout has once are put into their slot after the switch. Data, detail and child
        // bands find their own place and return from within it.
        std::unique_ptr<Band>* slot = nullptr;
        switch (kind) {
        case BandKind::ReportTitle:
            slot = &l.reportTitle;
            break;
        case BandKind::PageHeader:
            slot = &l.pageHeader;
            break;
        case BandKind::ColumnHeader:
            slot = &l.columnHeader;
            break;
        case BandKind::ColumnFooter:
            slot = &l.columnFooter;
            break;
        case BandKind::ReportSummary:
            slot = &l.reportSummary;
            break;
        case BandKind::PageFooter:
            slot = &l.pageFooter;
            break;
        case BandKind::MasterData: {
            band->height = 5;
            Section s;
            s.data = std::move(band);
            // A new master data band becomes a section of its own at the end of the body, after
            // the existing ones.
            l.body.push_back(std::move(s));
            return;
        }
        case BandKind::DetailData: {
            // A detail band may sit below any data band, so selecting a detail band nests the new
            // one a level deeper.
            Band* master = l.findBand(current);
            if (!master || !master->isData())
                throw Error(tr("Select the data band that the detail band belongs to"));
            band->height = 5;
            master->details.push_back(std::move(band));
            return;
        }
        case BandKind::Child: {
            Band* parent = l.findBand(current);
            if (!parent)
                throw Error(tr("Select the band that the child band follows"));
            // A band has one direct child, so the new one goes to the end of the chain: below a
            // band with Child1 it becomes the child of Child1.
            while (parent->child)
                parent = parent->child.get();
            parent->child = std::move(band);
            return;
        }
        case BandKind::GroupHeader:
        case BandKind::GroupFooter:
            throw Error(tr("Group bands come with their group"));
        }
        // Checked before the assignment, which would otherwise destroy the band in the slot
        // together with its objects.
        if (*slot)
            throw Error(tr("The layout has this band already"));
        *slot = std::move(band);
    });
    return layout_.findBand(name) ? name : QString();
}

void Designer::selectObject(const QString& object)
{
    scene_->selectObject(object);
    // Called directly because the scene sends no signal when the object was already selected, and
    // the tree and property editor must show it even then.
    syncSelectionFromScene();
}

QString Designer::selectedObject() const
{
    return scene_->selectedObject();
}

QString Designer::currentBand() const
{
    // The order of choice is the selected object's band, the band last picked in the tree, the
    // first data band, then the first band at all. The result is empty only for a layout without
    // bands.
    if (const QString object = selectedObject(); !object.isEmpty())
        if (Band* band = bandOf(layout_, object))
            return band->name;
    // The remembered name may belong to a band that an undo has removed since, so it counts only
    // while the layout still has it.
    if (!selectedBand_.isEmpty() && layout_.findBand(selectedBand_))
        return selectedBand_;
    for (Band* band : layout_.bands())
        if (band->isData())
            return band->name;
    const auto bands = layout_.bands();
    return bands.empty() ? QString() : bands.front()->name;
}

void Designer::syncSelectionFromScene()
{
    if (syncing_)
        return;
    const QString object = selectedObject();
    selectTreeItem(object);
    // Clearing the canvas selection clears the tree's too but leaves the property editor on its
    // last target, so clicking an empty spot does not close what is being edited.
    if (object.isEmpty())
        return;
    properties_->showTarget(PropertyEditor::Target::Object, object);
    if (ReportObject* o = layout_.findObject(object))
        status_->setText(tr("%1: left %2, top %3, width %4, height %5 mm")
                             .arg(object)
                             .arg(o->left())
                             .arg(o->top())
                             .arg(o->width())
                             .arg(o->height()));
}

void Designer::syncSelectionFromTree()
{
    if (syncing_)
        return;
    const auto items = tree_->selectedItems();
    if (items.isEmpty())
        return;
    QTreeWidgetItem* item = items.front();
    const auto target = PropertyEditor::Target(item->data(0, kTargetRole).toInt());
    const QString name = item->data(0, kNameRole).toString();
    // Keeps the canvas from answering with syncSelectionFromScene(), which would clear the tree
    // item just clicked when a band or the page is chosen.
    syncing_ = true;
    if (target == PropertyEditor::Target::Object) {
        scene_->selectObject(name);
    } else {
        // With no object selected, currentBand() falls through to the band remembered here, and
        // inserting then goes to the band picked in the tree.
        scene_->clearSelection();
        if (target == PropertyEditor::Target::Band) {
            selectedBand_ = name;
            if (BandItem* band = scene_->bandItem(name))
                view_->ensureVisible(band);
        }
    }
    properties_->showTarget(target, name);
    syncing_ = false;
}

void Designer::insertFromDataTree()
{
    const auto items = data_->selectedItems();
    if (items.isEmpty())
        return;
    const QString expression = items.front()->data(0, kExpressionRole).toString();
    if (expression.isEmpty())
        return;
    const QString band = currentBand();
    if (band.isEmpty()) {
        reportError(tr("Add a band first"));
        return;
    }
    // No position is passed, so the text is placed to the right of the band's present objects.
    insertExpression(band, expression);
}

QString Designer::fieldExpression(const QString& dataset, const QString& field)
{
    // Both parts are quoted whatever they contain, so spaces and dots in names do no harm: Orders
    // and Order No. give ["Orders"."Order No."].
    return QStringLiteral("[%1.%2]").arg(quotedName(dataset), quotedName(field));
}

QString Designer::variableExpression(const QString& variable)
{
    // Quoted only where needed: Total gives [Total], while Total Sum gives ["Total Sum"].
    return QStringLiteral("[%1]").arg(isIdentifier(variable) ? variable : quotedName(variable));
}

PreparedReport Designer::prepare()
{
    // The engine runs the working layout with the caller's datasets, variables and hooks, and
    // gets its own layout back afterwards, also when preparing fails.
    Layout original = std::move(engine_.layout());
    // The destructor runs on return as well as when setLayout() or prepare() throws, so every way
    // out puts the caller's layout back.
    struct Restore {
        Engine& engine;
        Layout& original;
        ~Restore() { engine.setLayout(std::move(original)); }
    } restore{engine_, original};
    // The engine gets a copy, because `layout_` must stay in place for the canvas items that refer
    // into it.
    engine_.setLayout(Layout::loadFromData(layout_.saveToData()));
    return engine_.prepare();
}

void Designer::preview()
{
    try {
        PreviewDialog dialog(prepare(), this);
        dialog.setWindowTitle(tr("Preview - %1").arg(layout_.name));
        dialog.exec();
    } catch (const Error& e) {
        reportError(e.message());
    }
}

bool Designer::save()
{
    const QByteArray data = layout_.saveToData();
    try {
        // A save handler takes the place of the file altogether. If it throws Error the save
        // counts as failed, and the layout stays marked as modified.
        if (saveHandler_) {
            saveHandler_(data);
        } else {
            if (fileName_.isEmpty()) {
                QFileDialog dialog(this, tr("Save Layout"), layout_.name, kLayoutFilter);
                dialog.setAcceptMode(QFileDialog::AcceptSave);
                dialog.setDefaultSuffix(QStringLiteral("zrl"));
                // Cancelling the file dialog counts as not saved, so reject() keeps the designer
                // open.
                if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                    return false;
                fileName_ = dialog.selectedFiles().front();
            }
            layout_.saveToFile(fileName_);
        }
    } catch (const Error& e) {
        reportError(e.message());
        return false;
    }
    // The caller's report holds what was saved, as a designer of its own report would leave it.
    engine_.setLayout(Layout::loadFromData(data));
    // Reached only after the data has been stored, so the asterisk in the title does not vanish on
    // a failed save.
    undo_->setClean();
    status_->setText(tr("Saved"));
    emit saved(data);
    return true;
}

void Designer::undo()
{
    undo_->undo();
}

void Designer::redo()
{
    undo_->redo();
}

void Designer::reject()
{
    // Escape and the window's close button both arrive here. Cancel, or a save that fails or is
    // cancelled, keeps the designer open; No discards the changes.
    if (isModified()) {
        const auto answer =
            QMessageBox::question(this, windowTitle(), tr("Save the changes to the layout?"),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !save()))
            return;
    }
    QDialog::reject();
}

QStringList Designer::selectedObjects() const
{
    return scene_->selectedObjects();
}

void Designer::selectObjects(const QStringList& objects)
{
    scene_->selectObjects(objects);
    syncSelectionFromScene();
}

void Designer::alignSelection(Alignment alignment)
{
    const QStringList names = selectedObjects();
    // One object would be aligned with itself, so at least two are needed.
    if (names.size() < 2)
        return;
    // The common rectangle of the selection, in coordinates within each object's band. isNull()
    // needs both width and height to be zero, so a flat line still counts as a first object.
    QRectF box;
    for (const QString& name : names)
        box = box.isNull() ? layout_.findObject(name)->geometry()
                           : box.united(layout_.findObject(name)->geometry());
    changeLayout(tr("Align %1 objects").arg(names.size()), [&](Layout& l) {
        for (const QString& name : names) {
            ReportObject* o = l.findObject(name);
            QRectF g = o->geometry();
            switch (alignment) {
            case Alignment::Left:
                g.moveLeft(box.left());
                break;
            case Alignment::HorizontalCenter:
                // Objects 20 and 30 mm wide at 10 and 40 span 10 to 70, centre 40, so their left
                // edges become 30 and 25.
                g.moveLeft(box.center().x() - g.width() / 2);
                break;
            case Alignment::Right:
                g.moveRight(box.right());
                break;
            case Alignment::Top:
                g.moveTop(box.top());
                break;
            case Alignment::VerticalCenter:
                g.moveTop(box.center().y() - g.height() / 2);
                break;
            case Alignment::Bottom:
                g.moveBottom(box.bottom());
                break;
            }
            o->setGeometry(g);
        }
    });
    // changeLayout() selects a single object again after the rebuild, so the whole selection is
    // set here, ready for another alignment.
    selectObjects(names);
}

void Designer::distributeSelection(Qt::Orientation orientation)
{
    QStringList names = selectedObjects();
    // The first and the last object keep their places, so with fewer than three there is nothing
    // to spread.
    if (names.size() < 3)
        return;
    const bool horizontal = orientation == Qt::Horizontal;
    const auto start = [&](const QString& n) {
        const QRectF g = layout_.findObject(n)->geometry();
        return horizontal ? g.left() : g.top();
    };
    const auto extent = [&](const QString& n) {
        const QRectF g = layout_.findObject(n)->geometry();
        return horizontal ? g.width() : g.height();
    };
    // Objects go by their position rather than by layout order; those that start at the same point
    // keep their layout order.
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString& a, const QString& b) { return start(a) < start(b); });
    double used = 0;
    for (const QString& n : names)
        used += extent(n);
    const double span = start(names.back()) + extent(names.back()) - start(names.front());
    // Equal gaps, not equal steps: 10 mm wide objects at 0, 12 and 50 span 60 and fill 30, so the
    // gap is 15 and they end up at 0, 25 and 50. If the objects need more than the span, the gap
    // is negative and they overlap evenly.
    const double gap = (span - used) / double(names.size() - 1);
    changeLayout(tr("Distribute %1 objects").arg(names.size()), [&](Layout& l) {
        double at = start(names.front());
        for (const QString& n : names) {
            ReportObject* o = l.findObject(n);
            QRectF g = o->geometry();
            if (horizontal)
                g.moveLeft(at);
            else
                g.moveTop(at);
            o->setGeometry(g);
            at += (horizontal ? g.width() : g.height()) + gap;
        }
    });
    selectObjects(names);
}

QByteArray Designer::copySelection()
{
    const QStringList names = selectedObjects();
    if (names.isEmpty())
        return {};
    // The objects travel as a small layout of their own: one band holding copies of them.
    Layout copy = Layout::loadFromData(layout_.saveToData());
    Layout clip;
    clip.name = QStringLiteral("Clipboard");
    // A title band serves as the container since it needs no dataset, so the small layout loads
    // again on its own; paste() looks for the objects there.
    clip.reportTitle = std::make_unique<Band>(BandKind::ReportTitle);
    clip.reportTitle->name = QStringLiteral("Clipboard");
    for (const QString& name : names) {
        // The objects are moved out of this copy, which leaves the layout being edited and its
        // canvas items untouched.
        Band* band = bandOf(copy, name);
        auto& objects = band->objects;
        const auto it = std::find_if(objects.begin(), objects.end(), [&](const auto& o) {
            return o->name().compare(name, Qt::CaseInsensitive) == 0;
        });
        clip.reportTitle->objects.push_back(std::move(*it));
        // The move leaves an empty pointer behind. It has to be erased before the next search,
        // which dereferences each entry of the band.
        objects.erase(it);
    }
    const QByteArray data = clip.saveToData();
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(kObjectsMimeType), data);
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(mime);
    return data;
}

QStringList Designer::paste(const QString& bandName, const QByteArray& data, const QPointF& offset)
{
    QByteArray text = data;
    // Data passed in takes precedence; the clipboard is read only when there is none. Content in
    // another format yields nothing, and the paste ends quietly.
    if (text.isEmpty())
        if (const QMimeData* mime = QGuiApplication::clipboard()->mimeData())
            text = mime->data(QLatin1String(kObjectsMimeType));
    if (text.isEmpty())
        return {};
    Layout clip;
    try {
        clip = Layout::loadFromData(text);
    } catch (const LayoutError&) {
        return {}; // not objects of a layout
    }
    if (!clip.reportTitle)
        return {};
    QStringList names;
    changeLayout(tr("Paste"), [&](Layout& l) {
        Band* band = l.findBand(bandName);
        if (!band)
            throw Error(tr("The layout has no band \"%1\"").arg(bandName));
        static const QRegularExpression digits(QStringLiteral("\\d+$"));
        for (auto& o : clip.reportTitle->objects) {
            // A name that is free is kept. A taken one loses its trailing digits and gets the next
            // free number: Text3 becomes Text4 if Text1 to Text3 exist. Objects pasted earlier in
            // this loop are in the band already and count as well.
            if (l.findObject(o->name()) || l.findBand(o->name()))
                o->setName(uniqueName(o->name().remove(digits)));
            // The copy lands inside the band, however tall the band it came from: it moves up
            // into it, or, as a duplicate beside its original or taller than the band, the band
            // grows to hold it.
            QRectF g = o->geometry().translated(offset);
            // An object 5 mm high that would end below a 10 mm band moves up to 5; one 12 mm high
            // moves to 0 and the band grows to 12. A duplicate keeps its offset, and the band
            // grows instead.
            if (!duplicating_ && g.bottom() > band->height)
                g.moveTop(std::max(0.0, band->height - g.height()));
            if (g.top() < 0)
                g.moveTop(0);
            band->height = std::max(band->height, g.bottom());
            o->setGeometry(g);
            names << o->name();
            band->objects.push_back(std::move(o));
        }
    });
    // The names were collected while pasting, and changeLayout() may have undone it all since; in
    // that case the caller gets an empty list.
    if (!names.isEmpty() && layout_.findObject(names.front()))
        selectObjects(names);
    else
        names.clear();
    return names;
}

QStringList Designer::duplicateSelection()
{
    const QStringList names = selectedObjects();
    if (names.isEmpty())
        return {};
    // The copies all go into the band of the first selected object, even if the selection spans
    // several bands.
    const QString band = bandOf(layout_, names.front())->name;
    // At least 2 mm, so that a copy stands visibly apart from its original on a fine grid: a grid
    // of 1 gives 2, a grid of 5 gives 5.
    const double step = std::max(scene_->gridSize(), 2.0);
    duplicating_ = true;
    // Resets the flag on every way out, or later pastes would make the band grow instead of moving
    // objects up into it.
    const auto done = qScopeGuard([this] { duplicating_ = false; });
    return paste(band, copySelection(), QPointF(step, step));
}

void Designer::setZoom(double zoom)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // Scene units are millimetres, so a zoom of 1 needs the screen's pixels per millimetre: 96 dpi
    // gives about 3.78. zoom() divides by the same value, and the view's transform is the one
    // place where the zoom is kept.
    const double pxPerMm = logicalDpiX() / 25.4;
    view_->setTransform(QTransform::fromScale(zoom * pxPerMm, zoom * pxPerMm));
    updateZoomBox();
    for (QWidget* ruler : rulers_)
        if (ruler)
            ruler->update();
}

double Designer::zoom() const
{
    return view_->transform().m11() / (logicalDpiX() / 25.4);
}

void Designer::updateZoomBox()
{
    if (!zoomBox_)
        return;
    // Adding, removing and choosing entries below would otherwise send signals as if the box had
    // changed by itself.
    const QSignalBlocker block(zoomBox_);
    const double z = zoom();
    // A zoom between the steps (the mouse wheel's) is shown as an entry of its own, in its
    // place among the steps, rather than as the grey text of an empty box.
    constexpr int kOwnEntry = Qt::UserRole + 1;
    // Runs backwards because removing an entry shifts the ones after it. Last time's own entry
    // goes first, so that at most one such entry exists.
    for (int i = zoomBox_->count() - 1; i >= 0; --i)
        if (zoomBox_->itemData(i, kOwnEntry).toBool())
            zoomBox_->removeItem(i);
    // The count stands for "no larger step found", which also is the right place at the end for a
    // zoom beyond the last step.
    int at = zoomBox_->count();
    for (int i = 0; i < zoomBox_->count(); ++i) {
        const double step = zoomBox_->itemData(i).toDouble();
        // The zoom is computed back from the view's transform and may be off by a rounding error,
        // so it is compared with a tolerance.
        if (std::abs(step - z) < 1e-3) {
            zoomBox_->setCurrentIndex(i);
            return;
        }
        if (step > z && at == zoomBox_->count())
            at = i;
    }
    // A zoom of 1.15 goes before 1.5, the first larger step, and shows as "115%" between "100%"
    // and "150%".
    zoomBox_->insertItem(at, QStringLiteral("%1%").arg(std::lround(z * 100)), z);
    zoomBox_->setItemData(at, true, kOwnEntry);
    zoomBox_->setCurrentIndex(at);
}

void Designer::setSnapToGrid(bool on)
{
    scene_->setSnapping(on);
    // Keeps the button right when code changes the setting. setChecked() does not emit triggered,
    // so this does not call itself again.
    if (snapAction_)
        snapAction_->setChecked(on);
}

bool Designer::snapToGrid() const
{
    return scene_->isSnapping();
}

void Designer::reportError(const QString& message)
{
    status_->setText(message);
    // The message box waits for an answer, so it appears only while the designer is on screen; one
    // that is hidden and driven by code gets the status text alone.
    if (isVisible())
        QMessageBox::warning(this, windowTitle(), message);
}

} // namespace report
