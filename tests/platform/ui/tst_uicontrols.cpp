// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Controls bound to fields: auto edit, pending text written before a post, look-up combos,
// held-back notifications, pictures, the record panel, actions and guards.
#include <stdexcept>

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include "platform/ui/Action.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/Guards.h"
#include "platform/ui/LookupComboBox.h"
#include "platform/ui/RecordView.h"
#include "tests/platform/ui/UiFixture.h"

using db::DatasetState;
using db::FieldType;

namespace {

// A small look-up table with an ID as key and two texts to show. It shares the caller's catalog,
// so that catalog must outlive it.
struct Taxes {
    db::MemoryTable table;
    Taxes(db::MemoryCatalog& catalog, const QString& name,
          const QList<std::tuple<int, QString, QString>>& rows)
        : table(catalog)
    {
        db::TableDef t;
        t.name = name;
        t.columns = {{"ID", FieldType::Integer, 0, {}},
                     {"TaxCode", FieldType::VarChar, 10, {}},
                     {"Description", FieldType::VarChar, 30, {}}};
        t.primaryKey = {"ID"};
        table.setTableName(name);
        table.createTable(t);
        table.open();
        for (const auto& [id, code, description] : rows) {
            table.append();
            table.setValue("ID", id);
            table.setValue("TaxCode", code);
            table.setValue("Description", description);
            table.post();
        }
        // Appending leaves the cursor on the last row. Going back to the first gives tests a known
        // start.
        table.first();
    }
};

// Encodes a picture of one colour as PNG in memory. The same colour gives the same bytes, so a
// test can compare a stored field with a second call.
QByteArray png(QColor colour)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Binds real controls to the fixture table, sends them keys, clicks and clipboard contents, and
// then compares the control, the field and the dataset state. Errors and notices are read from the
// scripted prompt. Tests about focus need a shown and active window, the others work on a control
// alone.
class TestBoundControls : public QObject {
    Q_OBJECT

private slots:
    // The last column is the expected result: a control is writable when its field is, and when
    // the dataset is being edited or auto edit may start that.
    void boundEditFollowsAutoEdit_data()
    {
        QTest::addColumn<bool>("autoEdit");
        QTest::addColumn<bool>("editFirst");
        QTest::addColumn<bool>("fieldReadOnly");
        QTest::addColumn<bool>("writable");
        QTest::newRow("auto edit on") << true << false << false << true;
        QTest::newRow("auto edit off, browsing") << false << false << false << false;
        QTest::newRow("auto edit off, editing") << false << true << false << true;
        QTest::newRow("read-only field") << true << false << true << false;
    }
    void boundEditFollowsAutoEdit()
    {
        QFETCH(bool, autoEdit);
        QFETCH(bool, editFirst);
        QFETCH(bool, fieldReadOnly);
        QFETCH(bool, writable);
        uitest::Items items;
        items.source.setAutoEdit(autoEdit);
        // Set before the edit is bound, so the edit finds the final state when it first reads its
        // field.
        items.table.fieldByName("Name").setReadOnly(fieldReadOnly);
        if (editFirst)
            items.table.edit();
        ui::BoundEdit edit;
        edit.setDataSource(&items.source);
        edit.setDataField("Name");
        QCOMPARE(edit.text(), QStringLiteral("Item 1"));
        QCOMPARE(edit.isReadOnly(), !writable);

        // With the old text selected, the first typed character replaces it, so the field ends as
        // "Typed" and not as a mixture.
        edit.selectAll();
        QTest::keyClicks(&edit, "Typed");
        // The first key is what starts the edit when auto edit is on. A dataset already in Edit
        // stays there even when the control refuses the key.
        QCOMPARE(items.table.isEditing(), writable || editFirst);
        // A post (or leaving the row) writes what is still in the edit.
        items.table.checkBrowseMode();
        QCOMPARE(items.table.state(), DatasetState::Browse);
        QCOMPARE(items.table.value("Name").toString(),
                 writable ? QStringLiteral("Typed") : QStringLiteral("Item 1"));
        QCOMPARE(edit.text(), items.table.value("Name").toString());
        QVERIFY(items.prompt.errors.isEmpty());
    }

    void typingIntoAnEmptyDatasetAddsARow_data()
    {
        QTest::addColumn<bool>("memoFirst");
        QTest::newRow("edit first") << false;
        QTest::newRow("memo first") << true;
    }
    void typingIntoAnEmptyDatasetAddsARow()
    {
        QFETCH(bool, memoFirst);
        // With no rows there is no record to edit, so the first key has to append one.
        uitest::Items items(0);
        ui::BoundEdit edit;
        edit.setDataSource(&items.source);
        edit.setDataField("Name");
        ui::BoundMemo memo;
        memo.setDataSource(&items.source);
        memo.setDataField("Code");
        // The order is tried both ways, because the control typed into second must join the record
        // the first one started and must not wipe the first one's pending text.
        if (memoFirst)
            QTest::keyClicks(memo.viewport(), "Z1");
        QTest::keyClicks(&edit, "New");
        if (!memoFirst)
            QTest::keyClicks(memo.viewport(), "Z1");
        // Both texts are still pending in their controls while the record is new. The post below
        // collects them into one row.
        QCOMPARE(items.table.state(), DatasetState::Insert);
        QCOMPARE(memo.toPlainText(), QStringLiteral("Z1"));
        QCOMPARE(edit.text(), QStringLiteral("New"));
        items.table.post();
        QCOMPARE(items.table.recordCount(), 1);
        QCOMPARE(items.table.value("Name").toString(), QStringLiteral("New"));
        QCOMPARE(items.table.value("Code").toString(), QStringLiteral("Z1"));
    }

    void boundEditShowsFormatsAndRefusals()
    {
        uitest::Items items;
        items.table.edit();
        items.table.setValue("Price", QVariant::fromValue(db::Currency::fromString("1234.5")));
        items.table.post();
        ui::FormatSettings s;
        s.currencySymbol = "R";
        const ui::Formatter company(s);
        // The source keeps a pointer to the formatter, so company must live as long as the
        // controls use it.
        items.source.setFormatter(&company);
        ui::BoundEdit edit;
        edit.setDataSource(&items.source);
        edit.setDataField("Price");
        QCOMPARE(edit.text(), QStringLiteral("R1,234.50"));
        // The second row has no price. A null shows as empty text, not as a zero amount.
        items.table.next();
        QCOMPARE(edit.text(), QString());

        QTest::keyClicks(&edit, "abc");
        // A refused text makes commit return false and reports one error.
        QVERIFY(!edit.commit());
        QCOMPARE(items.prompt.errors.size(), 1);
        QCOMPARE(edit.text(), QString()); // shows what the field holds
        // The company's symbol and thousands separator are accepted when typed, so a displayed
        // amount can be entered again in the same form.
        QTest::keyClicks(&edit, "R2,000");
        QVERIFY(edit.commit());
        QCOMPARE(items.table.fieldByName("Price").asCurrency(), db::Currency::fromUnits(2000));
    }

    void heldBackWhileControlsDisabled()
    {
        uitest::Items items;
        ui::BoundEdit edit;
        edit.setDataSource(&items.source);
        edit.setDataField("Name");
        QSignalSpy scrolled(&items.source, &ui::DataSource::scrolled);
        {
            // The guard holds notifications back until the end of the block, so the edit still
            // shows the first row while the last one is changed.
            ui::ControlsDisabled hold(items.table);
            items.table.last();
            items.table.edit();
            items.table.setValue("Name", "Changed");
            items.table.post();
            QCOMPARE(edit.text(), QStringLiteral("Item 1"));
            QCOMPARE(scrolled.count(), 0);
        }
        // The move, the edit and the post arrive as a single scrolled signal.
        QCOMPARE(scrolled.count(), 1);
        QCOMPARE(edit.text(), QStringLiteral("Changed"));
    }

    void lookupComboSetsTheKeyField()
    {
        uitest::Items items;
        Taxes taxes(items.catalog, "Tax",
                    {{1, "GST", "Goods tax"}, {2, "VAT", "Value added"}, {3, "ZR", "Zero rated"}});
        // Both tables have a key 2 with different texts, so the later switch of lists shows
        // whether the text is looked up afresh.
        Taxes taxes2(items.catalog, "Tax2", {{2, "PST", "Provincial"}});
        items.table.edit();
        items.table.setValue("TaxID", 2);
        items.table.post();

        ui::LookupComboBox combo;
        // Takes the key field, the fields to show and their captions. The key goes into the bound
        // field while the user sees the other two.
        combo.setListFields("ID", {"TaxCode", "Description"}, {"Code", "Tax"});
        combo.setListDataset(&taxes.table);
        combo.setDataSource(&items.source);
        combo.setDataField("TaxID");
        QCOMPARE(combo.text(), QStringLiteral("VAT"));
        QCOMPARE(combo.comboBox()->model()->columnCount(), 3);
        QCOMPARE(combo.comboBox()->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Tax"));

        QSignalSpy chosen(&combo, &ui::LookupComboBox::chosen);
        // choose takes a row of the list. It starts the edit and writes that row's key, here 1 for
        // GST.
        QVERIFY(combo.choose(0));
        QCOMPARE(items.table.state(), DatasetState::Edit);
        QCOMPARE(items.table.value("TaxID").toInt(), 1);
        // The list's own cursor moves to the chosen row, so a caller can read its other fields
        // there.
        QCOMPARE(taxes.table.value("TaxCode").toString(), QStringLiteral("GST"));
        QCOMPARE(chosen.count(), 1);

        // A typed letter picks the entry that begins with it, in any case: "z" finds ZR and writes
        // key 3.
        QTest::keyClicks(combo.comboBox(), "z");
        QCOMPARE(items.table.value("TaxID").toInt(), 3);
        QCOMPARE(combo.text(), QStringLiteral("ZR"));
        // A text without a match returns false and leaves the key alone.
        QVERIFY(!combo.match("nothing"));
        QCOMPARE(items.table.value("TaxID").toInt(), 3);
        items.table.post();

        // The list can be bound to another dataset; the key stays, the text follows.
        items.table.edit();
        items.table.setValue("TaxID", 2);
        items.table.post();
        combo.setListDataset(&taxes2.table);
        QCOMPARE(combo.text(), QStringLiteral("PST"));
    }

    // Its children go after the box: the list's source last, whose end must not reach the
    // field link that went first (the sanitizer build reads freed memory otherwise).
    void lookupComboGoesWithItsList()
    {
        uitest::Items items;
        Taxes taxes(items.catalog, "Tax", {{1, "GST", "Goods tax"}});
        // Allocated with new because the test decides when the window, and with it the combo,
        // goes.
        auto* window = new QWidget;
        auto* combo = new ui::LookupComboBox(window);
        combo->setListFields("ID", {"TaxCode"});
        combo->setListDataset(&taxes.table);
        combo->setDataSource(&items.source);
        combo->setDataField("TaxID");
        QVERIFY(combo->choose(0));
        QCOMPARE(combo->text(), QStringLiteral("GST"));
        // The record is still being edited here. The dataset must forget the deleted controls, or
        // the post below would call into them.
        delete window;
        items.table.post();
        QCOMPARE(items.table.value("TaxID").toInt(), 1);
    }

    // Tab leaves a memo as it leaves any field; Ctrl+Tab types a tab.
    void tabMovesOnFromAMemo()
    {
        uitest::Items items;
        QWidget window;
        auto* memo = new ui::BoundMemo(&window);
        memo->setDataSource(&items.source);
        memo->setDataField("Name");
        auto* next = new ui::BoundEdit(&window);
        next->setDataSource(&items.source);
        next->setDataField("Code");
        // Moved apart so that the two controls don't overlap in the window.
        next->move(0, 200);
        window.show();
        window.activateWindow();
        // Keyboard focus exists in an active window only, so without this the focus checks would
        // see no widget.
        QApplication::setActiveWindow(&window);
        memo->setFocus();
        // At the end of the text, so that a typed tab is appended to "Item 1".
        memo->moveCursor(QTextCursor::End);
        QTest::keyClick(memo, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
        QCOMPARE(memo->toPlainText(), QStringLiteral("Item 1"));
        // A Tab that merely moves on must not start an edit.
        QCOMPARE(items.table.state(), DatasetState::Browse);
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), memo);
        QVERIFY(memo->commit());
        QCOMPARE(items.table.value("Name").toString(), QStringLiteral("Item 1\t"));
    }

    // Tab and Shift+Tab leave a date box from whichever part the cursor is in, also while it
    // shows no date; within the box the arrow keys move between day, month and year.
    void tabLeavesADate_data()
    {
        QTest::addColumn<bool>("bound");
        QTest::addColumn<bool>("noDate");
        QTest::newRow("date box") << false << false;
        QTest::newRow("bound date") << true << false;
        QTest::newRow("bound, no date") << true << true;
    }
    void tabLeavesADate()
    {
        QFETCH(bool, bound);
        QFETCH(bool, noDate);
        QWidget window;
        // Qt follows the order of creation for Tab, so before, date and after have to be created
        // in this order.
        auto* before = new QLineEdit(&window);
        ui::DateEdit* date = bound ? new ui::BoundDateEdit(&window) : new ui::DateEdit(&window);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // The box's minimum date stands for no date.
        date->setDate(noDate ? date->minimumDate() : QDate(2026, 3, 4));
        auto* after = new QLineEdit(&window);
        date->move(0, 40);
        after->move(0, 80);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        for (const bool back : {false, true}) {
            date->setFocus();
            // From the day, a stock Qt date box would take Tab to the month. Starting here shows
            // that the whole box is left at once.
            date->setCurrentSection(QDateTimeEdit::DaySection);
            // Shift+Tab arrives as its own key, Backtab, together with the Shift modifier.
            QTest::keyClick(date, back ? Qt::Key_Backtab : Qt::Key_Tab,
                            back ? Qt::ShiftModifier : Qt::NoModifier);
            QCOMPARE(QApplication::focusWidget(), back ? before : after);
        }
    }

    // A date is typed whole in the box's order, whatever separator the user types: it stays in
    // the box (a separator moves nowhere) and is read when the typing ends; an impossible date
    // is refused with a message and the stored date is kept.
    void typedDates_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("end"); // key that ends the typing
        QTest::addColumn<QDate>("stored");
        QTest::addColumn<bool>("refused");
        const QDate kept(2026, 3, 4);
        QTest::newRow("company order, Tab")
            << "dd/mm/yyyy"
            << "16/01/2026" << int(Qt::Key_Tab) << QDate(2026, 1, 16) << false;
        QTest::newRow("other separators, Enter")
            << "dd/mm/yyyy"
            << "16-1.2026" << int(Qt::Key_Return) << QDate(2026, 1, 16) << false;
        // A leading four-digit number is read as the year, whatever order the box uses.
        QTest::newRow("year first")
            << "dd/mm/yyyy"
            << "2026-01-16" << int(Qt::Key_Tab) << QDate(2026, 1, 16) << false;
        // The month comes first here, so 01/16/26 is 16 January, with 26 read as 2026.
        QTest::newRow("month first")
            << "mm/dd/yyyy"
            << "01/16/26" << int(Qt::Key_Tab) << QDate(2026, 1, 16) << false;
        // The missing year comes from the settings' today, which is set to 2030 in the test.
        QTest::newRow("day and month, this year")
            << "dd/mm/yyyy"
            << "5/2" << int(Qt::Key_Tab) << QDate(2030, 2, 5) << false;
        QTest::newRow("31 February") << "dd/mm/yyyy"
                                     << "31/02" << int(Qt::Key_Return) << kept << true;
        // Neither 16 nor 13 can be a month, so no order of the parts makes this a date.
        QTest::newRow("no date") << "dd/mm/yyyy"
                                 << "16/13/2026" << int(Qt::Key_Tab) << kept << true;
        // Escape gives the typing up without a message, unlike the two refusals above.
        QTest::newRow("Escape drops it") << "dd/mm/yyyy"
                                         << "1/1/2020" << int(Qt::Key_Escape) << kept << false;
    }
    void typedDates()
    {
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(int, end);
        QFETCH(QDate, stored);
        QFETCH(bool, refused);
        uitest::Items items;
        ui::FormatSettings s;
        s.dateFormat = format;
        // A fixed today keeps the row without a year independent of the clock.
        s.today = QDate(2030, 6, 1);
        const ui::Formatter company(s);
        testsupport::ScriptedPrompt prompt;
        items.source.setFormatter(&company);
        // Replaces the fixture's prompt, so errors are looked for in this one.
        items.source.setPrompt(&prompt);
        items.table.edit();
        items.table.setValue("Day", QDate(2026, 3, 4));
        items.table.post();
        QWidget window;
        auto* day = new ui::BoundDateEdit(&window);
        day->setDataSource(&items.source);
        day->setDataField("Day");
        auto* after = new QLineEdit(&window);
        after->move(0, 40);
        window.show();
        QApplication::setActiveWindow(&window);
        day->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(day, typed);
        // Still in the box after the separators were typed, and nothing has spilled into the next
        // field.
        QCOMPARE(QApplication::focusWidget(), day);
        QVERIFY(after->text().isEmpty());
        // The column holds the key as an int, so it is turned back into a Qt::Key here.
        QTest::keyClick(day, Qt::Key(end));
        if (refused) {
            QCOMPARE(prompt.errors.size(), 1);
            // The message has to quote what the user typed, since the box goes back to the stored
            // date.
            QVERIFY2(prompt.errors.first().contains(typed), qPrintable(prompt.errors.first()));
            // After a refusal the focus stays, even when Tab ended the typing, so the user can try
            // again.
            QCOMPARE(QApplication::focusWidget(), day);
        } else {
            QVERIFY(prompt.errors.isEmpty());
        }
        QCOMPARE(day->date(), stored);
        // A refused or dropped date may leave nothing open, and then there is nothing to post.
        if (items.table.state() != DatasetState::Browse)
            items.table.post();
        QCOMPARE(items.table.value("Day").toDate(), stored);
        QVERIFY(after->text().isEmpty());
    }

    // A text stops at its column's size: a typed character past it changes nothing, a longer
    // paste is cut to it and the user is told; in a line and in a memo alike.
    void longTextIsCutWithAWord_data()
    {
        QTest::addColumn<bool>("memo");
        QTest::newRow("line") << false;
        QTest::newRow("memo") << true;
    }
    void longTextIsCutWithAWord()
    {
        QFETCH(bool, memo);
        uitest::Items items;
        QWidget window;
        QWidget* box = nullptr;
        if (memo) {
            auto* m = new ui::BoundMemo(&window);
            m->setDataSource(&items.source);
            m->setDataField("Name");
            box = m;
        } else {
            auto* e = new ui::BoundEdit(&window);
            e->setDataSource(&items.source);
            e->setDataField("Name");
            box = e;
        }
        window.show();
        QApplication::setActiveWindow(&window);
        box->setFocus();
        // Emptied first, so that the whole 20 characters are free for the paste.
        if (memo)
            static_cast<ui::BoundMemo*>(box)->setPlainText({});
        else
            static_cast<ui::BoundEdit*>(box)->clear();
        // Reads the text back from either kind of control. The casts hold because memo is also
        // what decided which one was created.
        const auto text = [&] {
            return memo ? static_cast<ui::BoundMemo*>(box)->toPlainText()
                        : static_cast<ui::BoundEdit*>(box)->text();
        };
        QApplication::clipboard()->setText(QString(300, QLatin1Char('x')));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(text().size(), 20); // the column holds 20
        // One notice that names the limit, where 280 of the 300 pasted characters were dropped.
        QCOMPARE(items.prompt.shown, QStringList{ui::CutTextMessage(20)});
        QTest::keyClicks(box, QStringLiteral("yz"));
        QCOMPARE(text(), QString(20, QLatin1Char('x')));
        // Typing past the limit adds no notice, or the user would get one for each key.
        QCOMPARE(items.prompt.shown.size(), 1);
    }

    // Alt with a letter is left to the window's accelerators: no bound text control types it.
    void altLettersTypeNothing()
    {
        uitest::Items items;
        ui::BoundEdit edit;
        edit.setDataSource(&items.source);
        edit.setDataField("Name");
        ui::BoundMemo memo;
        memo.setDataSource(&items.source);
        memo.setDataField("Name");
        ui::BoundComboBox combo;
        // Free text gives the combo box a line edit, which is what receives the key below.
        combo.setFreeText(true);
        combo.setDataSource(&items.source);
        combo.setDataField("Name");
        QTest::keyClick(&edit, Qt::Key_S, Qt::AltModifier);
        QTest::keyClick(&memo, Qt::Key_S, Qt::AltModifier);
        QTest::keyClick(combo.lineEdit(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(edit.text(), QStringLiteral("Item 1"));
        QCOMPARE(memo.toPlainText(), QStringLiteral("Item 1"));
        QCOMPARE(combo.currentText(), QStringLiteral("Item 1"));
        QCOMPARE(items.table.state(), DatasetState::Browse);
        // The same key without Alt does start an edit, so the unchanged texts above are due to the
        // modifier.
        QTest::keyClick(&edit, Qt::Key_S);
        QCOMPARE(items.table.state(), DatasetState::Edit);
    }

    // Audit stamps and the like: no control changes them, whatever the dataset allows.
    void readOnlyFieldsOfTheSource()
    {
        uitest::Items items;
        // Given in lower case on purpose: field names are compared without regard to case.
        items.source.setReadOnlyFields({"name"});
        ui::BoundEdit name;
        name.setDataSource(&items.source);
        name.setDataField("Name");
        ui::BoundEdit code;
        code.setDataSource(&items.source);
        code.setDataField("Code");
        QVERIFY(name.isReadOnly());
        QVERIFY(!code.isReadOnly());
        // A direct write through the link is refused as well, so the rule does not rest on the
        // control being read-only.
        QVERIFY(!name.link().write("Typed"));
        QCOMPARE(items.table.value("Name").toString(), QStringLiteral("Item 1"));
    }

    void lookupComboDropDownHookAndReadOnly()
    {
        uitest::Items items;
        Taxes taxes(items.catalog, "Tax", {{1, "GST", "Goods tax"}});
        // Without auto edit the combo is read-only until the dataset itself is put into Edit.
        items.source.setAutoEdit(false);
        ui::LookupComboBox combo;
        combo.setListFields("ID", {"TaxCode"});
        combo.setListDataset(&taxes.table);
        combo.setDataSource(&items.source);
        combo.setDataField("TaxID");
        combo.setButtonVisible(true);
        QSignalSpy dropping(&combo, &ui::LookupComboBox::aboutToDropDown);
        QSignalSpy button(&combo, &ui::LookupComboBox::buttonClicked);
        int asked = 0;
        // The hook is asked before the list opens, and false keeps it closed. Counting the calls
        // shows that it is asked once for each attempt.
        combo.setBeforeDropDown([&] {
            ++asked;
            return false;
        });
        combo.show();
        combo.showPopup();
        // The signal is sent even when the hook then keeps the list closed.
        QCOMPARE(dropping.count(), 1);
        QCOMPARE(asked, 1);
        QVERIFY(!combo.comboBox()->view()->isVisible());

        QVERIFY(combo.isReadOnly());
        QVERIFY(!combo.choose(0));
        QCOMPARE(items.table.state(), DatasetState::Browse);
        // The fixture leaves TaxID null, so an invalid value shows that the refused choice wrote
        // nothing.
        QVERIFY(!items.table.value("TaxID").isValid());
        // Once the record is being edited, the same combo accepts a choice.
        items.table.edit();
        QVERIFY(!combo.isReadOnly());
        combo.setBeforeDropDown([] { return true; });
        combo.showPopup();
        QVERIFY(combo.comboBox()->view()->isVisible());
        combo.comboBox()->hidePopup();
        QVERIFY(combo.choose(0));
        QCOMPARE(items.table.value("TaxID").toInt(), 1);

        QTest::mouseClick(combo.button(), Qt::LeftButton);
        QCOMPARE(button.count(), 1);
    }

    void valueControlsWriteTheirFields()
    {
        uitest::Items items;
        ui::BoundCheckBox check;
        check.setDataSource(&items.source);
        check.setDataField("Taxable");
        ui::BoundComboBox terms;
        terms.setItems({{"Cash", 0}, {"7 days", 7}, {"30 days", 30}});
        terms.setDataSource(&items.source);
        terms.setDataField("Qty");
        ui::BoundRadioGroup kind;
        kind.setItems({{"Taxed", true}, {"Exempt", false}});
        kind.setDataSource(&items.source);
        kind.setDataField("Taxable");
        QVERIFY(!check.isChecked());
        QCOMPARE(terms.currentIndex(), -1); // 10 is not one of the items
        // Taxable is null, which matches neither Taxed nor Exempt, so no button is marked. The
        // check box has no such third state here and shows unchecked.
        QCOMPARE(kind.checkedIndex(), -1);

        check.click();
        QCOMPARE(items.table.value("Taxable").toBool(), true);
        QVERIFY(check.isChecked());
        // The radio group is bound to the same field and follows the check box without being
        // touched.
        QCOMPARE(kind.checkedIndex(), 0);
        // Qt sends activated for a choice by the user and not for setCurrentIndex, so the test
        // sends it itself.
        emit terms.activated(2);
        QCOMPARE(items.table.value("Qty").toInt(), 30);
        QCOMPARE(terms.currentText(), QStringLiteral("30 days"));
        // Cancelling brings back the null and the 10, and the controls must return to showing
        // neither.
        items.table.cancel();
        QVERIFY(!check.isChecked());
        QCOMPARE(terms.currentIndex(), -1);

        items.source.setAutoEdit(false);
        // A check box flips itself on a click, so when no edit may start it has to be set back to
        // the field's value.
        check.click();
        QVERIFY(!check.isChecked());
        QCOMPARE(items.table.state(), DatasetState::Browse);
    }

    // The controls of a layout name their fields; one that names a field but shows none is a
    // fault of the layout.
    void bindControlsByTheirFieldNames()
    {
        uitest::Items items;
        QWidget root;
        auto* name = new ui::BoundEdit(&root);
        name->setProperty("dataField", "Name");
        auto* taxable = new ui::BoundCheckBox(&root);
        taxable->setProperty("dataField", "Taxable");
        auto* plain = new QLineEdit(&root);
        ui::BindControls(&root, &items.source);
        QCOMPARE(name->text(), QStringLiteral("Item 1"));
        // The addresses are compared: the control must use the very formatter of the source it was
        // bound to.
        QCOMPARE(&name->link().dataSource()->formatter(), &items.source.formatter());
        QCOMPARE(taxable->link().fieldName(), QStringLiteral("Taxable"));
        QVERIFY(plain->text().isEmpty());
        // A plain line edit can't show a field, so naming one on it makes the binding throw, while
        // without the property it was passed over.
        plain->setProperty("dataField", "Code");
        QVERIFY_THROWS_EXCEPTION(std::logic_error, ui::BindControls(&root, &items.source));
    }

    void dateAndSpinEdits()
    {
        uitest::Items items;
        ui::FormatSettings s;
        s.dateFormat = "dd/mmm/yyyy";
        const ui::Formatter company(s);
        items.source.setFormatter(&company);
        ui::BoundDateEdit day;
        day.setDataSource(&items.source);
        day.setDataField("Day");
        ui::BoundSpinBox qty;
        qty.setDataSource(&items.source);
        qty.setDataField("Qty");
        // The company's "mmm" for a month name becomes "MMM" in Qt's notation, where small m means
        // minutes.
        QCOMPARE(day.displayFormat(), QStringLiteral("dd/MMM/yyyy"));
        // Trimmed because the box may show blanks in place of a missing date.
        QCOMPARE(day.text().trimmed(), QString()); // no date yet
        // Qty is an integer field, which sets the box to no decimals.
        QCOMPARE(qty.decimals(), 0);
        QCOMPARE(qty.value(), 10.0);

        day.setDate(QDate(2026, 12, 19));
        QVERIFY(day.commit());
        QCOMPARE(items.table.value("Day").toDate(), QDate(2026, 12, 19));
        QCOMPARE(day.text(), QStringLiteral("19/Dec/2026"));
        qty.setValue(12);
        items.table.post(); // the spin box writes what it holds first
        QCOMPARE(items.table.value("Qty").toInt(), 12);

        // Delete empties the date, and the field becomes null instead of holding the box's minimum
        // date.
        QTest::keyClick(&day, Qt::Key_Delete);
        QVERIFY(!items.table.value("Day").isValid());
        // The spin box has to follow to the next row, whose quantity is 20.
        items.table.next();
        QCOMPARE(qty.value(), 20.0);
    }

    void pictureFromFileAndClipboard()
    {
        db::MemoryCatalog catalog;
        db::MemoryTable table(catalog);
        db::TableDef t;
        t.name = "Pictures";
        t.columns = {{"Image", FieldType::Graphic, 0, {}}};
        t.primaryKey = {"RecordID"};
        table.setTableName("Pictures");
        table.createTable(t);
        table.open();
        table.append();
        table.post();
        testsupport::ScriptedPrompt prompt;
        ui::DataSource source;
        source.setPrompt(&prompt);
        source.setDataset(&table);
        ui::BoundImage image;
        image.setDataSource(&source);
        image.setDataField("Image");
        QVERIFY(!image.hasImage());

        QTemporaryDir dir;
        QFile picture(dir.filePath("red.png"));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write(png(Qt::red));
        picture.close();
        QFile text(dir.filePath("notes.png"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        // The name ends in .png but the content does not match, so the refusal has to come from
        // reading the file.
        text.write("not a picture");
        text.close();

        QVERIFY(!image.loadFromFile(text.fileName()));
        QCOMPARE(prompt.errors.size(), 1);
        QFile huge(dir.filePath("huge.png"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // Growing the file by resize gives it its size without writing 32 MB of data. One byte
        // over the limit is enough to be refused.
        QVERIFY(huge.resize(ui::BoundImage::kMaxFileSize + 1));
        huge.close();
        QVERIFY(!image.loadFromFile(huge.fileName()));
        QCOMPARE(prompt.errors.size(), 2);
        QVERIFY(prompt.errors.last().endsWith("is larger than 32 MB"));
        // Neither refused file may have started an edit.
        QVERIFY(!table.isEditing());
        QVERIFY(image.loadFromFile(picture.fileName()));
        QVERIFY(image.hasImage());
        QCOMPARE(image.image().pixelColor(0, 0), QColor(Qt::red));
        table.post();
        // The field holds the same bytes as the file.
        QCOMPARE(table.value("Image").toByteArray(), png(Qt::red));

        QVERIFY(image.clearImage());
        QVERIFY(!image.hasImage());
        // Clearing stores a null, not an empty picture.
        QVERIFY(!table.value("Image").isValid());

        QImage blue(2, 2, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        QApplication::clipboard()->setImage(blue);
        // Some platforms keep no clipboard picture. Reading it back at once tells that apart from
        // a fault in the paste.
        if (QApplication::clipboard()->image().isNull())
            QSKIP("no clipboard on this platform");
        QVERIFY(image.pasteFromClipboard());
        QCOMPARE(image.image().pixelColor(1, 1), QColor(Qt::blue));
        // Emptied first, or the copy check below would pass on the picture placed there earlier.
        QApplication::clipboard()->clear();
        QVERIFY(image.copyToClipboard());
        QCOMPARE(QApplication::clipboard()->image().pixelColor(0, 0), QColor(Qt::blue));
    }

    void recordViewLaysOutChosenFields()
    {
        uitest::Items items;
        items.table.fieldByName("Name").setLabel("Item Name");
        Taxes taxes(items.catalog, "Tax", {{1, "GST", "Goods tax"}});
        ui::RecordView view;
        // The look-up is registered before the fields are laid out, so that TaxID gets a look-up
        // combo instead of a plain number edit.
        view.setLookup("TaxID", &taxes.table, "ID", {"TaxCode", "Description"});
        view.setDataSource(&items.source);
        // "Nothing" is not a field of the table. It is left out without an error.
        view.setFields({"Name", "Qty", "Taxable", "TaxID", "Nothing"});
        QCOMPARE(view.shownFields(), (QStringList{"Name", "Qty", "Taxable", "TaxID"}));
        QCOMPARE(view.label("Name")->text(), QStringLiteral("Item Name"));
        // The editor is found by field name in any case, and its class follows the field's type.
        QVERIFY(qobject_cast<ui::BoundEdit*>(view.editor("name")));
        QVERIFY(qobject_cast<ui::BoundCheckBox*>(view.editor("Taxable")));
        auto* tax = qobject_cast<ui::LookupComboBox*>(view.editor("TaxID"));
        QVERIFY(tax);
        QCOMPARE(view.firstEditor(), view.editor("Name"));
        QVERIFY(tax->choose(0));
        QCOMPARE(items.table.value("TaxID").toInt(), 1);
        QCOMPARE(qobject_cast<ui::BoundEdit*>(view.editor("Qty"))->text(), QStringLiteral("10"));
    }

    // The first part of a hint, up to the bar, is the tool tip and the second the status tip. A
    // hint without a bar serves as both, and with no hint the tool tip falls back to the plain
    // caption.
    void actionCaptionsAndHints_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("statusTip");
        QTest::newRow("plain hint") << "&Save"
                                    << "Save all updates and continue editing"
                                    << "Save"
                                    << "Save all updates and continue editing"
                                    << "Save all updates and continue editing";
        QTest::newRow("two-part hint") << "Sho&w All"
                                       << "Show all|Show all records"
                                       << "Show All"
                                       << "Show all"
                                       << "Show all records";
        // A doubled ampersand stands for a real one and a single one marks the shortcut letter, so
        // "&& &L" becomes "& L".
        QTest::newRow("double ampersand") << "Options && &Layouts"
                                          << ""
                                          << "Options & Layouts"
                                          << "Options & Layouts"
                                          << "";
    }
    void actionCaptionsAndHints()
    {
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(QString, plain);
        QFETCH(QString, toolTip);
        QFETCH(QString, statusTip);
        ui::Action a(caption, hint);
        QCOMPARE(a.text(), caption);
        QCOMPARE(ui::Action::plainCaption(a.caption()), plain);
        QCOMPARE(a.toolTip(), toolTip);
        QCOMPARE(a.statusTip(), statusTip);
    }

    void guardsPutBackOnException()
    {
        uitest::Items items;
        QProgressBar bar;
        // Hidden at the start, so that the last check shows the progress guard putting the earlier
        // state back.
        bar.hide();
        try {
            // The guards are local to the try block. Their destructors run in reverse order while
            // the exception leaves it, before the handler is entered.
            ui::WaitCursor wait;
            ui::ControlsDisabled hold(items.table);
            ui::ProgressGuard progress(&bar, 10);
            QVERIFY(QApplication::overrideCursor());
            QVERIFY(items.table.controlsDisabled());
            progress.step();
            QCOMPARE(bar.value(), 1);
            throw std::runtime_error("stop");
        } catch (const std::runtime_error&) {
        }
        // The handler is empty, so whatever is restored here was restored by the guards
        // themselves.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!items.table.controlsDisabled());
        QVERIFY(bar.isHidden());
    }
};

QTEST_MAIN(TestBoundControls)
#include "tst_uicontrols.moc"
