// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDialog>

#include "platform/report/Layout.h"
#include "platform/report/Prepared.h"
#include "platform/report/designer/LayoutEditing.h"

class QAction;
class QComboBox;
class QGraphicsView;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QUndoStack;

namespace report {

class DesignScene;
class Engine;
class PropertyEditor;

// The modal report designer over a copy of an engine's layout: bands and objects in a tree and
// on a page canvas with a millimetre grid, a property editor, the published datasets, fields
// and variables to insert, a preview, and undo for every change. Saving hands the layout to
// the caller's save handler (a file, a database column) or writes the designer's file.
class Designer : public QDialog, public LayoutEditing {
    Q_OBJECT

public:
    using SaveHandler = std::function<void(const QByteArray& layout)>;

    explicit Designer(Engine& engine, QWidget* parent = nullptr);
    ~Designer() override;

    // Saving calls the handler instead of writing a file.
    void setSaveHandler(SaveHandler handler) { saveHandler_ = std::move(handler); }
    // The file that saving writes without a handler; asked for when empty.
    void setFileName(const QString& path);
    QString fileName() const { return fileName_; }

    const Layout& layout() const override { return layout_; }
    Layout& workingLayout() override { return layout_; }
    DesignScene* scene() const { return scene_; }
    QUndoStack* undoStack() const { return undo_; }
    bool isModified() const;

    // --- edits, each one undoable ---------------------------------------------------------
    // Geometry in millimetres within the object's band.
    void setObjectGeometry(const QString& object, const QRectF& geometry);
    void moveObject(const QString& object, const QPointF& topLeft);
    // Changes the layout through a function and records it as one step; a function that
    // throws Error leaves the layout as it was.
    void changeLayout(const QString& description, const std::function<void(Layout&)>& change,
                      const QString& mergeKey = {}) override;
    // A text object showing the expression (e.g. ["Sales"."Amount"]) in the band, at a position
    // or after its last object; returns the new object's name.
    QString insertExpression(const QString& band, const QString& expression,
                             std::optional<QPointF> pos = std::nullopt);
    QString insertObject(ObjectKind kind, const QString& band, const QPointF& pos);
    void deleteObject(const QString& object);
    // A band of a kind that the layout holds once (title, headers, footers, summary), a new
    // master data band at the end of the body, a detail band of the current data band or a
    // child after the current band. Returns its name, empty when the layout refused it.
    QString addBand(BandKind kind);
    // Gathers the current master data band into a new innermost group with a header and a
    // footer; returns the group's name.
    QString addGroup(const QString& condition);
    // The group whose header or footer the band is, or null.
    static Group* groupOf(const Layout& layout, const QString& band);

    void selectObject(const QString& object) override;
    QString selectedObject() const;
    // Every selected object (several are selected with a rubber band or Ctrl+click).
    QStringList selectedObjects() const;
    void selectObjects(const QStringList& objects);

    // --- arranging, each one undoable -----------------------------------------------------
    enum class Alignment { Left, HorizontalCenter, Right, Top, VerticalCenter, Bottom };
    // Lines the selected objects up on an edge or the centre of the box around them.
    void alignSelection(Alignment alignment);
    // Spreads three or more selected objects so the gaps between them are equal; the first
    // and the last stay where they are.
    void distributeSelection(Qt::Orientation orientation);
    // The selected objects as layout text, also put on the clipboard; empty without a selection.
    QByteArray copySelection();
    // Objects copied before (the clipboard's when `data` is empty) into the band, moved by the
    // offset, under new names when theirs are taken; returns the new names.
    QStringList paste(const QString& band, const QByteArray& data = {},
                      const QPointF& offset = QPointF(0, 0));
    // A copy of the selected objects in the band of the first, a little below and to the right.
    QStringList duplicateSelection();

    // 1.0 shows the page at its real size.
    void setZoom(double zoom);
    double zoom() const;
    // Moving and sizing with the mouse snaps to the millimetre grid while this is on.
    void setSnapToGrid(bool on);
    bool snapToGrid() const;
    // The band that inserts go to: the selected object's, the selected band, or the first data
    // band.
    QString currentBand() const;

    // The pages the working layout gives with the engine's datasets and variables.
    PreparedReport prepare();

    // "[\"Sales\".\"Amount\"]": a bracketed field expression as layouts write it.
    static QString fieldExpression(const QString& dataset, const QString& field);
    static QString variableExpression(const QString& variable);

public slots:
    // Through the save handler or to the file; false when no file was chosen or saving failed.
    bool save();
    void preview();
    void undo();
    void redo();

signals:
    void saved(const QByteArray& layout);
    void layoutChanged();

protected:
    void reject() override;

private:
    friend class GeometryCommand;
    friend class LayoutCommand;

    // Set while a duplicate is pasted: it stays beside its original, the band growing.
    bool duplicating_ = false;

    void buildUi();
    void buildDataTree();
    void rebuildTree();
    // Replaces the working layout; selection names the selected object when the canvas may
    // already point at objects that are gone.
    void restore(const QByteArray& data, const std::optional<QString>& selection = std::nullopt);
    void applyGeometry(const QString& object, const QRectF& geometry);
    void objectChanged(const QString& object);
    void syncSelectionFromScene();
    void selectTreeItem(const QString& object);
    void syncSelectionFromTree();
    void showProperties();
    void insertFromDataTree();
    void reportError(const QString& message);
    void updateZoomBox();
    QString uniqueName(const QString& prefix) const;

    Engine& engine_;
    Layout layout_;
    SaveHandler saveHandler_;
    QString fileName_;
    QString selectedBand_;

    QUndoStack* undo_;
    DesignScene* scene_;
    QGraphicsView* view_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QTreeWidget* data_ = nullptr;
    PropertyEditor* properties_ = nullptr;
    QLabel* status_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QAction* snapAction_ = nullptr;
    QWidget* rulers_[2] = {nullptr, nullptr};
    bool syncing_ = false;
};

} // namespace report
