// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <map>

#include <QGraphicsRectItem>
#include <QGraphicsScene>

#include "platform/report/Layout.h"

namespace report {

class DesignScene;

// One band on the canvas: a caption strip above the band's area, in which its objects sit.
class BandItem : public QGraphicsRectItem {
public:
    static constexpr double CaptionHeight = 5.0;
    BandItem(Band& band, double width);
    Band& band() const { return band_; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    enum { Type = UserType + 1 };
    int type() const override { return Type; }

private:
    Band& band_;
};

// A layout object, moved with the mouse (with the other selected ones) and sized from its
// bottom-right corner; positions snap to the scene's grid. The model changes only through the
// designer's undo commands, which the scene asks for when the mouse is released.
class ObjectItem : public QGraphicsRectItem {
public:
    ObjectItem(ReportObject& object, BandItem& band);
    ReportObject& object() const { return object_; }
    BandItem& bandItem() const { return band_; }
    // Follows the model after a command changed it.
    void syncFromModel();
    // The geometry as the item shows it, in millimetres within its band.
    QRectF modelRect() const { return QRectF(pos(), rect().size()); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    enum { Type = UserType + 2 };
    int type() const override { return Type; }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    bool onResizeHandle(const QPointF& pos) const;
    DesignScene* designScene() const;

    ReportObject& object_;
    BandItem& band_;
    bool resizing_ = false;
};

// The page as the designer shows it: bands stacked in printing order with their objects, on
// a millimetre grid. Scene units are millimetres.
class DesignScene : public QGraphicsScene {
    Q_OBJECT

public:
    static constexpr double BandGap = 2.0;
    static constexpr const char* FieldMimeType = "application/x-zolvo-report-expression";

    explicit DesignScene(QObject* parent = nullptr);

    // Builds the items again from the layout, which must outlive them.
    void rebuild(const Layout& layout);
    const Layout* layout() const { return layout_; }

    ObjectItem* objectItem(const QString& name) const;
    BandItem* bandItem(const QString& name) const;
    BandItem* bandAt(const QPointF& scenePos) const;
    // The selected object's name, or empty.
    QString selectedObject() const;
    void selectObject(const QString& name);
    // Every selected object, in the order of the layout.
    QStringList selectedObjects() const;
    void selectObjects(const QStringList& names);

    void setGridSize(double mm) { grid_ = mm; }
    double gridSize() const { return grid_; }
    // Positions and sizes snap to the grid while snapping is on.
    void setSnapping(bool on) { snapping_ = on; }
    bool isSnapping() const { return snapping_; }
    double snap(double mm) const;

    struct GeometryEdit {
        QString object;
        QRectF before; // millimetres within the object's band
        QRectF after;
    };
    // True while the mouse moves or sizes objects.
    bool isDragging() const { return dragging_; }

signals:
    // The user moved the selected objects or sized one with the mouse.
    void geometryEdited(const std::vector<report::DesignScene::GeometryEdit>& edits);
    // An expression was dropped on a band at a position within it.
    void expressionDropped(const QString& band, const QPointF& pos, const QString& expression);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    friend class ObjectItem;

    const Layout* layout_ = nullptr;
    double grid_ = 1.0;
    bool snapping_ = true;
    std::map<QString, ObjectItem*> objects_; // by lower-case name
    std::vector<BandItem*> bands_;
    // Geometry of the selected objects when the mouse went down.
    std::vector<std::pair<ObjectItem*, QRectF>> pressed_;
    bool dragging_ = false;
};

} // namespace report
