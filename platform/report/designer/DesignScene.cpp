// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/designer/DesignScene.h"

#include <algorithm>
#include <cmath>

#include <QCursor>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include "platform/report/Painter.h"

namespace report {

namespace {

// Shows a layout as a column of band items with object items as their children, and turns mouse
// gestures into requests to change the model instead of changing it. rebuild() creates the items.
// A left press then stores the rectangles of the selected objects, the items move or resize only
// themselves, and the release compares and emits what differs as geometryEdited. The items hold
// references into the layout, so they must be cleared or rebuilt when its bands or objects are
// replaced. A field dropped from the data tree likewise ends in a signal, with the band's name and
// a position within it.
constexpr double kHandle = 1.5;   // millimetres of the resize corner
constexpr double kMinSize = 1.0;  // smallest width and height the mouse gives
constexpr double kPaintScale = 8; // device pixels per millimetre the painter works in

QString bandCaption(const Band& band)
{
    // Indexed by the numeric value of the band kind, so the order here must follow the
    // enumeration, and a new kind needs an entry.
    static const char* const kinds[] = {"Report Title",   "Page Header", "Column Header",
                                        "Master Data",    "Detail Data", "Group Header",
                                        "Group Footer",   "Child",       "Column Footer",
                                        "Report Summary", "Page Footer"};
    QString caption =
        QStringLiteral("%1: %2").arg(QLatin1String(kinds[int(band.kind())]), band.name);
    // With a dataset the caption reads like "Master Data: MasterData1 (Orders)"; without one the
    // part in parentheses is left out.
    if (!band.dataset.isEmpty())
        caption += QStringLiteral(" (%1)").arg(band.dataset);
    return caption;
}

// What the page painter draws for an object on the canvas: texts show their expressions.
PreparedItem canvasItem(const ReportObject& object, const QSizeF& size)
{
    PreparedItem item = styledItem(object);
    // The rectangle starts at the origin, not at the object's place in the band, because
    // ObjectItem::paint() already draws in the item's own coordinates.
    item.rect = QRectF(QPointF(0, 0), size);
    if (object.kind() == ObjectKind::Text) {
        item.text = static_cast<const TextObject&>(object).text;
    } else if (object.kind() == ObjectKind::Image) {
        const auto& img = static_cast<const ImageObject&>(object);
        // Only an embedded picture carries its bytes here. If they do not decode, the image is
        // null, and ObjectItem::paint() writes a placeholder word instead.
        if (img.source == ImageSource::Embedded)
            item.image = QImage::fromData(img.data);
    }
    return item;
}

} // namespace

BandItem::BandItem(Band& band, double width)
    : band_(band)
{
    setRect(0, 0, width, band.height);
    setFlag(ItemHasNoContents, false);
    setZValue(-1);
}

void BandItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF area = rect();
    painter->fillRect(QRectF(0, -CaptionHeight, area.width(), CaptionHeight),
                      QColor(225, 232, 245));
    // A pen of width 0 is cosmetic: it stays one pixel wide at any zoom, where a width of 1 would
    // mean a whole millimetre.
    painter->setPen(QPen(QColor(150, 160, 190), 0));
    painter->drawRect(area);
    painter->save();
    // Text in millimetres would be drawn with a huge font; scale down to a fine unit first.
    painter->scale(1 / kPaintScale, 1 / kPaintScale);
    QFont font = painter->font();
    // 5 mm of caption times 8 units times 0.6 gives a 24 unit font, which the scale of 1/8 turns
    // into letters of about 3 mm.
    font.setPixelSize(int(CaptionHeight * kPaintScale * 0.6));
    painter->setFont(font);
    painter->setPen(QColor(40, 50, 90));
    painter->drawText(QRectF(kPaintScale, -CaptionHeight * kPaintScale, area.width() * kPaintScale,
                             CaptionHeight * kPaintScale),
                      Qt::AlignVCenter | Qt::AlignLeft, bandCaption(band_));
    painter->restore();
}

ObjectItem::ObjectItem(ReportObject& object, BandItem& band)
    : QGraphicsRectItem(&band)
    , object_(object)
    , band_(band)
{
    // Without ItemSendsGeometryChanges Qt would not announce a new position to itemChange(), and
    // dragged objects would no longer snap.
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    syncFromModel();
}

void ObjectItem::syncFromModel()
{
    prepareGeometryChange();
    // Lines may have no width or height; they still need a box to be picked with the mouse.
    setRect(0, 0, object_.width(), object_.height());
    setPos(object_.left(), object_.top());
    update();
}

DesignScene* ObjectItem::designScene() const
{
    // rebuild() adds the band to a DesignScene before it creates the band's objects, so the cast
    // holds. The result is null for an item outside a scene, which is why itemChange() tests
    // scene() first.
    return static_cast<DesignScene*>(scene());
}

QVariant ObjectItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Qt asks before it moves the item, and the returned point replaces the proposed one: on a 1
    // mm grid x = 12.4 becomes 12, and -0.7 becomes 0. Positions set by syncFromModel() outside a
    // drag pass unchanged, so exact values from the model survive. Several dragged objects snap
    // one by one, so distances between them that are off the grid can change.
    if (change == ItemPositionChange && scene() && designScene()->isDragging()) {
        QPointF p = value.toPointF();
        p.setX(std::max(0.0, designScene()->snap(p.x())));
        p.setY(std::max(0.0, designScene()->snap(p.y())));
        return p;
    }
    return QGraphicsRectItem::itemChange(change, value);
}

bool ObjectItem::onResizeHandle(const QPointF& pos) const
{
    // The handle reaches 1.5 mm to either side of the corner: for an object of 30 by 5 mm, x from
    // 28.5 to 31.5 and y from 3.5 to 6.5.
    const QRectF r = rect();
    return isSelected() && std::abs(pos.x() - r.right()) <= kHandle &&
           std::abs(pos.y() - r.bottom()) <= kHandle;
}

void ObjectItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    setCursor(onResizeHandle(event->pos()) ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
    QGraphicsRectItem::hoverMoveEvent(event);
}

void ObjectItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    resizing_ = event->button() == Qt::LeftButton && onResizeHandle(event->pos());
    // The base class does not see this press, or it would begin to move the object as well.
    // Accepting the event keeps the mouse with this item for the moves and the release that
    // follow.
    if (resizing_) {
        event->accept();
        return;
    }
    QGraphicsRectItem::mousePressEvent(event);
}

void ObjectItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (resizing_) {
        const DesignScene* s = designScene();
        // The item's origin is its top-left corner, so the pointer's position is the new size:
        // 12.4 snaps to 12 on a 1 mm grid, and 0.3 snaps to 0 and is raised to 1. The model still
        // has the old size until the scene reports the edit on release.
        const double w = std::max(kMinSize, s->snap(event->pos().x()));
        const double h = std::max(kMinSize, s->snap(event->pos().y()));
        prepareGeometryChange();
        setRect(0, 0, w, h);
        return;
    }
    QGraphicsRectItem::mouseMoveEvent(event);
}

void ObjectItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!resizing_)
        QGraphicsRectItem::mouseReleaseEvent(event);
    resizing_ = false;
}

void ObjectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF r = rect();
    painter->save();
    // The page painter is told to work at 8 pixels per millimetre, so the canvas is shrunk by the
    // same factor and the result comes out in millimetres again.
    painter->scale(1 / kPaintScale, 1 / kPaintScale);
    PreparedPage page;
    page.size = r.size();
    page.items.push_back(canvasItem(object_, r.size()));
    PagePainter().paint(*painter, page, kPaintScale);
    if (object_.kind() == ObjectKind::Chart ||
        (object_.kind() == ObjectKind::Image && page.items[0].image.isNull())) {
        painter->setPen(QColor(110, 110, 110));
        painter->drawText(QRectF(0, 0, r.width() * kPaintScale, r.height() * kPaintScale),
                          Qt::AlignCenter,
                          object_.kind() == ObjectKind::Chart ? QStringLiteral("Chart")
                                                              : QStringLiteral("Picture"));
    }
    painter->restore();

    QPen outline(isSelected() ? QColor(30, 90, 220) : QColor(160, 160, 160), 0,
                 isSelected() ? Qt::SolidLine : Qt::DotLine);
    painter->setPen(outline);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r);
    if (isSelected())
        painter->fillRect(
            QRectF(r.right() - kHandle / 2, r.bottom() - kHandle / 2, kHandle, kHandle),
            QColor(30, 90, 220));
    // Hatching marks an object that is switched off or whose visibility depends on a condition; it
    // stays on the canvas so that it can still be edited.
    if (!object_.isVisible() || !object_.visibleIf().isEmpty())
        painter->fillRect(r, QBrush(QColor(120, 120, 120, 60), Qt::BDiagPattern));
}

DesignScene::DesignScene(QObject* parent)
    : QGraphicsScene(parent)
{}

void DesignScene::rebuild(const Layout& layout)
{
    // clear() deletes the items, so the name map and the band list, which hold plain pointers to
    // them, have to be emptied with it.
    clear();
    objects_.clear();
    bands_.clear();
    layout_ = &layout;
    const QSizeF page = layout.page.size();
    const double width = page.width() - layout.page.marginLeft - layout.page.marginRight;
    double y = BandItem::CaptionHeight;
    for (Band* band : layout.bands()) {
        auto* bandItem = new BandItem(*band, width);
        bandItem->setPos(0, y);
        addItem(bandItem);
        bands_.push_back(bandItem);
        for (const auto& object : band->objects) {
            auto* item = new ObjectItem(*object, *bandItem);
            objects_[object->name().toLower()] = item;
        }
        // The next band leaves room for the gap and its own caption: a 10 mm band at y = 5 puts
        // the next one at 5 + 10 + 2 + 5 = 22.
        y += band->height + BandGap + BandItem::CaptionHeight;
    }
    setSceneRect(QRectF(-5, -5, width + 10, std::max(y, 50.0) + 5));
}

ObjectItem* DesignScene::objectItem(const QString& name) const
{
    const auto it = objects_.find(name.toLower());
    return it == objects_.end() ? nullptr : it->second;
}

BandItem* DesignScene::bandItem(const QString& name) const
{
    for (BandItem* b : bands_)
        if (b->band().name.compare(name, Qt::CaseInsensitive) == 0)
            return b;
    return nullptr;
}

BandItem* DesignScene::bandAt(const QPointF& scenePos) const
{
    // The caption lies above the band's rectangle, so the area is extended upwards by its height;
    // a field dropped on the caption then counts for that band.
    for (BandItem* b : bands_)
        if (b->sceneBoundingRect().adjusted(0, -BandItem::CaptionHeight, 0, 0).contains(scenePos))
            return b;
    return nullptr;
}

QString DesignScene::selectedObject() const
{
    // Qt returns the selected items in no particular order, so with several objects selected any
    // of their names may come back. Use selectedObjects() where the order matters.
    for (QGraphicsItem* item : selectedItems())
        if (item->type() == ObjectItem::Type)
            return static_cast<ObjectItem*>(item)->object().name();
    return {};
}

QStringList DesignScene::selectedObjects() const
{
    QStringList out;
    if (!layout_)
        return out;
    for (const Band* band : layout_->bands())
        for (const auto& o : band->objects)
            if (ObjectItem* item = objectItem(o->name()); item && item->isSelected())
                out << o->name();
    return out;
}

void DesignScene::selectObjects(const QStringList& names)
{
    clearSelection();
    for (const QString& name : names)
        if (ObjectItem* item = objectItem(name))
            item->setSelected(true);
}

void DesignScene::selectObject(const QString& name)
{
    ObjectItem* item = objectItem(name);
    // An object that is already the sole selection is left alone, which avoids needless
    // selectionChanged signals and scrolling the view.
    if (item && item->isSelected() && selectedItems().size() == 1)
        return;
    clearSelection();
    if (item) {
        item->setSelected(true);
        for (QGraphicsView* view : views())
            view->ensureVisible(item);
    }
}

double DesignScene::snap(double mm) const
{
    // A grid of zero or less turns snapping off and so keeps the division valid. With a grid of
    // 2.5, 6.1 mm is 2.44 steps, rounds to 2 and gives 5.
    return snapping_ && grid_ > 0 ? std::round(mm / grid_) * grid_ : mm;
}

void DesignScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The base class runs first because the click may change the selection, and the rectangles
    // stored below must belong to the objects that will really move.
    QGraphicsScene::mousePressEvent(event);
    pressed_.clear();
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    for (QGraphicsItem* item : selectedItems())
        if (item->type() == ObjectItem::Type) {
            auto* object = static_cast<ObjectItem*>(item);
            pressed_.emplace_back(object, object->modelRect());
        }
}

void DesignScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Ends the drag before the signal goes out: the receiver writes the geometry back through
    // syncFromModel(), whose setPos() would otherwise be snapped a second time.
    dragging_ = false;
    std::vector<GeometryEdit> edits;
    // A click without movement leaves the rectangles equal and reports nothing. The edits carry
    // names, not item pointers, so they stay valid if a receiver rebuilds the scene.
    for (const auto& [item, before] : pressed_)
        if (item->modelRect() != before)
            edits.push_back({item->object().name(), before, item->modelRect()});
    pressed_.clear();
    if (!edits.empty())
        emit geometryEdited(edits);
}

void DesignScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, QColor(236, 236, 236));
    const double scale = painter->worldTransform().m11(); // device pixels per millimetre
    for (BandItem* b : bands_) {
        const QRectF area = b->sceneBoundingRect().intersected(rect);
        if (area.isEmpty())
            continue;
        painter->fillRect(area, Qt::white);
        // Millimetre lines only where they are far enough apart to see; centimetres always.
        for (double step : {1.0, 5.0, 10.0}) {
            // Lines less than 4 pixels apart are skipped: at 3.78 pixels per millimetre the 1 mm
            // lines vanish while the 5 mm ones, 18.9 pixels apart, remain.
            if (step * scale < 4)
                continue;
            const QColor c = step == 10.0  ? QColor(205, 210, 225)
                             : step == 5.0 ? QColor(222, 226, 236)
                                           : QColor(240, 242, 247);
            painter->setPen(QPen(c, 0));
            const QRectF band = b->sceneBoundingRect();
            // Starts at the first multiple of the step from the band's edge inside the exposed
            // area, so that partial repaints join up: 12.3 mm from the edge with a step of 5
            // begins at 15.
            for (double x = band.left() + std::ceil((area.left() - band.left()) / step) * step;
                 x <= area.right(); x += step)
                painter->drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
            for (double y = band.top() + std::ceil((area.top() - band.top()) / step) * step;
                 y <= area.bottom(); y += step)
                painter->drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        }
    }
}

void DesignScene::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    event->setAccepted(event->mimeData()->hasFormat(QLatin1String(FieldMimeType)));
}

void DesignScene::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    event->setAccepted(event->mimeData()->hasFormat(QLatin1String(FieldMimeType)) &&
                       bandAt(event->scenePos()) != nullptr);
}

void DesignScene::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    BandItem* band = bandAt(event->scenePos());
    if (!band || !event->mimeData()->hasFormat(QLatin1String(FieldMimeType))) {
        event->ignore();
        return;
    }
    const QPointF pos = band->mapFromScene(event->scenePos());
    const QString expression =
        QString::fromUtf8(event->mimeData()->data(QLatin1String(FieldMimeType)));
    // A drop on the caption has a negative y within the band and is clamped to 0, the band's top
    // edge.
    emit expressionDropped(band->band().name,
                           QPointF(std::max(0.0, snap(pos.x())), std::max(0.0, snap(pos.y()))),
                           expression);
    event->acceptProposedAction();
}

} // namespace report
