// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The designer over the sales fixture: what it lists, moves by command and by mouse, edits that
// undo back to the layout they started from, and saves that reach the caller's handler or a
// file and render with the change.
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsView>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>

#include "Fixtures.h"
#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/designer/DesignScene.h"
#include "platform/report/designer/Designer.h"
#include "platform/report/designer/PropertyEditor.h"

using namespace report;

namespace {

// Drives a Designer over a sample sales report and checks its effect on the layout, the scene, the
// undo stack and the caller's engine. Sales bundles that engine with its data; the test of a blank
// layout does without it. Edits go to a working layout, which the designer's own prepare runs, and
// reach the engine's layout on saving. Tests that send mouse events show the window first and wait
// until it is exposed, because they map scene points to view pixels.
struct Sales {
    std::unique_ptr<MemoryDataSource> sales = fixtures::makeSales();
    std::unique_ptr<MemoryDataSource> reportData = fixtures::makeReportData();
    // Declared last, so that it is destroyed before the two sources it was given by reference.
    Engine engine;

    Sales()
    {
        engine.loadFromData(fixtures::kSalesLayout);
        engine.addDataSource(*sales);
        engine.addDataSource(*reportData);
        // The name ends in a percent sign, so an expression cannot use it as a bare word;
        // variableExpression has to write it in a form the engine accepts. The quoted value comes
        // out in print as the plain text Disc %.
        engine.variables().set(QStringLiteral("Labels-Body"), QStringLiteral("lbDiscount%"),
                               Variables::quoted(QStringLiteral("Disc %")));
    }
};

// Lists the first column of the direct children, in tree order. Grandchildren are left out, so a
// band's objects do not show up among the bands.
QStringList childTexts(const QTreeWidgetItem* item)
{
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

// Returns the first direct child whose first column matches exactly, or null. childTexts does not
// accept null, so the name must exist where the two calls are chained.
const QTreeWidgetItem* childNamed(const QTreeWidgetItem* item, const QString& text)
{
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == text)
            return item->child(i);
    return nullptr;
}

// The editor widget of a property, found by its label.
template <typename W> W* propertyField(Designer& designer, const QString& label)
{
    // The search starts from the designer on each call. Tests look a field up again after an undo
    // or a refused edit instead of relying on a pointer they got before it.
    auto* editor = designer.findChild<PropertyEditor*>();
    for (QFormLayout* form : editor->widget()->findChildren<QFormLayout*>())
        for (int row = 0; row < form->rowCount(); ++row) {
            // A form row may lack a label or a field, for instance when one widget spans both
            // columns, and itemAt then returns null. That is why both are tested before use.
            auto* l = form->itemAt(row, QFormLayout::LabelRole);
            auto* f = form->itemAt(row, QFormLayout::FieldRole);
            // The label must match in full. Once it does, the cast to W decides the result: an
            // editor of another type gives null, and no later row is tried.
            if (l && f && qobject_cast<QLabel*>(l->widget()) &&
                static_cast<QLabel*>(l->widget())->text() == label)
                return qobject_cast<W*>(f->widget());
        }
    return nullptr;
}

QDoubleSpinBox* propertySpinBox(Designer& designer, const QString& label)
{
    return propertyField<QDoubleSpinBox>(designer, label);
}

} // namespace

class TestReportDesigner : public QObject {
    Q_OBJECT

private slots:
    void listsTheLayoutAndTheData()
    {
        Sales s;
        Designer designer(s.engine);
        const auto* layoutTree = designer.findChild<QTreeWidget*>(QStringLiteral("layoutTree"));
        const auto* dataTree = designer.findChild<QTreeWidget*>(QStringLiteral("dataTree"));
        const QTreeWidgetItem* page = layoutTree->topLevelItem(0);
        // Bands are listed flat under the page in printing order. The group's header and footer
        // stand beside the data band and not under a node for the group.
        QCOMPARE(childTexts(page), (QStringList{"PageHeader", "CustomerHeader", "SalesRow",
                                                "CustomerFooter", "Summary", "PageFooter"}));
        QCOMPARE(childTexts(childNamed(page, "SalesRow")), (QStringList{"txtDocNo", "txtAmount"}));
        QVERIFY(designer.scene()->objectItem(QStringLiteral("txtPageSum")));

        const QTreeWidgetItem* datasets = dataTree->topLevelItem(0);
        QCOMPARE(childTexts(datasets), (QStringList{"Sales", "ReportData"}));
        // The tree shows display names, so the field DocNo appears under its alias Doc No.
        QCOMPARE(childTexts(childNamed(datasets, "Sales")),
                 (QStringList{"Customer", "Doc No", "Amount"}));
        const QTreeWidgetItem* variables = dataTree->topLevelItem(1);
        QCOMPARE(childTexts(childNamed(variables, "Labels-Body")), QStringList{"lbDiscount%"});
    }

    void expressionsOfInsertedFields_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("printed");
        // The expressions are inserted into the data band and read from the first page, so the
        // field prints the first record's number and Page prints 1.
        QTest::newRow("field with a blank")
            << Designer::fieldExpression("Sales", "Doc No") << "INV-001";
        QTest::newRow("variable with a sign")
            << Designer::variableExpression("lbDiscount%") << "Disc %";
        QTest::newRow("plain variable") << Designer::variableExpression("Page") << "1";
    }
    void expressionsOfInsertedFields()
    {
        QFETCH(QString, expression);
        QFETCH(QString, printed);
        Sales s;
        Designer designer(s.engine);
        const QString name = designer.insertExpression(QStringLiteral("SalesRow"), expression);
        // The new object becomes the selection, under the name that the call returns.
        QCOMPARE(designer.selectedObject(), name);
        // After the band's last object, which ends at 90 mm.
        QCOMPARE(designer.layout().findObject(name)->left(), 90.0);
        // The printable width is 100 - 5 - 5 = 90 mm, so the new object begins right at its edge,
        // and its text must still reach the prepared page.
        QCOMPARE(designer.prepare().pages.front().find(name)->text, printed);
    }

    void moveSavesAndUndoes()
    {
        Sales s;
        Designer designer(s.engine);
        QByteArray saved;
        designer.setSaveHandler([&](const QByteArray& layout) { saved = layout; });

        // The point is the new top left corner within the band, not a distance to move by. On the
        // prepared page the 5 mm margin is added, so a left of 40 prints at 45.
        designer.moveObject(QStringLiteral("txtAmount"), QPointF(40, 1));
        QCOMPARE(designer.scene()->objectItem(QStringLiteral("txtAmount"))->pos(), QPointF(40, 1));
        QVERIFY(designer.isModified());
        // The preview runs the working layout; the caller's report is left alone until saved.
        QCOMPARE(designer.prepare().pages.front().find(QStringLiteral("txtAmount"))->rect.left(),
                 45.0);
        QCOMPARE(s.engine.layout().findObject(QStringLiteral("txtAmount"))->left(), 60.0);

        QVERIFY(designer.save());
        QVERIFY(!designer.isModified());
        // A fresh engine loads the saved bytes, so the check covers what the handler received and
        // not what the designer holds in memory.
        Engine check;
        check.loadFromData(saved);
        check.addDataSource(*s.sales);
        check.addDataSource(*s.reportData);
        const PreparedPage first = check.prepare().pages.front();
        // txtDocNo stands at the band's origin, so measuring from it cancels out the margins and
        // the bands printed above the row.
        QCOMPARE(first.find(QStringLiteral("txtAmount"))->rect.topLeft(),
                 first.find(QStringLiteral("txtDocNo"))->rect.topLeft() + QPointF(40, 1));
        QCOMPARE(s.engine.layout().findObject(QStringLiteral("txtAmount"))->left(), 40.0);

        // Saving marks the current step as unmodified. Undoing past it makes the designer modified
        // again although nothing new was edited, and redoing returns to the saved state.
        designer.undo();
        QCOMPARE(designer.layout().findObject(QStringLiteral("txtAmount"))->geometry(),
                 QRectF(60, 0, 30, 5));
        QCOMPARE(designer.scene()->objectItem(QStringLiteral("txtAmount"))->pos(), QPointF(60, 0));
        QVERIFY(designer.isModified());
        designer.redo();
        QCOMPARE(designer.layout().findObject(QStringLiteral("txtAmount"))->left(), 40.0);
        QVERIFY(!designer.isModified());
    }

    void mouseDragMovesOnTheGrid()
    {
        Sales s;
        Designer designer(s.engine);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        auto* view = designer.findChild<QGraphicsView*>();
        ObjectItem* item = designer.scene()->objectItem(QStringLiteral("txtDocNo"));
        // The object has to be scrolled into the viewport first, because the mouse events below go
        // to viewport pixels. Scrolling after the points are mapped would make them stale.
        view->ensureVisible(item);
        // The grip is 10 mm along and halfway down the 30 by 5 mm object, well away from the
        // bottom right corner, where a drag would size the object instead.
        const QPoint start = view->mapFromScene(item->mapToScene(QPointF(10, 2.5)));
        const QPoint end = view->mapFromScene(item->mapToScene(QPointF(22.3, 3.4)));
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
        // A stop halfway gives the drag two move events. The count checked below shows that a drag
        // is one undo step, however many moves it is made of.
        QTest::mouseMove(view->viewport(), (start + end) / 2);
        QTest::mouseMove(view->viewport(), end);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, end);
        QCOMPARE(designer.undoStack()->count(), 1);
        // 12.3 mm across and 0.9 mm down, snapped to whole millimetres.
        QCOMPARE(designer.layout().findObject(QStringLiteral("txtDocNo"))->geometry(),
                 QRectF(12, 1, 30, 5));
        designer.undo();
        QCOMPARE(designer.layout().findObject(QStringLiteral("txtDocNo"))->geometry(),
                 QRectF(0, 0, 30, 5));
    }

    void selectedObjectsMoveAndUndoTogether()
    {
        Sales s;
        Designer designer(s.engine);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        auto* view = designer.findChild<QGraphicsView*>();
        ObjectItem* docNo = designer.scene()->objectItem(QStringLiteral("txtDocNo"));
        ObjectItem* amount = designer.scene()->objectItem(QStringLiteral("txtAmount"));
        view->ensureVisible(docNo);
        // Both items are selected before the press, and the press lands on one of them. It must
        // keep the selection, or the other object would stay behind.
        docNo->setSelected(true);
        amount->setSelected(true);
        const QPoint start = view->mapFromScene(docNo->mapToScene(QPointF(10, 2.5)));
        // The drag covers 5 mm across and 2 mm down, so both objects shift by that and stay 60 mm
        // apart. Their lower edges end at 7 mm in a 5 mm band: a drag is not held inside the band.
        const QPoint end = view->mapFromScene(docNo->mapToScene(QPointF(15, 4.5)));
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(view->viewport(), end);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, end);
        QCOMPARE(designer.layout().findObject(QStringLiteral("txtDocNo"))->geometry(),
                 QRectF(5, 2, 30, 5));
        QCOMPARE(designer.layout().findObject(QStringLiteral("txtAmount"))->geometry(),
                 QRectF(65, 2, 30, 5));
        QCOMPARE(designer.undoStack()->count(), 1);
        designer.undo();
        QCOMPARE(designer.layout().findObject(QStringLiteral("txtDocNo"))->geometry(),
                 QRectF(0, 0, 30, 5));
        QCOMPARE(designer.layout().findObject(QStringLiteral("txtAmount"))->geometry(),
                 QRectF(60, 0, 30, 5));
    }

    void alignAndDistribute_data()
    {
        QTest::addColumn<int>("command"); // an Alignment, or -1/-2 to distribute
        QTest::addColumn<QList<QRectF>>("after");
        using A = Designer::Alignment;
        // Three objects of one band: (0,0 30x5), (60,0 30x5) and (20,10 10x4).
        QTest::newRow("left") << int(A::Left)
                              << QList<QRectF>{{0, 0, 30, 5}, {0, 0, 30, 5}, {0, 10, 10, 4}};
        // The objects together span 0 to 90 mm, so their right edges go to 90 and the 10 mm wide
        // one starts at 80.
        QTest::newRow("right") << int(A::Right)
                               << QList<QRectF>{{60, 0, 30, 5}, {60, 0, 30, 5}, {80, 10, 10, 4}};
        // The middle of the span is 45. An object 30 mm wide then starts at 45 - 15 = 30, and one
        // 10 mm wide at 45 - 5 = 40.
        QTest::newRow("centre") << int(A::HorizontalCenter)
                                << QList<QRectF>{{30, 0, 30, 5}, {30, 0, 30, 5}, {40, 10, 10, 4}};
        // The lowest edge is the third object's, 10 + 4 = 14, so the 5 mm high ones move to a top
        // of 9.
        QTest::newRow("bottom") << int(A::Bottom)
                                << QList<QRectF>{{0, 9, 30, 5}, {60, 9, 30, 5}, {20, 10, 10, 4}};
        // Distributing evens out the gaps and keeps the outer objects in place. Across, 90 mm less
        // widths of 70 leaves two gaps of 10, so the third object starts at 30 + 10 = 40. Down, 14
        // mm less heights of 14 leaves no gap, so the second object starts where the first ends,
        // at 5.
        QTest::newRow("distribute across")
            << -1 << QList<QRectF>{{0, 0, 30, 5}, {60, 0, 30, 5}, {40, 10, 10, 4}};
        QTest::newRow("distribute down")
            << -2 << QList<QRectF>{{0, 0, 30, 5}, {60, 5, 30, 5}, {20, 10, 10, 4}};
    }
    void alignAndDistribute()
    {
        QFETCH(int, command);
        QFETCH(QList<QRectF>, after);
        Sales s;
        Designer designer(s.engine);
        const QString row = designer.layout().findBand(QStringLiteral("SalesRow"))->name;
        const QString third = designer.insertObject(ObjectKind::Rectangle, row, QPointF(20, 10));
        designer.setObjectGeometry(third, QRectF(20, 10, 10, 4));
        const QStringList names{QStringLiteral("txtDocNo"), QStringLiteral("txtAmount"), third};
        designer.selectObjects(names);
        QCOMPARE(designer.selectedObjects().size(), 3);
        // Inserting and sizing the third object already made undo steps, so the test counts from
        // here. The command itself must add exactly one, whichever objects it moves.
        const int steps = designer.undoStack()->count();
        if (command == -1)
            designer.distributeSelection(Qt::Horizontal);
        else if (command == -2)
            designer.distributeSelection(Qt::Vertical);
        else
            designer.alignSelection(Designer::Alignment(command));
        QList<QRectF> geometries;
        for (const QString& n : names)
            geometries << designer.layout().findObject(n)->geometry();
        // The geometries were gathered in the order of names, which is the order of the rectangles
        // in the data rows.
        QCOMPARE(geometries, after);
        QCOMPARE(designer.undoStack()->count(), steps + 1);
        QCOMPARE(designer.selectedObjects(), names);
        designer.undo();
        QCOMPARE(designer.layout().findObject(third)->geometry(), QRectF(20, 10, 10, 4));
    }

    void copyPasteAndDuplicate()
    {
        Sales s;
        Designer designer(s.engine);
        // The copy takes both objects, and the offset is added to each place: txtDocNo goes from
        // (0, 0) to (1, 1). Its lower edge then lies at 6 mm, which the 6 mm page header just
        // holds.
        designer.selectObjects({QStringLiteral("txtDocNo"), QStringLiteral("txtAmount")});
        const QByteArray copied = designer.copySelection();
        QVERIFY(!copied.isEmpty());
        const QStringList pasted =
            designer.paste(QStringLiteral("PageHeader"), {}, QPointF(1, 1)); // the clipboard's
        QCOMPARE(pasted.size(), 2);
        // Pasted objects get names of their own, because objects are found by name and txtDocNo is
        // still in the layout.
        QVERIFY(!pasted.contains(QStringLiteral("txtDocNo")));
        const auto* copy = static_cast<const TextObject*>(designer.layout().findObject(pasted[0]));
        QCOMPARE(copy->text, QStringLiteral("[Sales.\"Doc No\"]"));
        QCOMPARE(copy->geometry(), QRectF(1, 1, 30, 5));
        QCOMPARE(designer.selectedObjects(), pasted);

        designer.selectObjects({QStringLiteral("txtAmount")});
        // A duplicate stays in its band, 2 mm to the right of and 2 mm below the original: from
        // (60, 0) to (62, 2). Its other properties, such as the number mask, come along.
        const QStringList twin = designer.duplicateSelection();
        QCOMPARE(twin.size(), 1);
        QCOMPARE(designer.layout().findObject(twin[0])->geometry(), QRectF(62, 2, 30, 5));
        QCOMPARE(static_cast<const TextObject*>(designer.layout().findObject(twin[0]))->displayMask,
                 QStringLiteral("#,##0.00;(#,##0.00)"));
        designer.undo();
        QVERIFY(!designer.layout().findObject(twin[0]));
        // Data that is no layout gives an empty list and not an exception.
        QVERIFY(designer.paste(QStringLiteral("PageHeader"), "not a layout").isEmpty());
    }

    // A copy pasted into a shorter band lands inside it, so that it cannot print over the rows
    // below; one taller than the band grows the band.
    void pasteLandsInsideTheBand_data()
    {
        QTest::addColumn<QRectF>("copied"); // in a 12 mm summary
        QTest::addColumn<QString>("target");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QRectF>("pasted");
        QTest::addColumn<double>("bandHeight");
        // The object is 4 mm high and the band 5 mm, so the lowest top that fits is 5 - 4 = 1, and
        // the copied top of 8 is pulled up to it. The left stays as it was.
        QTest::newRow("4 mm object into a 5 mm band")
            << QRectF(10, 8, 30, 4) << "SalesRow" << QPointF(0, 0) << QRectF(10, 1, 30, 4) << 5.0;
        // With the offset the object covers 2 to 5 mm, within the header's 6, so nothing is
        // adjusted.
        QTest::newRow("where it fits, as copied")
            << QRectF(10, 1, 30, 3) << "PageHeader" << QPointF(1, 1) << QRectF(11, 2, 30, 3) << 6.0;
        // No top would fit 8 mm into 5, so the object goes to the top of the band and the band
        // grows to 8 mm.
        QTest::newRow("taller than the band")
            << QRectF(10, 2, 30, 8) << "SalesRow" << QPointF(0, 0) << QRectF(10, 0, 30, 8) << 8.0;
    }
    void pasteLandsInsideTheBand()
    {
        QFETCH(QRectF, copied);
        QFETCH(QString, target);
        QFETCH(QPointF, offset);
        QFETCH(QRectF, pasted);
        QFETCH(double, bandHeight);
        Sales s;
        Designer designer(s.engine);
        // The summary is 6 mm high in the fixture. It is raised to 12 directly in the working
        // layout, so that the source object with a top of 8 and a height of 4 fits.
        designer.workingLayout().findBand(QStringLiteral("Summary"))->height = 12;
        const QString source =
            designer.insertObject(ObjectKind::Text, QStringLiteral("Summary"), QPointF(0, 0));
        designer.setObjectGeometry(source, copied);
        designer.selectObjects({source});
        // The copied bytes are passed in, so this paste does not depend on what the clipboard
        // holds.
        const QStringList names = designer.paste(target, designer.copySelection(), offset);
        QCOMPARE(names.size(), 1);
        QCOMPARE(designer.layout().findObject(names.front())->geometry(), pasted);
        QCOMPARE(designer.layout().findBand(target)->height, bandHeight);
    }

    // At the size it opens with, the designer shows every command: none waits behind a bar's
    // overflow button, and each has an icon.
    void everyCommandShowsAtOpeningSize()
    {
        Sales s;
        Designer designer(s.engine);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        QCOMPARE(designer.size(), QSize(1100, 760));
        const QList<QToolBar*> bars = designer.findChildren<QToolBar*>();
        QCOMPARE(bars.size(), 2);
        for (QToolBar* bar : bars) {
            // Qt gives a toolbar's overflow button this object name. It may be missing or hidden;
            // a visible one means that some actions did not fit.
            const auto* overflow =
                bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
            QVERIFY2(!overflow || !overflow->isVisible(), qPrintable(bar->objectName()));
            for (QAction* a : bar->actions()) {
                // Separators and actions hidden on purpose are no commands to look for.
                if (a->isSeparator() || !a->isVisible())
                    continue;
                QWidget* w = bar->widgetForAction(a);
                // Visible is not enough: the widget must also lie wholly within the bar, or it
                // would be cut off.
                QVERIFY2(w && w->isVisible() && bar->rect().contains(w->geometry()),
                         qPrintable(a->text()));
                // A combo box shows its value and needs no icon. Any other widget here is taken to
                // be a tool button, and its icon may be set on the action or on the button.
                if (!qobject_cast<QComboBox*>(w))
                    QVERIFY2(!a->icon().isNull() || !static_cast<QToolButton*>(w)->icon().isNull(),
                             qPrintable(a->text() + QStringLiteral(" has no icon")));
            }
        }
        // The tree's headings show whole.
        auto* tree = designer.findChild<QTreeWidget*>(QStringLiteral("layoutTree"));
        // Section 1 is the Kind column. It must be as wide as its heading, and the next check
        // makes sure that it also ends inside the viewport.
        QVERIFY(tree->header()->sectionSize(1) >=
                tree->header()->fontMetrics().horizontalAdvance(QStringLiteral("Kind")));
        QVERIFY2(tree->header()->sectionViewportPosition(1) + tree->header()->sectionSize(1) <=
                     tree->viewport()->width(),
                 "the Kind column is cut at the tree's edge");
        // Pictures are written when the variable names a directory, which must already exist
        // because save does not create one. Without the variable the block is skipped.
        const QString shots = qEnvironmentVariable("ZOLVO_SCREENSHOTS");
        if (!shots.isEmpty()) {
            designer.grab().save(shots + QStringLiteral("/designer.png"));
            Engine invoice;
            invoice.loadFromFile(
                QStringLiteral(ZOLVO_SOURCE_DIR "/templates/Documents/Standard/Invoice.fr3"));
            Designer shipped(invoice);
            shipped.show();
            QVERIFY(QTest::qWaitForWindowExposed(&shipped));
            shipped.grab().save(shots + QStringLiteral("/designer-invoice.png"));
        }
        // A zoom between the steps shows as a value, not as an empty box.
        designer.setZoom(1.37);
        auto* box = designer.findChild<QComboBox*>(QStringLiteral("zoomBox"));
        QCOMPARE(box->currentText(), QStringLiteral("137%"));
        designer.setZoom(1.0);
        QCOMPARE(box->currentText(), QStringLiteral("100%"));
        // The value between the steps must not stay in the list once the zoom has moved on, or the
        // box would gather an entry for each odd zoom.
        QCOMPARE(box->findText(QStringLiteral("137%")), -1);
    }

    void zoomAndSnapping()
    {
        Sales s;
        Designer designer(s.engine);
        auto* box = designer.findChild<QComboBox*>(QStringLiteral("zoomBox"));
        QCOMPARE(box->currentText(), QStringLiteral("100%"));
        designer.setZoom(2);
        QCOMPARE(designer.zoom(), 2.0);
        QCOMPARE(box->currentText(), QStringLiteral("200%"));
        // A factor beyond the range is held at the largest zoom, 8, and not refused.
        designer.setZoom(100);
        QCOMPARE(designer.zoom(), 8.0);
        QVERIFY(designer.findChild<QWidget*>(QStringLiteral("horizontalRuler")));
        QVERIFY(designer.findChild<QWidget*>(QStringLiteral("verticalRuler")));
        // With the grid on, 2.4 mm rounds to the nearest millimetre, 2; with it off the value
        // comes back unchanged.
        QCOMPARE(designer.scene()->snap(2.4), 2.0);
        designer.setSnapToGrid(false);
        QCOMPARE(designer.scene()->snap(2.4), 2.4);
    }

    void cornerSizesTheObject()
    {
        Sales s;
        Designer designer(s.engine);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        auto* view = designer.findChild<QGraphicsView*>();
        // The object is selected before the press, as a user would do to size it.
        designer.selectObject(QStringLiteral("txtAmount"));
        ObjectItem* amount = designer.scene()->objectItem(QStringLiteral("txtAmount"));
        // The press is 0.2 mm inside the bottom right corner of the 30 by 5 mm object, close
        // enough to size it and not move it. The release at (20.2, 8.1) snaps to 20 by 8, and the
        // top left corner stays put.
        const QPoint corner = view->mapFromScene(amount->mapToScene(QPointF(29.8, 4.8)));
        const QPoint end = view->mapFromScene(amount->mapToScene(QPointF(20.2, 8.1)));
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, corner);
        QTest::mouseMove(view->viewport(), end);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, end);
        QCOMPARE(designer.layout().findObject(QStringLiteral("txtAmount"))->geometry(),
                 QRectF(60, 0, 20, 8));
        // The step's text tells sizing from moving, so this also proves which of the two the drag
        // was taken for.
        QCOMPARE(designer.undoStack()->undoText(), QStringLiteral("Size txtAmount"));
    }

    void editsUndoToTheStart_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("check");
        for (const char* edit : {"insert line", "insert field", "delete", "rename", "title band",
                                 "detail band", "group", "page margin"})
            QTest::newRow(edit) << edit << edit;
    }
    void editsUndoToTheStart()
    {
        QFETCH(QString, edit);
        Sales s;
        Designer designer(s.engine);
        // The layout is compared as saved bytes, so a leftover anywhere in it would show, not just
        // in the object that was edited.
        const QByteArray start = designer.layout().saveToData();
        // Selecting an object also sets the current band, here SalesRow. The inserted field, the
        // detail band and the group below all depend on that.
        designer.selectObject(QStringLiteral("txtDocNo"));
        if (edit == QLatin1String("insert line")) {
            QVERIFY(
                !designer
                     .insertObject(ObjectKind::Line, QStringLiteral("PageFooter"), QPointF(0, 0))
                     .isEmpty());
        } else if (edit == QLatin1String("insert field")) {
            QVERIFY(!designer
                         .insertExpression(designer.currentBand(),
                                           Designer::fieldExpression("Sales", "Amount"))
                         .isEmpty());
        } else if (edit == QLatin1String("delete")) {
            designer.deleteObject(QStringLiteral("txtDocNo"));
            QVERIFY(!designer.layout().findObject(QStringLiteral("txtDocNo")));
        } else if (edit == QLatin1String("rename")) {
            designer.changeLayout(QStringLiteral("Rename"), [](Layout& l) {
                l.findObject(QStringLiteral("txtDocNo"))->setName(QStringLiteral("txtNumber"));
            });
            QVERIFY(designer.scene()->objectItem(QStringLiteral("txtNumber")));
        } else if (edit == QLatin1String("title band")) {
            QVERIFY(!designer.addBand(BandKind::ReportTitle).isEmpty());
            // A refused band returns an empty name and must not leave an undo step, since the
            // count below expects one step for the whole edit.
            QVERIFY(designer.addBand(BandKind::PageHeader).isEmpty()); // there is one already
        } else if (edit == QLatin1String("detail band")) {
            // The detail band goes into the details of the current data band and gets a name made
            // from its kind and a number.
            QCOMPARE(designer.addBand(BandKind::DetailData), QStringLiteral("DetailData1"));
            QCOMPARE(designer.layout().findBand(QStringLiteral("SalesRow"))->details.size(),
                     std::size_t(1));
        } else if (edit == QLatin1String("group")) {
            // The new group is put around the current data band, and its header and footer are
            // created with it. Both lead back to the same group, which is how code that knows just
            // a band's name finds the condition.
            QCOMPARE(designer.addGroup(QStringLiteral("Sales.\"Doc No\"")),
                     QStringLiteral("Group1"));
            const Group* group =
                Designer::groupOf(designer.layout(), QStringLiteral("GroupHeader1"));
            QVERIFY(group);
            QCOMPARE(group->body.data->name, QStringLiteral("SalesRow"));
            QCOMPARE(Designer::groupOf(designer.layout(), QStringLiteral("GroupFooter1")), group);
            QVERIFY(designer.prepare().pageCount() > 0);
        } else {
            designer.changeLayout(QStringLiteral("Margin"),
                                  [](Layout& l) { l.page.marginLeft = 20; });
        }
        const QByteArray after = designer.layout().saveToData();
        QVERIFY(after != start);
        QCOMPARE(designer.undoStack()->count(), 1);
        designer.undo();
        QCOMPARE(designer.layout().saveToData(), start);
        // Redoing must give the same bytes as the edit did, including the generated names.
        designer.redo();
        QCOMPARE(designer.layout().saveToData(), after);
    }

    void refusedEditsLeaveTheLayout()
    {
        Sales s;
        Designer designer(s.engine);
        const QByteArray start = designer.layout().saveToData();
        // The edit changes the object and then throws, so a half-made change exists when it fails.
        // changeLayout must drop it, record no step and keep the exception from reaching the
        // caller.
        designer.changeLayout(QStringLiteral("Half done"), [](Layout& l) {
            l.findObject(QStringLiteral("txtDocNo"))->setLeft(70);
            throw Error(QStringLiteral("refused"));
        });
        QCOMPARE(designer.layout().saveToData(), start);
        QCOMPARE(designer.undoStack()->count(), 0);
        // A name that is not in the layout is an error for the caller, unlike the refused edit
        // above.
        QVERIFY_THROWS_EXCEPTION(Error,
                                 designer.moveObject(QStringLiteral("nothing"), QPointF(1, 1)));
    }

    void propertyEditsMergeIntoOneStep()
    {
        Sales s;
        Designer designer(s.engine);
        designer.selectObject(QStringLiteral("txtAmount"));
        QDoubleSpinBox* left = propertySpinBox(designer, QStringLiteral("Left"));
        QVERIFY(left);
        QCOMPARE(left->value(), 60.0);
        // Two changes of the same property on the same object become one step, and undoing it
        // returns to 60 and not to the 55 in between.
        left->setValue(55);
        left->setValue(50);
        QCOMPARE(designer.layout().findObject(QStringLiteral("txtAmount"))->left(), 50.0);
        QCOMPARE(designer.scene()->objectItem(QStringLiteral("txtAmount"))->pos().x(), 50.0);
        QCOMPARE(designer.undoStack()->count(), 1);
        designer.undo();
        QCOMPARE(designer.layout().findObject(QStringLiteral("txtAmount"))->left(), 60.0);
        QCOMPARE(propertySpinBox(designer, QStringLiteral("Left"))->value(), 60.0);
        // A move by command shows in the editor too.
        designer.moveObject(QStringLiteral("txtAmount"), QPointF(33, 0));
        QCOMPARE(propertySpinBox(designer, QStringLiteral("Left"))->value(), 33.0);
    }

    void droppedFieldLandsWhereDropped()
    {
        Sales s;
        Designer designer(s.engine);
        BandItem* footer = designer.scene()->bandItem(QStringLiteral("CustomerFooter"));
        QMimeData mime;
        // The drag data is the finished expression as UTF-8 under the scene's own type, the form
        // in which the scene takes a field.
        mime.setData(QLatin1String(DesignScene::FieldMimeType),
                     Designer::fieldExpression("Sales", "Customer").toUtf8());
        // No real drag stands behind this event, so its position, data and actions are filled in
        // by hand. The event keeps a plain pointer to the data, which therefore has to live until
        // the event is sent.
        QGraphicsSceneDragDropEvent drop(QEvent::GraphicsSceneDrop);
        drop.setScenePos(footer->mapToScene(QPointF(20.4, 0.8)));
        drop.setMimeData(&mime);
        drop.setPossibleActions(Qt::CopyAction);
        drop.setProposedAction(Qt::CopyAction);
        QApplication::sendEvent(designer.scene(), &drop);
        // Lets work that the drop may have queued run before the selection is read.
        QCoreApplication::processEvents();
        const QString name = designer.selectedObject();
        QCOMPARE(name, QStringLiteral("Text1"));
        // The drop point (20.4, 0.8) in the band snaps to (20, 1).
        QCOMPARE(designer.layout().findObject(name)->geometry().topLeft(), QPointF(20, 1));
        // Acme's 25 rows fill ten places on the first page and eleven on the second, which leaves
        // four for the third. The customer footer prints after them, hence page index 2.
        QCOMPARE(designer.prepare().pages.at(2).find(name)->text, QStringLiteral("Acme"));
    }

    void blankLayoutGetsBandsAndObjects()
    {
        auto sales = fixtures::makeSales();
        Engine engine;
        engine.addDataSource(*sales);
        Designer designer(engine);
        QByteArray saved;
        designer.setSaveHandler([&](const QByteArray& layout) { saved = layout; });
        // No layout was loaded, so there is no band to be current and the name is empty.
        QCOMPARE(designer.currentBand(), QString());
        QCOMPARE(designer.addBand(BandKind::MasterData), QStringLiteral("MasterData1"));
        // The new data band takes its dataset from the engine, where Sales is the one source
        // registered. Without a dataset the band would have no rows to print.
        QCOMPARE(designer.layout().findBand(QStringLiteral("MasterData1"))->dataset,
                 QStringLiteral("Sales"));
        // The added band becomes current, so the next insertion can go into it without a
        // selection.
        QCOMPARE(designer.currentBand(), QStringLiteral("MasterData1"));
        designer.insertExpression(designer.currentBand(),
                                  Designer::fieldExpression("Sales", "Doc No"));
        QVERIFY(designer.save());
        Engine check;
        check.loadFromData(saved);
        check.addDataSource(*sales);
        const PreparedReport report = check.prepare();
        QCOMPARE(report.pages.front().find(QStringLiteral("Text1"))->text,
                 QStringLiteral("INV-001"));
    }

    void groupConditionIsEditedOnItsHeader()
    {
        Sales s;
        Designer designer(s.engine);
        auto* tree = designer.findChild<QTreeWidget*>(QStringLiteral("layoutTree"));
        const auto found = tree->findItems(QStringLiteral("CustomerHeader"),
                                           Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        // Making the header the current item in the tree selects it, as a click would, and brings
        // up its properties.
        tree->setCurrentItem(found.front());
        auto* condition = propertyField<QLineEdit>(designer, QStringLiteral("Condition"));
        QVERIFY(condition);
        QCOMPARE(condition->text(), QStringLiteral("Sales.\"Customer\""));
        const QByteArray start = designer.layout().saveToData();
        // Blanks alone are no condition, so the edit must be refused without a trace. The signal
        // is emitted by hand because setText does not send editingFinished.
        condition->setText(QStringLiteral("  "));
        emit condition->editingFinished();
        QCOMPARE(designer.layout().saveToData(), start);
        QCOMPARE(designer.undoStack()->count(), 0);

        // Looked up again, since the refused edit may have made the editor build its fields anew.
        condition = propertyField<QLineEdit>(designer, QStringLiteral("Condition"));
        condition->setText(QStringLiteral("Sales.\"Doc No\""));
        emit condition->editingFinished();
        // The condition was edited on the header and is read through the footer, which belongs to
        // the same group.
        QCOMPARE(Designer::groupOf(designer.layout(), QStringLiteral("CustomerFooter"))->condition,
                 QStringLiteral("Sales.\"Doc No\""));
        // Every row is a group of its own now, each on a new page.
        QCOMPARE(designer.prepare().pageCount(), 28);
    }

    // A list band is set to print in label columns on its page of properties.
    void listBandPrintsInColumns()
    {
        Sales s;
        Designer designer(s.engine);
        auto* tree = designer.findChild<QTreeWidget*>(QStringLiteral("layoutTree"));
        const auto found =
            tree->findItems(QStringLiteral("SalesRow"), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        tree->setCurrentItem(found.front());
        QDoubleSpinBox* columns = propertySpinBox(designer, QStringLiteral("Columns"));
        QVERIFY(columns);
        columns->setValue(3);
        propertySpinBox(designer, QStringLiteral("Column gap"))->setValue(4);
        const Band* row = designer.layout().findBand(QStringLiteral("SalesRow"));
        QCOMPARE(row->columns, 3);
        QCOMPARE(row->columnGap, 4.0);
        // The column count must also survive being written to XML and read back, or it would be
        // lost on saving.
        QCOMPARE(Layout::loadFromData(designer.layout().saveToData())
                     .findBand(QStringLiteral("SalesRow"))
                     ->columns,
                 3);
        // The second label of the row stands one third of the width, less the gaps, and a gap
        // to the right of the first.
        const PageSetup& page = designer.layout().page;
        // The page is 100 mm wide with margins of 5, which leaves 90 mm.
        const double printable = page.size().width() - page.marginLeft - page.marginRight;
        const PreparedReport prepared = designer.prepare();
        const auto labels = prepared.pages.front().findAll(QStringLiteral("txtDocNo"));
        // Three columns have two gaps of 4 mm, the 8 taken off here. A column is (90 - 8) / 3 =
        // 27.33 mm wide, and with one gap added the second label starts 31.33 mm to the right of
        // the first.
        QCOMPARE(labels[1]->rect.left(), labels[0]->rect.left() + (printable - 8) / 3 + 4);
        // The same top shows that the labels run across the page before they go down.
        QCOMPARE(labels[1]->rect.top(), labels[0]->rect.top());
    }

    // Without a save handler, save writes to the file set by setFileName. The layout is read back
    // from disk, and the temporary directory goes away with its contents when the test ends.
    void savesToItsFileWithoutAHandler()
    {
        Sales s;
        QTemporaryDir dir;
        Designer designer(s.engine);
        designer.setFileName(dir.filePath(QStringLiteral("sales.zrl")));
        designer.moveObject(QStringLiteral("txtDocNo"), QPointF(3, 0));
        QVERIFY(designer.save());
        const Layout saved = Layout::loadFromFile(designer.fileName());
        QCOMPARE(saved.findObject(QStringLiteral("txtDocNo"))->left(), 3.0);
    }
};

// Widgets need a QApplication, which QTEST_MAIN creates when the program is built with the Widgets
// module. The moc file is included below because the class with Q_OBJECT is declared in a source
// file.
QTEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"
