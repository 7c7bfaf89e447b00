// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The preview over the four pages of the sales fixture: navigation and its label, search
// across pages, zoom limits and Ctrl+wheel, commands that callers hide, page set-up through
// the engine, saving and reopening the prepared pages.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>

#include "Fixtures.h"
#include "platform/report/Engine.h"
#include "platform/report/PreviewWidget.h"

using namespace report;
using Command = PreviewWidget::Command;

namespace {

// Drives PreviewWidget and PreviewDialog through their public calls and through key, mouse and
// wheel events, then checks pages, labels, zoom and item texts. Tests that need pages build a
// Sales object, whose engine prepares a report that goes to setReport() or to the dialog's
// constructor. Child widgets such as the scroll area, the zoom box and the Find box are reached
// with findChild(), so the tests depend on the widget tree as well as on the class interface.
// Sales declares its data sources before the engine, so they are built first and destroyed last,
// whatever the engine keeps of them.
struct Sales {
    std::unique_ptr<MemoryDataSource> sales = fixtures::makeSales();
    std::unique_ptr<MemoryDataSource> reportData = fixtures::makeReportData();
    Engine engine;

    // Layout and both data sources are in place when the constructor ends, so a test may call
    // prepare() straight away.
    Sales()
    {
        engine.loadFromData(fixtures::kSalesLayout);
        engine.addDataSource(*sales);
        engine.addDataSource(*reportData);
    }
};

// sendEvent() delivers the event before it returns, so the caller can check the zoom on its next
// line. The delta is in eighths of a degree, Qt's unit for wheels: 120 is one notch of a common
// mouse wheel, and a positive value turns it away from the user.
void sendWheel(QWidget* target, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPointF pos(10, 10);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named like navigation_data() fills the rows
// for navigation(). The class has no fields: the tests build their own widgets on the stack, so
// none leans on what another left behind.
class TestReportPreview : public QObject {
    Q_OBJECT

private slots:
    // Steps are words split at spaces, and label is what must show after the last of them. With 4
    // pages, "last prev" goes from 1 to 4 to 3 and ends at "3 of 4"; "last next" stays at 4, as
    // there is no wrap to the first page.
    void navigation_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("label");
        const struct {
            const char *name, *steps, *label;
        } cases[] = {
            {"shown", "", "1 of 4"},
            {"next twice", "next next", "3 of 4"},
            {"past the end", "last next", "4 of 4"},
            {"before the start", "prev", "1 of 4"},
            {"back", "last prev", "3 of 4"},
            {"first", "last first", "1 of 4"},
        };
        for (const auto& c : cases)
            QTest::newRow(c.name) << QString::fromLatin1(c.steps) << QString::fromLatin1(c.label);
    }
    // Runs the words of a row in turn and checks the label once at the end. The last branch takes
    // any other word as first, so a new kind of step needs its own branch.
    void navigation()
    {
        QFETCH(QString, steps);
        QFETCH(QString, label);
        Sales s;
        PreviewWidget preview;
        preview.setReport(s.engine.prepare());
        QCOMPARE(preview.pageCount(), 4);
        // SkipEmptyParts drops empty pieces, which would otherwise fall through to firstPage().
        for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("next"))
                preview.nextPage();
            else if (step == QLatin1String("prev"))
                preview.previousPage();
            else if (step == QLatin1String("last"))
                preview.lastPage();
            else
                preview.firstPage();
        }
        QCOMPARE(preview.pageLabel(), label);
    }

    // At the size the document preview opens with, every command shows, and the keys reach
    // them: End and Home from the page, Ctrl+F into the Find box.
    void commandsAndKeysAtOpeningSize()
    {
        Sales s;
        PreviewDialog dialog(s.engine.prepare());
        dialog.preview()->setEngine(&s.engine);
        dialog.show();
        dialog.activateWindow();
        // Focus and shortcuts depend on an active window, so the test waits for the window system
        // before it sends keys.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // How much fits on the bar depends on this size, so it is pinned before the bar is
        // examined.
        QCOMPARE(dialog.size(), QSize(871, 750));
        auto* bar = dialog.findChild<QToolBar*>();
        // Qt gives its toolbar extension button this object name and shows it when actions do not
        // fit. A bar without such a button passes as well.
        const auto* overflow =
            bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(!overflow || !overflow->isVisible());
        for (QAction* a : bar->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            QWidget* w = bar->widgetForAction(a);
            // A visible action is not proof enough: its widget must exist, be visible and lie
            // wholly inside the bar. The action's text is the failure message, so the command that
            // was cut off is named.
            QVERIFY2(w && w->isVisible() && bar->rect().contains(w->geometry()),
                     qPrintable(a->text()));
        }
        // An optional picture for people to look at, saved when the variable names a folder; no
        // check depends on it.
        if (!qEnvironmentVariableIsEmpty("ZOLVO_SCREENSHOTS"))
            dialog.grab().save(qEnvironmentVariable("ZOLVO_SCREENSHOTS") +
                               QStringLiteral("/preview.png"));
        PreviewWidget* preview = dialog.preview();
        QWidget* page = dialog.findChild<QScrollArea*>()->widget();
        page->setFocus();
        QTest::keyClick(page, Qt::Key_End);
        QCOMPARE(preview->pageLabel(), QStringLiteral("4 of 4"));
        QTest::keyClick(page, Qt::Key_Home);
        QCOMPARE(preview->pageLabel(), QStringLiteral("1 of 4"));
        QTest::keyClick(page, Qt::Key_F, Qt::ControlModifier);
        auto* find = dialog.findChild<QLineEdit*>();
        QVERIFY(find->hasFocus());
        QTest::keyClicks(find, QStringLiteral("Best"));
        QTest::keyClick(find, Qt::Key_End); // the box keeps End for its cursor
        // End taken as a page key would have shown "4 of 4", so the first page proves that the box
        // kept it.
        QCOMPARE(preview->pageLabel(), QStringLiteral("1 of 4"));
        QCOMPARE(find->text(), QStringLiteral("Best"));

        // Narrower than its bar, the preview asks for the text that Ctrl+F is to find.
        dialog.resize(480, 750);
        // The bar is laid out anew through events, so these are processed before the box's
        // visibility is read.
        QApplication::processEvents();
        QVERIFY(!find->isVisible());
        // The input dialog runs its own event loop inside keyClick(), which does not return until
        // the dialog closes. The answer is therefore queued before the key is sent and fires in
        // that inner loop. If no dialog comes up, the callback does nothing, the page stays at 1
        // and the label check below fails.
        QTimer::singleShot(0, [] {
            if (auto* input = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
                input->setTextValue(QStringLiteral("INV-011"));
                input->accept();
            }
        });
        page->setFocus();
        QTest::keyClick(page, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(preview->pageLabel(), QStringLiteral("2 of 4"));
    }

    // Page 99 is cut down to the last index, 3, and gives one signal with the page index and the
    // page count. The spy is attached after setReport(), so signals from loading the report are
    // not counted.
    void pageChangesAreSignalled()
    {
        Sales s;
        PreviewWidget preview;
        preview.setReport(s.engine.prepare());
        QSignalSpy spy(&preview, &PreviewWidget::pageChanged);
        preview.setCurrentPage(99);
        QCOMPARE(preview.currentPage(), 3);
        preview.setCurrentPage(3); // no change, no signal
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 3);
        QCOMPARE(spy.at(0).at(1).toInt(), 4);
    }

    // Also fixes that the search ignores case, as inv-b2 finds INV-B2, and that foundItem() gives
    // the text as printed, not as typed.
    void searchGoesToTheFoundPage()
    {
        Sales s;
        PreviewWidget preview;
        preview.setReport(s.engine.prepare());
        QVERIFY(preview.find(QStringLiteral("inv-b2")));
        QCOMPARE(preview.currentPage(), 3);
        QCOMPARE(preview.foundItem()->text, QStringLiteral("INV-B2"));

        // From the current page on, each hit in turn, then none, then from the first page again.
        preview.firstPage();
        // find() keeps its place between calls with the same text, so the loop moves on by one hit
        // each time and ends at the first miss. A search that wrapped round without reporting a
        // miss would never leave the loop.
        QList<int> pages;
        while (preview.find(QStringLiteral("Customer ")))
            pages << preview.currentPage();
        QCOMPARE(pages, (QList<int>{0, 3}));
        // The miss also clears the found page, so the old hit no longer counts as found.
        QCOMPARE(preview.foundPage(), -1);
        QVERIFY(preview.find(QStringLiteral("Customer ")));
        QCOMPARE(preview.currentPage(), 0);
        QVERIFY(!preview.find(QStringLiteral("no such text")));
    }

    // Counts pixels of the mark's colour in a picture of the page. grab() renders the widget
    // itself, so the preview need not be shown. The zero before the search proves that the page
    // has nothing else in that colour.
    void foundTextIsMarked()
    {
        Sales s;
        PreviewWidget preview;
        preview.setReport(s.engine.prepare());
        QWidget* page = preview.findChild<QScrollArea*>()->widget();
        const auto marked = [&] {
            const QImage image = page->grab().toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // The ranges take in an orange with some spread: red above 200, green from 91
                    // to 149, blue below 40. The condition is a bool, so a matching pixel adds 1
                    // and others add 0.
                    count += c.red() > 200 && c.green() > 90 && c.green() < 150 && c.blue() < 40;
                }
            return count;
        };
        QCOMPARE(marked(), 0);
        QVERIFY(preview.find(QStringLiteral("INV-003")));
        QVERIFY(marked() > 20);
        preview.nextPage(); // the mark stays with its page
        QCOMPARE(marked(), 0);
    }

    // Sets the zoom directly, then by wheel events on the viewport. The values 5 and 0.01 lie
    // outside the range and come back as MaxZoom and MinZoom.
    void zoomStaysInItsRange()
    {
        Sales s;
        PreviewWidget preview;
        preview.resize(600, 500);
        preview.setReport(s.engine.prepare());
        // The zoom box shows the zoom the page is drawn at, from the start.
        auto* box = preview.findChild<QComboBox*>();
        QCOMPARE(box->currentText(), QStringLiteral("100%"));
        preview.setZoom(0.8);
        // 80% is no entry of the box, so nothing is selected and the placeholder shows the zoom
        // instead. 50% is an entry and comes back as the current text.
        QCOMPARE(box->currentIndex(), -1);
        QCOMPARE(box->placeholderText(), QStringLiteral("80%"));
        preview.setZoom(0.5);
        QCOMPARE(box->currentText(), QStringLiteral("50%"));
        preview.setZoom(5);
        QCOMPARE(preview.zoom(), PreviewWidget::MaxZoom);
        preview.setZoom(0.01);
        QCOMPARE(preview.zoom(), PreviewWidget::MinZoom);
        // The wheel steps below count from this known zoom.
        preview.setZoom(1.0);

        auto* viewport = preview.findChild<QScrollArea*>()->viewport();
        sendWheel(viewport, 120, Qt::ControlModifier);
        // QCOMPARE compares doubles with a tolerance, so a zoom reached by arithmetic need not
        // match 1.1 to the last bit.
        QCOMPARE(preview.zoom(), 1.1);
        // A delta of -240 is two notches in one event, yet it has to undo just the one step from
        // 1.1 to 1.0.
        sendWheel(viewport, -240, Qt::ControlModifier);
        QCOMPARE(preview.zoom(), 1.0);
        // The same turn without Ctrl must leave the zoom alone.
        sendWheel(viewport, 120, Qt::NoModifier);
        QCOMPARE(preview.zoom(), 1.0);
    }

    // Compares the page widget with the viewport in both fit modes. FitPage must fit in height and
    // leave less than 30 pixels unused, so a zoom that is far too small fails as well. FitWidth
    // must then give a wider page that still fits across.
    void fitPageShowsTheWholePage()
    {
        Sales s;
        PreviewWidget preview;
        preview.resize(700, 400);
        preview.show();
        // The fit is worked out from the viewport, which has its real size once the window is laid
        // out and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        preview.setReport(s.engine.prepare());
        preview.setZoomMode(PreviewWidget::ZoomMode::FitPage);
        auto* scroll = preview.findChild<QScrollArea*>();
        const QSize page = scroll->widget()->size();
        QVERIFY2(
            page.height() <= scroll->viewport()->height() &&
                page.height() > scroll->viewport()->height() - 30,
            qPrintable(
                QStringLiteral("%1 in %2").arg(page.height()).arg(scroll->viewport()->height())));
        preview.setZoomMode(PreviewWidget::ZoomMode::FitWidth);
        QVERIFY(scroll->widget()->width() > page.width());
        QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
    }

    // The command travels as an int and is cast back in the test, so the enum needs no metatype;
    // its hex value names the row. Design, PageSetup and Close cannot be listed, because the test
    // first demands a visible command and these start hidden in a bare preview.
    void commandsCanBeHidden_data()
    {
        QTest::addColumn<int>("command");
        for (Command c :
             {Command::Print, Command::Load, Command::Save, Command::Export, Command::QuickExport,
              Command::Find, Command::Thumbnails, Command::Zoom, Command::Navigator})
            QTest::newRow(qPrintable(QString::number(int(c), 16))) << int(c);
    }
    // Visibility is checked before as well as after, so a command that was hidden from the start
    // fails instead of passing by chance.
    void commandsCanBeHidden()
    {
        QFETCH(int, command);
        const auto c = Command(command);
        PreviewWidget preview;
        QVERIFY(preview.isCommandVisible(c));
        QVERIFY(preview.action(c)->isVisible());
        preview.setCommandVisible(c, false);
        QVERIFY(!preview.isCommandVisible(c));
        QVERIFY(!preview.action(c)->isVisible());
    }

    // In a bare preview these commands would have nothing to act on. Design and PageSetup appear
    // once a handler and an engine are set, and Close shows in a PreviewDialog, which it can end.
    void commandsThatNeedTheCaller()
    {
        PreviewWidget preview;
        QVERIFY(!preview.action(Command::Design)->isVisible());
        QVERIFY(!preview.action(Command::PageSetup)->isVisible());
        QVERIFY(!preview.action(Command::Close)->isVisible());
        int designed = 0;
        preview.setDesignHandler([&] { ++designed; });
        Sales s;
        preview.setEngine(&s.engine);
        QVERIFY(preview.action(Command::Design)->isVisible());
        QVERIFY(preview.action(Command::PageSetup)->isVisible());
        preview.action(Command::Design)->trigger();
        QCOMPARE(designed, 1);

        PreviewDialog dialog(s.engine.prepare());
        QVERIFY(dialog.preview()->action(Command::Close)->isVisible());
        // The dialog is shown first, since the check after Close would also hold for one that was
        // never opened.
        dialog.show();
        dialog.preview()->action(Command::Close)->trigger();
        QVERIFY(!dialog.isVisible());
        // A dialog that was merely hidden would keep the result 0, which is Rejected.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // applyPageSetup() needs the engine to prepare the report anew, so setEngine() comes first.
    // The taller page brings the count down from 4 to 2.
    void pageSetupPreparesAgain()
    {
        Sales s;
        PreviewWidget preview;
        preview.setEngine(&s.engine);
        preview.setReport(s.engine.prepare());
        // A copy of the layout's own set-up, so settings not under test keep their values.
        PageSetup setup = s.engine.layout().page;
        setup.customSize = QSizeF(100, 160); // twice as tall: each customer on one page
        preview.applyPageSetup(setup);
        QCOMPARE(preview.pageCount(), 2);
        QCOMPARE(preview.report().pages.front().size, QSizeF(100, 160));
        // customSize stays at 100 by 160; landscape alone swaps the sides of the prepared page.
        setup.landscape = true;
        preview.applyPageSetup(setup);
        QCOMPARE(preview.report().pages.front().size, QSizeF(160, 100));
    }

    // Double-clicks the same item twice: outside edit mode the text must not change, in edit mode
    // a dialog takes the new text. The search at the end shows that find() reads the edited text.
    void editedTextsStayWithThePage()
    {
        Sales s;
        PreviewWidget preview;
        preview.resize(700, 600);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        preview.setReport(s.engine.prepare());
        // The conversion from millimetres to pixels below leaves out the zoom, so it holds at 1.0
        // alone.
        preview.setZoom(1.0);
        const auto& items = preview.report().pages.front().items;
        const auto docNo = std::find_if(items.begin(), items.end(),
                                        [](const PreparedItem& i) { return i.text == "INV-002"; });
        QVERIFY(docNo != items.end());
        // After the edit the item is looked up again by this index through report(), so the test
        // does not rely on an iterator from before the change.
        const int index = int(docNo - items.begin());
        QWidget* page = preview.findChild<QScrollArea*>()->widget();
        // Centre of the item on the page view: the page sits 12 pixels in.
        const double pxPerMm = preview.logicalDpiX() / 25.4;
        // Item rectangles are in millimetres. At 96 dpi a millimetre is about 3.78 pixels, so a
        // centre 50 mm from the left lies at 12 + 189 = 201.
        const QPoint at = QPoint(12, 12) + (docNo->rect.center() * pxPerMm).toPoint();
        // Checked before the clicks, so that a wrong point is not taken for a failure of editing.
        QCOMPARE(preview.textItemAt(at), index);

        QTest::mouseDClick(page, Qt::LeftButton, {}, at);
        QCOMPARE(preview.report().pages.front().items[std::size_t(index)].text,
                 QStringLiteral("INV-002"));

        preview.action(Command::EditPage)->trigger();
        QVERIFY(preview.isEditing());
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            // A failing QVERIFY marks the test as failed but returns from the lambda alone.
            QVERIFY(dialog);
            dialog->setTextValue(QStringLiteral("INV-002 (void)"));
            dialog->accept();
        });
        QTest::mouseDClick(page, Qt::LeftButton, {}, at);
        QCOMPARE(preview.report().pages.front().items[std::size_t(index)].text,
                 QStringLiteral("INV-002 (void)"));
        QVERIFY(preview.find(QStringLiteral("(void)")));
        QCOMPARE(preview.currentPage(), 0);
    }

    // Entries carry the text, the page index from 0 and the level. Customer Best has index 3,
    // which the label shows as "4 of 4".
    void outlineListsTheGroups()
    {
        Sales s;
        PreviewWidget preview;
        preview.setReport(s.engine.prepare());
        QStringList entries;
        for (const PreviewWidget::OutlineEntry& e : preview.outline())
            entries << QStringLiteral("%1 p%2 l%3").arg(e.text).arg(e.page).arg(e.level);
        QCOMPARE(entries, (QStringList{"Customer Acme p0 l0", "Customer Best p3 l0"}));
        preview.setOutlineVisible(true);
        QVERIFY(preview.action(Command::Outline)->isChecked());
        auto* tree = preview.findChild<QTreeWidget*>();
        // Emitting the tree's own signal stands in for a mouse click, so no shown window or item
        // position is needed.
        emit tree->itemClicked(tree->topLevelItem(1), 0);
        QCOMPARE(preview.pageLabel(), QStringLiteral("4 of 4"));
        preview.setCommandVisible(Command::Outline, false);
        // Hiding the command must close the outline too, or it would stay open with its command
        // gone.
        QVERIFY(!preview.outlineVisible());
    }

    // The second preview gets neither an engine nor a report, so its pages, texts and search hits
    // come from the file alone.
    void savedReportReopens()
    {
        Sales s;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sales.zpr"));
        PreviewWidget preview;
        preview.setReport(s.engine.prepare());
        QSignalSpy exported(&preview, &PreviewWidget::exported);
        QVERIFY(preview.exportTo(ExportFormat::Prepared, path));
        QCOMPARE(exported.size(), 1);

        PreviewWidget other;
        QVERIFY(other.loadPrepared(path));
        QCOMPARE(other.pageCount(), 4);
        QVERIFY(other.find(QStringLiteral("Total Best")));
        QCOMPARE(other.pageLabel(), QStringLiteral("4 of 4"));
    }
};

// Widgets need the QApplication that this macro creates. The moc file follows because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
