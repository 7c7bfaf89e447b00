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

constexpr double kHandle = 1.5;   // millimetres of the resize corner
constexpr double kMinSize = 1.0;  // smallest width and height the mouse gives
constexpr double kPaintScale = 8; // device pixels per millimetre the painter works in

QString bandCaption(const Band& band)
{
    static const char* const kinds[] = {"Report Title",   "Page Header", "Column Header",
                                        "Master Data",    "Detail Data", "Group Header",
                                        "Group Footer",   "Child",       "Column Footer",
                                        "Report Summary", "Page Footer"};
    QString caption =
        QStringLiteral("%1: %2").arg(QLatin1String(kinds[int(band.kind())]), band.name);
    if (!band.dataset.isEmpty())
        caption += QStringLiteral(" (%1)").arg(band.dataset);
    return caption;
}

// What the page painter draws for an object on the canvas: texts show their expressions.
PreparedItem canvasItem(const ReportObject& object, const QSizeF& size)
{
    PreparedItem item = styledItem(object);
    item.rect = QRectF(QPointF(0, 0), size);
    if (object.kind() == ObjectKind::Text) {
        item.text = static_cast<const TextObject&>(object).text;
    } else if (object.kind() == ObjectKind::Image) {
        const auto& img = static_cast<const ImageObject&>(object);
        if (img.source == ImageSource::Embedded)
            item.image = QImage::fromData(img.data);
    }
    return item;
}

} // namespace

BandItem::BandItem(Band& band, double width)
    : m_band(band)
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
    painter->setPen(QPen(QColor(150, 160, 190), 0));
    painter->drawRect(area);
    painter->save();
    // Text in millimetres would be drawn with a huge font; scale down to a fine unit first.
    painter->scale(1 / kPaintScale, 1 / kPaintScale);
    QFont font = painter->font();
    font.setPixelSize(int(CaptionHeight * kPaintScale * 0.6));
    painter->setFont(font);
    painter->setPen(QColor(40, 50, 90));
    painter->drawText(QRectF(kPaintScale, -CaptionHeight * kPaintScale, area.width() * kPaintScale,
                             CaptionHeight * kPaintScale),
                      Qt::AlignVCenter | Qt::AlignLeft, bandCaption(m_band));
    painter->restore();
}

ObjectItem::ObjectItem(ReportObject& object, BandItem& band)
    : QGraphicsRectItem(&band)
    , m_object(object)
    , m_band(band)
{
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    syncFromModel();
}

void ObjectItem::syncFromModel()
{
    prepareGeometryChange();
    // Lines may have no width or height; they still need a box to be picked with the mouse.
    setRect(0, 0, m_object.width(), m_object.height());
    setPos(m_object.left(), m_object.top());
    update();
}

DesignScene* ObjectItem::designScene() const
{
    return static_cast<DesignScene*>(scene());
}

QVariant ObjectItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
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
    m_resizing = event->button() == Qt::LeftButton && onResizeHandle(event->pos());
    if (m_resizing) {
        event->accept();
        return;
    }
    QGraphicsRectItem::mousePressEvent(event);
}

void ObjectItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_resizing) {
        const DesignScene* s = designScene();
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
    if (!m_resizing)
        QGraphicsRectItem::mouseReleaseEvent(event);
    m_resizing = false;
}

void ObjectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF r = rect();
    painter->save();
    painter->scale(1 / kPaintScale, 1 / kPaintScale);
    PreparedPage page;
    page.size = r.size();
    page.items.push_back(canvasItem(m_object, r.size()));
    PagePainter().paint(*painter, page, kPaintScale);
    if (m_object.kind() == ObjectKind::Chart ||
        (m_object.kind() == ObjectKind::Image && page.items[0].image.isNull())) {
        painter->setPen(QColor(110, 110, 110));
        painter->drawText(QRectF(0, 0, r.width() * kPaintScale, r.height() * kPaintScale),
                          Qt::AlignCenter,
                          m_object.kind() == ObjectKind::Chart ? QStringLiteral("Chart")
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
    if (!m_object.isVisible() || !m_object.visibleIf().isEmpty())
        painter->fillRect(r, QBrush(QColor(120, 120, 120, 60), Qt::BDiagPattern));
}

DesignScene::DesignScene(QObject* parent)
    : QGraphicsScene(parent)
{}

void DesignScene::rebuild(const Layout& layout)
{
    clear();
    m_objects.clear();
    m_bands.clear();
    m_layout = &layout;
    const QSizeF page = layout.page.size();
    const double width = page.width() - layout.page.marginLeft - layout.page.marginRight;
    double y = BandItem::CaptionHeight;
    for (Band* band : layout.bands()) {
        auto* bandItem = new BandItem(*band, width);
        bandItem->setPos(0, y);
        addItem(bandItem);
        m_bands.push_back(bandItem);
        for (const auto& object : band->objects) {
            auto* item = new ObjectItem(*object, *bandItem);
            m_objects[object->name().toLower()] = item;
        }
        y += band->height + BandGap + BandItem::CaptionHeight;
    }
    setSceneRect(QRectF(-5, -5, width + 10, std::max(y, 50.0) + 5));
}

ObjectItem* DesignScene::objectItem(const QString& name) const
{
    const auto it = m_objects.find(name.toLower());
    return it == m_objects.end() ? nullptr : it->second;
}

BandItem* DesignScene::bandItem(const QString& name) const
{
    for (BandItem* b : m_bands)
        if (b->band().name.compare(name, Qt::CaseInsensitive) == 0)
            return b;
    return nullptr;
}

BandItem* DesignScene::bandAt(const QPointF& scenePos) const
{
    for (BandItem* b : m_bands)
        if (b->sceneBoundingRect().adjusted(0, -BandItem::CaptionHeight, 0, 0).contains(scenePos))
            return b;
    return nullptr;
}

QString DesignScene::selectedObject() const
{
    for (QGraphicsItem* item : selectedItems())
        if (item->type() == ObjectItem::Type)
            return static_cast<ObjectItem*>(item)->object().name();
    return {};
}

QStringList DesignScene::selectedObjects() const
{
    QStringList out;
    if (!m_layout)
        return out;
    for (const Band* band : m_layout->bands())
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
    return m_snapping && m_grid > 0 ? std::round(mm / m_grid) * m_grid : mm;
}

void DesignScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mousePressEvent(event);
    m_pressed.clear();
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    for (QGraphicsItem* item : selectedItems())
        if (item->type() == ObjectItem::Type) {
            auto* object = static_cast<ObjectItem*>(item);
            m_pressed.emplace_back(object, object->modelRect());
        }
}

void DesignScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    std::vector<GeometryEdit> edits;
    for (const auto& [item, before] : m_pressed)
        if (item->modelRect() != before)
            edits.push_back({item->object().name(), before, item->modelRect()});
    m_pressed.clear();
    if (!edits.empty())
        emit geometryEdited(edits);
}

void DesignScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, QColor(236, 236, 236));
    const double scale = painter->worldTransform().m11(); // device pixels per millimetre
    for (BandItem* b : m_bands) {
        const QRectF area = b->sceneBoundingRect().intersected(rect);
        if (area.isEmpty())
            continue;
        painter->fillRect(area, Qt::white);
        // Millimetre lines only where they are far enough apart to see; centimetres always.
        for (double step : {1.0, 5.0, 10.0}) {
            if (step * scale < 4)
                continue;
            const QColor c = step == 10.0  ? QColor(205, 210, 225)
                             : step == 5.0 ? QColor(222, 226, 236)
                                           : QColor(240, 242, 247);
            painter->setPen(QPen(c, 0));
            const QRectF band = b->sceneBoundingRect();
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
    emit expressionDropped(band->band().name,
                           QPointF(std::max(0.0, snap(pos.x())), std::max(0.0, snap(pos.y()))),
                           expression);
    event->acceptProposedAction();
}

} // namespace report
