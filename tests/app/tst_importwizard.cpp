// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The import and export wizards through their pages on both engines, over the records' own
// rules: mapping by the column headings, the address from its parts, the four modes against
// stored customers, Back and Cancel leaving the database alone, a refused row logged while the
// rest go in, the store surviving a killed process whole or not at all, and a list exported
// and imported again with its accented characters.
#include <iostream>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/UExchangeCommands.h"
#include "company/UdmodMain2.h"
#include "maintenance/UTextSettings.h"
#include "maintenance/UdgExportWizard.h"
#include "maintenance/UdgImportWizard.h"
#include "platform/db/Currency.h"
#include "platform/ui/DataGrid.h"
#include "records/URecordImport.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecords.h"
#include "tests/support/CompanyFixture.h"
#include "tests/support/Mnemonics.h"
#include "ui_UTextSettings.h"
#include "ui_UdgExportWizard.h"
#include "ui_UdgImportErrorLog.h"
#include "ui_UdgImportWizard.h"

using testsupport::CompanyFixture;

namespace {

// storeAtomicWhenKilled runs this program again as the child, so both processes agree on this
// count. The import has to be big enough for its store to still be running when the kill arrives.
constexpr int kKilledRows = 40000;

// The number is padded to six digits, so 42 gives "Customer 000042". storeAtomicWhenKilled finds
// the child's rows by the "Customer " prefix, which none of the names inserted by init() has.
QString customerName(int i)
{
    return QStringLiteral("Customer %1").arg(i, 6, 10, QLatin1Char('0'));
}

// The child's side of storeAtomicWhenKilled: it stages a large import, announces the store on
// standard output and then stores. The parent times its kill by the first line and judges the
// outcome by whether the second one arrived.
int runChild(const QString& mode, testsupport::ChildCompany& c)
{
    if (mode != QLatin1String("store"))
        return 2;
    // TdmodRecords is built on docs, so docs comes first and, being a local, is destroyed last.
    TdmodDocData docs(*c.module, c.prompt, c.services);
    TdmodRecords records(*c.module, docs);
    std::vector<QStringList> rows;
    for (int i = 0; i < kKilledRows; ++i)
        rows.push_back({customerName(i), QStringLiteral("555-%1").arg(i)});
    // Fields go by position: column 0 of each row is the name and column 1 the telephone. The rest
    // of the plan keeps its defaults.
    TImportPlan plan;
    plan.Fields = {QStringLiteral("Name"), QStringLiteral("Tel")};
    auto staged = StageRecordImport(records, plan, rows);
    // endl flushes the line at once; output to a pipe is otherwise buffered and the parent would
    // wait in vain. It comes after staging, so the kill is aimed at Store() and not at the
    // preparation.
    std::cout << "storing" << std::endl;
    staged->Store();
    // Printed only once Store() has returned. When the parent finds this word, it expects every
    // row in the table.
    std::cout << "stored" << std::endl;
    return 0;
}

// Picks a caption from the heading menu as soon as it opens.
void chooseFromMenu(const QString& caption)
{
    // The opened menu keeps the simulated click from returning, so the choice is queued beforehand
    // and runs from the event loop while the menu is up. Call this before the click, never after
    // it.
    QTimer::singleShot(0, [caption] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // The caption has to match exactly. With no match the menu is closed below without a
        // choice, which lets the waiting click return and leaves the mapping as it was for the
        // test to report.
        for (QAction* a : menu->actions())
            if (a->text() == caption) {
                menu->close();
                a->trigger();
                return;
            }
        menu->close();
    });
}

} // namespace

// One company serves all the tests; init() puts its customers and items back before each of them,
// and each test makes its own wizards. An import test goes through toPreview(), mapByHeading(),
// run() and finish() in that order. Answers to the wizard's questions are queued on the fixture's
// prompt before the click that raises them, and cleanup() checks that they were all used.
class TestImportWizard : public QObject {
    Q_OBJECT

    std::unique_ptr<CompanyFixture> f_;
    // docs_ is built on the module of f_, and records_ on both, so the three are created in this
    // order and released in reverse.
    std::unique_ptr<TdmodDocData> docs_;
    std::unique_ptr<TdmodRecords> records_;
    // Removed with its files when the test object goes. Tests share it, so a file name used for
    // several data rows is written over each time.
    QTemporaryDir dir_;

    db::Session& session() { return f_->module->dbMainSession(); }
    // Reads through a new session and not the module's own, so a check sees what the database
    // shows to another user and not the state of the wizard's connection.
    int count(const QString& sql, const db::Params& params = {})
    {
        return f_->database.openSession()->selectValue(sql, params).toInt();
    }
    // As count(), but for a value of any type. A row that does not exist ends up as an empty
    // string after toString(); the Update case of modes() relies on this for Delta.
    QVariant stored(const QString& sql, const db::Params& params = {})
    {
        return f_->database.openSession()->selectValue(sql, params);
    }
    // The bytes go out untranslated, since the file is not opened in text mode: CRLF stays CRLF
    // and a test controls the exact content. Opening for writing empties an earlier file of the
    // same name.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        return path;
    }
    TRecordExchange exchange() { return RecordExchangeOf(*records_, nullptr); }
    // btnOK is the forward button on each page, and on the review page it is also the one that
    // stores and closes; see finish().
    void next(TdlgWizard& w) { QTest::mouseClick(w.btnOK, Qt::LeftButton); }

    // Clicks a heading of the preview and chooses from its menu.
    void mapByHeading(TdgImportWizard& w, int column, const QString& caption)
    {
        QHeaderView* header = w.ui->grdPreview->horizontalHeader();
        // Must come before the click, which does not return until the menu has closed.
        chooseFromMenu(caption);
        // The point lies four pixels inside the heading's left edge, in the coordinates of the
        // header's viewport, which is the widget that receives the click.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 4, 4));
    }
    // Destination, file and text settings, then the preview page.
    void toPreview(TdgImportWizard& w, QRadioButton* destination, const QString& path)
    {
        // The wizard has to be visible to take mouse clicks, and checks such as
        // btnViewLog->isVisible() in modes() depend on it too.
        w.show();
        next(w);
        destination->setChecked(true);
        next(w);
        w.ui->edtFileName->setText(path);
        // The first of these two clicks leaves the file page, the second accepts the text settings
        // as they stand.
        next(w);
        next(w);
        // A failed QCOMPARE in a helper returns from the helper only. The calling test is marked
        // as failed but carries on, so the first message in the log is the one to read.
        QCOMPARE(w.GetActivePageIndex(), int(TdgImportWizard::pgPreview));
    }
    // From the preview through the mode page and the run, to the review page.
    void run(TdgImportWizard& w, QRadioButton* mode)
    {
        // Leaves the preview, so the columns must be mapped by now; readySummary() shows the
        // wizard refusing to go on without a mapping.
        next(w);
        mode->setChecked(true);
        next(w);
        QCOMPARE(w.GetActivePageIndex(), int(TdgImportWizard::pgReady));
        // The ready page asks for confirmation. The answer is queued first because the question
        // comes up inside the click.
        f_->prompt.answer(ui::Answer::Yes);
        // This click runs the import into the staged result that w.Staged() gives. The database is
        // unchanged until finish().
        next(w);
        QVERIFY2(f_->prompt.errors.isEmpty(), qPrintable(f_->prompt.errors.join('|')));
        QCOMPARE(w.GetActivePageIndex(), int(TdgImportWizard::pgReview));
    }
    // Confirms the reviewed result. This is the step that writes the staged rows, after which the
    // dialog closes as accepted.
    void finish(TdgImportWizard& w)
    {
        f_->prompt.answer(ui::Answer::Yes);
        next(w);
        QVERIFY2(f_->prompt.errors.isEmpty(), qPrintable(f_->prompt.errors.join('|')));
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

private slots:
    void initTestCase()
    {
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        f_ = std::make_unique<CompanyFixture>();
        QVERIFY(f_->isValid());
        f_->openAsOwner();
        docs_ = std::make_unique<TdmodDocData>(*f_->module, f_->prompt, f_->services);
        records_ = std::make_unique<TdmodRecords>(*f_->module, *docs_);
        // Inserted once for the whole run, as init() empties only the customer and item tables.
        // badRowLogged() expects this group to be preselected and its items to land in it.
        session().execute(
            QStringLiteral("INSERT INTO \"InvSGrp\" (\"ID\", \"Name\") VALUES ('G1', 'Parts')"));
    }
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // what an earlier one imported.
    void init()
    {
        for (const char* table : {"Recipient", "InvtList"})
            session().execute(QStringLiteral("DELETE FROM \"%1\"").arg(QLatin1String(table)));
        // Type 1 marks customers; the vendors imported in exportThenImport() get type 2. Alpha has
        // a telephone number and a three-line address, so that an update can be seen to replace
        // one line and keep the rest.
        session().execute(QStringLiteral(
            "INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", \"Tel\", \"Address\") VALUES "
            "('A', 1, 'Alpha', '111', '1 Old Rd\r\nOldtown\r\nUK'), ('B', 1, 'Beta', NULL, "
            "NULL), ('G', 1, 'Gamma', NULL, NULL)"));
        // The prompt lives as long as the fixture, so messages of an earlier test would otherwise
        // show up in this one's checks.
        f_->prompt.errors.clear();
        f_->prompt.shown.clear();
    }
    // An answer left in the queue means that a question the test expected was never asked. Without
    // this check it would also answer the first question of the next test.
    void cleanup() { QCOMPARE(f_->prompt.replies.size(), std::size_t(0)); }
    void cleanupTestCase()
    {
        // The reverse of the order of creation: records_ uses docs_, and both use the module owned
        // by f_.
        records_.reset();
        docs_.reset();
        f_.reset();
    }

    void mapping_data()
    {
        QTest::addColumn<bool>("items");
        QTest::addColumn<QStringList>("clicks"); // column:caption
        QTest::addColumn<QStringList>("headings");
        // An unmapped column is headed "Field" and its index from zero, so three columns start as
        // Field0, Field1 and Field2.
        QTest::newRow("a caption on a column") << false << QStringList{"2:Business Name"}
                                               << QStringList{"Field0", "Field1", "Business Name"};
        // A field belongs to one column at a time. Giving "Business Name" to column 0 takes it
        // from column 2, whose heading falls back to Field2.
        QTest::newRow("the same caption moves to the second column")
            << false << QStringList{"2:Business Name", "0:Business Name", "1:Tel"}
            << QStringList{"Business Name", "Tel", "Field2"};
        QTest::newRow("None unmaps") << false << QStringList{"1:Email", "1:None"}
                                     << QStringList{"Field0", "Field1", "Field2"};
        // The heading can differ from the menu's caption: "Unit of Measure (UM)" is chosen but
        // "UM" is shown.
        QTest::newRow("an item's unit shows as UM")
            << true << QStringList{"0:Unit of Measure (UM)", "2:ProductID"}
            << QStringList{"UM", "Field1", "ProductID"};
    }
    void mapping()
    {
        QFETCH(bool, items);
        QFETCH(QStringList, clicks);
        TdgImportWizard w(*f_->module, exchange());
        toPreview(w, items ? w.ui->rbInventory : w.ui->rbCustomers,
                  file(QStringLiteral("three.csv"), "a,b,c\r\nd,e,f\r\n"));
        // The unmapping choice heads the list for both destinations.
        QCOMPARE(w.MappingCaptions().first(), QStringLiteral("None"));
        // "2:Business Name" splits into column 2 and the caption, which is all that follows the
        // first colon.
        for (const QString& click : clicks)
            mapByHeading(w, click.section(':', 0, 0).toInt(), click.section(':', 1));
        QTEST(w.ColumnHeadings(), "headings");
    }

    // The ready page tells what will happen; nothing mapped stops the preview page.
    void readySummary()
    {
        TdgImportWizard w(*f_->module, exchange());
        toPreview(w, w.ui->rbCustomers, file(QStringLiteral("s.csv"), "Name,Tel\r\nA,1\r\n"));
        // The next check compares the whole list of errors, so it has to start empty.
        f_->prompt.errors.clear();
        next(w);
        QCOMPARE(f_->prompt.errors,
                 QStringList{"You have not mapped any of the columns. Click on the column "
                             "headings one at a time to Map fields from the source to fields in "
                             "the destination"});
        f_->prompt.errors.clear();
        // Tel alone is enough to leave the preview. The missing name is noticed one page later, on
        // leaving the mode page, because what is needed depends on the mode.
        mapByHeading(w, 1, QStringLiteral("Tel"));
        next(w);
        w.ui->rbAppendNewOnly->setChecked(true);
        next(w);
        // No name column: every row would be refused or match nothing.
        QCOMPARE(f_->prompt.errors.size(), 1);
        QCOMPARE(w.GetActivePageIndex(), int(TdgImportWizard::pgMode));
        f_->prompt.errors.clear();
        // Going back keeps the mapping: Tel is not chosen again, yet the summary below lists it
        // for Field1.
        QTest::mouseClick(w.btnBack, Qt::LeftButton);
        mapByHeading(w, 0, QStringLiteral("Business Name"));
        // With a header row the data begin at row 2, which the summary gives as the start row.
        w.ui->chkHeader->setChecked(true);
        next(w);
        next(w);
        // Business Name is listed first although Tel was mapped first, so the list does not follow
        // the order of the clicks.
        QCOMPARE(w.ui->memReady->toPlainText(),
                 QStringLiteral("Destination : Customer List\nTotal Fields To Import :  2\nStart "
                                "Import At Row : 2\nImport Mode : Append New Only\n\n"
                                "DESTINATION => SOURCE\nBusiness Name => Field0\nTel => Field1"));
        // Cancel asks for confirmation too, even though nothing has been imported yet.
        f_->prompt.answer(ui::Answer::Yes);
        QTest::mouseClick(w.btnCancel, Qt::LeftButton);
    }

    void address_data()
    {
        QTest::addColumn<QStringList>("parts"); // captions of columns 1.. (column 0 is the name)
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("address");
        // Parts that are missing leave no blank lines or stray spaces behind.
        QTest::newRow("City only")
            << QStringList{"City/ Suburb"} << QByteArray("Acme,Springfield") << "Springfield";
        // City, state and post code share one line, parted by spaces; the street comes before it
        // and the country after it, with CRLF between the lines.
        QTest::newRow("every part")
            << QStringList{"Street Address", "City/ Suburb", "State/ Province", "ZIP/ Post Code",
                           "Country/ Region"}
            << QByteArray("Acme,1 Main St,Springfield,IL,62701,USA")
            << "1 Main St\r\nSpringfield IL 62701\r\nUSA";
        // The columns come with the country first, but the address still begins with the street:
        // the order follows the meaning of the parts. The quoted comma stays within the street.
        QTest::newRow("street and country")
            << QStringList{"Country/ Region", "Street Address"}
            << QByteArray("Acme,NZ,\"2 Quay, Level 3\"") << "2 Quay, Level 3\r\nNZ";
    }
    void address()
    {
        QFETCH(QStringList, parts);
        QFETCH(QByteArray, row);
        TdgImportWizard w(*f_->module, exchange());
        // There is no heading line and the header box stays off, so the only row is imported as
        // data.
        toPreview(w, w.ui->rbCustomers, file(QStringLiteral("a.csv"), row + "\r\n"));
        mapByHeading(w, 0, QStringLiteral("Business Name"));
        // Column 0 holds the name, so the first part is in column 1.
        for (int i = 0; i < parts.size(); ++i)
            mapByHeading(w, i + 1, parts.at(i));
        run(w, w.ui->rbAppend);
        finish(w);
        QTEST(stored(QStringLiteral("SELECT \"Address\" FROM \"Recipient\" WHERE \"Name\" = "
                                    "'Acme'"))
                  .toString(),
              "address");
    }

    // Three stored customers and four rows: a letter-case variant of a stored name, two new
    // names and a second row of one of them.
    void modes_data()
    {
        // Counted from 1; modes() takes one off to pick the radio button.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("alpha"); // Tel and address of Alpha afterwards
        QTest::addColumn<QString>("delta"); // Tel of Delta afterwards
        QTest::addColumn<QStringList>("errors");
        // Alpha as init() stored it, for the modes that must not touch an existing customer.
        const QString keep = QStringLiteral("111|1 Old Rd\r\nOldtown\r\nUK");
        // The source row "alpha,,Newtown" replaces the city line only. Its empty Tel does not wipe
        // the stored 111, and street and country stay.
        const QString merged = QStringLiteral("111|1 Old Rd\r\nNewtown\r\nUK");
        // Rows are numbered as in the file, heading included: alpha is row 2 and the second Delta
        // row 5. That one is refused because of the Delta added from row 3 of the same file, so
        // Delta keeps 444.
        QTest::newRow("Append") << 1 << "4, Records Added : 2, Records Updated : 0, Errors : 2"
                                << "Alpha,Beta,Delta,Epsilon,Gamma" << keep << "444"
                                << QStringList{"Row 2: Customer Name (alpha) already exists in "
                                               "the database",
                                               "Row 5: Customer Name (Delta) already exists in "
                                               "the database"};
        // Only alpha matches a stored customer. Delta and Epsilon are passed over without being
        // counted as errors, so Delta has no telephone to read afterwards.
        QTest::newRow("Update") << 2 << "4, Records Added : 0, Records Updated : 1, Errors : 0"
                                << "Alpha,Beta,Gamma" << merged << "" << QStringList{};
        // The second Delta row finds the one just added and updates it, so 444 becomes 999. That
        // makes two updates, alpha and Delta, beside the two additions.
        QTest::newRow("Update & Append")
            << 3 << "4, Records Added : 2, Records Updated : 2, Errors : 0"
            << "Alpha,Beta,Delta,Epsilon,Gamma" << merged << "999" << QStringList{};
        // Names that exist already are skipped without an error, which is the difference from
        // Append. The first Delta row wins and 444 stays.
        QTest::newRow("Append New Only")
            << 4 << "4, Records Added : 2, Records Updated : 0, Errors : 0"
            << "Alpha,Beta,Delta,Epsilon,Gamma" << keep << "444" << QStringList{};
    }
    void modes()
    {
        QFETCH(int, mode);
        TdgImportWizard w(*f_->module, exchange());
        toPreview(w, w.ui->rbCustomers,
                  file(QStringLiteral("m.csv"), "Name,Tel,City\r\nalpha,,Newtown\r\nDelta,444,\r\n"
                                                "Epsilon,555,\r\nDelta,999,\r\n"));
        w.ui->chkHeader->setChecked(true);
        mapByHeading(w, 0, QStringLiteral("Business Name"));
        mapByHeading(w, 1, QStringLiteral("Tel"));
        mapByHeading(w, 2, QStringLiteral("City/ Suburb"));
        // The order has to match the mode numbers of modes_data().
        QRadioButton* modes[] = {w.ui->rbAppend, w.ui->rbUpdate, w.ui->rbUpdateAppend,
                                 w.ui->rbAppendNewOnly};
        run(w, modes[mode - 1]);
        QFETCH(QString, summary);
        QCOMPARE(w.ui->lblSummary->text(),
                 QStringLiteral("Import Summary : Total Records In Source : ") + summary);
        QFETCH(QStringList, errors);
        QCOMPARE(w.Staged()->Errors, errors);
        // The log can be opened only when there is something in it.
        QCOMPARE(w.ui->btnViewLog->isVisible(), !errors.isEmpty());
        QFETCH(QString, names);
        // The expected total comes from the list of names: "Alpha,Beta,Gamma" has two commas and
        // so three customers. The label shows it before anything has been stored.
        QCOMPARE(w.ui->lblTotal->text(),
                 QStringLiteral("Total Records After Import : %1").arg(names.count(',') + 1));
        finish(w);
        QStringList got;
        const std::unique_ptr<db::Session> s = f_->database.openSession();
        const db::Result rows = s->select(
            QStringLiteral("SELECT \"Name\" FROM \"Recipient\" WHERE \"Type\" = 1 ORDER BY 1"));
        for (std::size_t r = 0; r < rows.size(); ++r)
            got << rows.value(r, QStringLiteral("Name")).toString();
        // The stored spelling survives an update: the file says "alpha", but the list still
        // expects "Alpha".
        QCOMPARE(got.join(','), names);
        QTEST(stored("SELECT \"Tel\" FROM \"Recipient\" WHERE \"ID\" = 'A'").toString() + '|' +
                  stored("SELECT \"Address\" FROM \"Recipient\" WHERE \"ID\" = 'A'").toString(),
              "alpha");
        QTEST(stored("SELECT \"Tel\" FROM \"Recipient\" WHERE \"Name\" = 'Delta'").toString(),
              "delta");
        QCOMPARE(count("SELECT count(*) FROM \"Recipient\" WHERE \"Name\" IS NULL OR \"Name\" = "
                       "''"),
                 0);
    }

    // While the result is reviewed nothing is written and nothing is held: another user can
    // store meanwhile; Back and then Cancel leave the database as it was.
    void backLeavesDatabaseUnchanged()
    {
        TdgImportWizard w(*f_->module, exchange());
        toPreview(w, w.ui->rbCustomers, file(QStringLiteral("b.csv"), "Delta\r\nalpha\r\n"));
        mapByHeading(w, 0, QStringLiteral("Business Name"));
        run(w, w.ui->rbUpdateAppend);
        // Delta is new, while alpha matches the stored Alpha whatever its letter case. The review
        // grid lists both, the added and the updated row.
        QCOMPARE(w.Staged()->Added, 1);
        QCOMPARE(w.ui->grdReview->model()->rowCount(), 2);
        // A second user writes to the same table during the review. A write transaction held open
        // by the wizard could block this insert or make it fail.
        std::unique_ptr<TdmodMain2> other = f_->otherModule();
        other->dbMainSession().execute(QStringLiteral(
            "INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\") VALUES ('O', 1, 'Other')"));
        // Back discards the staged result and therefore asks first; the null Staged() below
        // confirms that it is gone.
        f_->prompt.answer(ui::Answer::Yes);
        QTest::mouseClick(w.btnBack, Qt::LeftButton);
        QCOMPARE(w.GetActivePageIndex(), int(TdgImportWizard::pgReady));
        QVERIFY(!w.Staged());
        f_->prompt.answer(ui::Answer::Yes);
        QTest::mouseClick(w.btnCancel, Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        // The three customers of init() and the one the other user stored.
        QCOMPARE(count("SELECT count(*) FROM \"Recipient\""), 4);
        QCOMPARE(count("SELECT count(*) FROM \"Recipient\" WHERE \"Name\" = 'Delta'"), 0);
    }

    // An item whose price is no number is refused and logged; the others go in, to the sub
    // group chosen.
    void badRowLogged()
    {
        TdgImportWizard w(*f_->module, exchange());
        // The pages are walked here without toPreview(), to look at the sub group on the
        // destination page before moving on.
        w.show();
        next(w);
        w.ui->rbInventory->setChecked(true);
        QCOMPARE(w.ui->cbxSubGroup->currentText(), QStringLiteral("Parts"));
        next(w);
        // There is no heading line, so numbering starts at 1 and the bad price is in row 2. The
        // last price is quoted for its comma and has to come out as 1200 in spite of the currency
        // sign and the separator.
        w.ui->edtFileName->setText(file(QStringLiteral("items.csv"),
                                        "P1,Widget,1.50\r\nP2,Bad,abc\r\nP3,Thing,\"$1,200.00\""));
        next(w);
        next(w);
        mapByHeading(w, 0, QStringLiteral("ProductID"));
        mapByHeading(w, 1, QStringLiteral("Description"));
        mapByHeading(w, 2, QStringLiteral("Cost Price"));
        run(w, w.ui->rbAppend);
        QCOMPARE(w.ui->lblSummary->text(),
                 QStringLiteral("Import Summary : Total Records In Source : 3, Records Added : 2, "
                                "Records Updated : 0, Errors : 1"));
        QString logged;
        // The log holds up the click that opens it, so its text is read from a queued call, which
        // then closes it to let the click return.
        QTimer::singleShot(0, [&logged] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String("dgImportErrorLog") && top->isVisible()) {
                    logged = top->findChild<QPlainTextEdit*>("memLog")->toPlainText();
                    static_cast<QDialog*>(top)->reject();
                }
        });
        QTest::mouseClick(w.ui->btnViewLog, Qt::LeftButton);
        QCOMPARE(logged, QStringLiteral("Row 2: \"abc\" is not a valid value for CostPrice"));
        finish(w);
        // Only the two good items arrived, both in the preselected group.
        QCOMPARE(count("SELECT count(*) FROM \"InvtList\" WHERE \"SubGrpID\" = 'G1'"), 2);
        QCOMPARE(stored("SELECT \"CostPrice\" FROM \"InvtList\" WHERE \"ProductID\" = 'P3'")
                     .value<db::Currency>(),
                 db::Currency::fromUnits(1200));
    }

    // The rows of an import are stored in one transaction: a process killed while storing
    // leaves all of them or none.
    void storeAtomicWhenKilled()
    {
        QProcess* child = testsupport::StartChild(QStringLiteral("store"), *f_, this);
        QByteArray line;
        // Staging the rows comes before the first line of output, hence the long wait. Empty lines
        // are skipped, and a timeout ends the loop with an empty line that fails the check below.
        while (line.isEmpty() && child->waitForReadyRead(120000))
            line = child->readLine().trimmed();
        QCOMPARE(line, QByteArray("storing"));
        // Gives the store a moment to get under way, so that the kill falls into the middle of it.
        QTest::qWait(15);
        // A killed process cannot clean up or roll back; undoing the half-done store is left to
        // the database.
        child->kill();
        // The output and the table are read only after the process has ended, when neither can
        // change on its account any more.
        QVERIFY(child->waitForFinished(30000));
        const bool stored = child->readAll().contains("stored");
        const int rows = count("SELECT count(*) FROM \"Recipient\" WHERE \"Name\" LIKE "
                               "'Customer %'");
        QCOMPARE(rows, stored ? kKilledRows : 0);
        // The test still passes in this case but has shown only a complete store, not an
        // interrupted one. The warning makes that visible in the log.
        if (stored)
            qWarning("the store finished before the kill");
    }

    // A list exported and imported again keeps é and €; the file is Windows-1252 with texts
    // qualified, numbers bare and a text that would run as a formula defused.
    void exportThenImport()
    {
        // The two characters test different things: é has the same byte in Latin-1 and
        // Windows-1252, while € exists only in the latter, as byte 80 hex.
        const QString name = QString::fromUtf8("Caf\u00e9 \u20ac");
        session().execute(QStringLiteral("UPDATE \"Recipient\" SET \"Name\" = ?, \"Remarks\" = "
                                         "'=1+2' WHERE \"ID\" = 'B'"),
                          {name});
        const QString path = dir_.filePath(QStringLiteral("CustomerList.csv"));
        {
            // The name was changed by SQL behind the query's back. Closing it makes the wizard
            // read the customers afresh.
            records_->qCustomers.close();
            TdgExportWizard w(*f_->module, exchange());
            w.show();
            next(w);
            QCOMPARE(w.ui->lblCount->text(), QStringLiteral("Records To Export : 3"));
            next(w);
            next(w);
            QString proposed;
            // Stands in for the file dialog and records the name and the type that the wizard
            // proposes.
            w.AskFileName = [&](const QString& p, const QString& ext) {
                proposed = p + '|' + ext;
                return path;
            };
            QTest::mouseClick(w.ui->btnBrowse, Qt::LeftButton);
            QCOMPARE(proposed, QStringLiteral("CustomerList.csv|CSV"));
            f_->prompt.answer(ui::Answer::Yes);
            next(w);
            QVERIFY2(f_->prompt.errors.isEmpty(), qPrintable(f_->prompt.errors.join('|')));
            QCOMPARE(w.GetActivePageIndex(), int(TdgExportWizard::pgDone));
            QCOMPARE(w.ui->lblSummary->text(),
                     QStringLiteral("Export Summary : Records Processed : 3, Errors : 0"));
        }
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        // Empty fields are written as nothing between the separators, without qualifiers. The
        // apostrophe put before "=1+2" makes a spreadsheet take it as text.
        QVERIFY2(bytes.contains("\"Caf\xE9 \x80\",,,,,,,,,\"'=1+2\"\r\n"), bytes.constData());
        // The line breaks of the address stay inside its qualifiers, so one record spans three
        // lines of the file.
        QVERIFY(bytes.contains("\"Alpha\",\"1 Old Rd\r\nOldtown\r\nUK\",,,,\"111\""));
        TdgImportWizard w(*f_->module, exchange());
        // The rows go in as vendors because the same names are still stored as customers, and
        // Append refuses a name that exists.
        toPreview(w, w.ui->rbVendors, path);
        mapByHeading(w, 0, QStringLiteral("Business Name"));
        mapByHeading(w, 1, QStringLiteral("Street Address"));
        run(w, w.ui->rbAppend);
        finish(w);
        QCOMPARE(stored("SELECT \"Name\" FROM \"Recipient\" WHERE \"Type\" = 2 AND \"Name\" "
                        "LIKE 'Caf%'")
                     .toString(),
                 name);
        // Three records came back as three, so the breaks within Alpha's address did not split its
        // record.
        QCOMPARE(count("SELECT count(*) FROM \"Recipient\" WHERE \"Type\" = 2"), 3);
    }

    void exportDialects_data()
    {
        // A custom type is written as separator, record end and qualifier, as in ";|LF|'".
        QTest::addColumn<QString>("type"); // CSV, Tab or the custom choices
        QTest::addColumn<QByteArray>("line");
        // Qualifiers inside a text are doubled, prices get two decimals and other numbers only
        // those they need. Numbers and False stand bare.
        QTest::newRow("CSV") << "CSV"
                             << QByteArray("\"P1\",\"Bolt \"\"M8\"\", zinc\",0,,,,1234.50,2.00,"
                                           "1.5,,,False,\"two\r\nlines\"\r\n");
        QTest::newRow("tab") << "Tab"
                             << QByteArray("\"P1\"\t\"Bolt \"\"M8\"\", zinc\"\t0\t\t\t\t1234.50\t"
                                           "2.00\t1.5\t\t\tFalse\t\"two\r\nlines\"\r\n");
        // The double quotes are not doubled here because they are not the qualifier. LF ends the
        // record only; the CRLF within the remarks is kept.
        QTest::newRow("semicolon, LF, apostrophe")
            << ";|LF|'"
            << QByteArray("'P1';'Bolt \"M8\", zinc';0;;;;1234.50;2.00;1.5;;;False;'two\r\nlines'"
                          "\n");
        // With nothing to protect them, a separator or a line break within a text turns into a
        // space. The comma after "M8" therefore leaves two spaces, and "two" and "lines" end up on
        // one line.
        QTest::newRow("no qualifier")
            << ",|CR|None"
            << QByteArray("P1,Bolt \"M8\"  zinc,0,,,,1234.50,2.00,1.5,,,False,two lines\r");
    }
    void exportDialects()
    {
        QFETCH(QString, type);
        session().execute(QStringLiteral(
            "INSERT INTO \"InvtList\" (\"ID\", \"ProductID\", \"Description\", \"QtyOnHand\", "
            "\"CostPrice\", \"SellingPrice\", \"MinStock\", \"NonStockItem\", \"Remarks\") VALUES "
            "('I1', 'P1', 'Bolt \"M8\", zinc', 0, 1234.5, 2, 1.5, FALSE, 'two\r\nlines')"));
        records_->qInvtList.close();
        TdgExportWizard w(*f_->module, exchange());
        w.show();
        w.ui->rbInventory->setChecked(true);
        next(w);
        next(w);
        Ui::TTextSettings& t = *w.ui->TextSettings->ui;
        // CSV needs no click, as it is the setting the page starts with.
        if (type == QLatin1String("Tab")) {
            t.rbTab->setChecked(true);
        } else if (type != QLatin1String("CSV")) {
            t.rbCustom->setChecked(true);
            const QStringList c = type.split('|');
            (c[0] == ";" ? t.rbSepSemicolon : t.rbSepComma)->setChecked(true);
            (c[1] == "LF" ? t.rbLF : t.rbCR)->setChecked(true);
            t.cbxQualifier->setCurrentText(c[2]);
        }
        next(w);
        const QString path = dir_.filePath(QStringLiteral("items.txt"));
        w.AskFileName = [&](const QString&, const QString&) { return path; };
        QTest::mouseClick(w.ui->btnBrowse, Qt::LeftButton);
        f_->prompt.answer(ui::Answer::Yes);
        next(w);
        QVERIFY2(f_->prompt.errors.isEmpty(), qPrintable(f_->prompt.errors.join('|')));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // init() emptied the item table, so the file holds this one item. Comparing the whole file
        // also shows that no heading line is written.
        QTEST(written.readAll(), "line");
    }

    // Every page of both wizards keeps its keyboard letters apart (with ZOLVO_SCREENSHOTS set
    // to a folder, each page is saved there as the user sees it).
    void everyPage()
    {
        const QString folder = qEnvironmentVariable("ZOLVO_SCREENSHOTS");
        QStringList clashes;
        // Clashes are collected and not reported at once, so that one run names every page that
        // has them. The check is made whether or not pictures are wanted.
        const auto shot = [&folder, &clashes](QWidget& w, const QString& name) {
            for (const QString& c : testsupport::MnemonicClashes(&w))
                clashes << name + QStringLiteral(": ") + c;
            if (folder.isEmpty())
                return;
            // Lets the page finish painting before it is captured.
            QTest::qWait(100);
            w.grab().save(folder + '/' + name + QStringLiteral(".png"));
        };
        {
            TdgImportWizard w(*f_->module, exchange());
            w.show();
            shot(w, "import0");
            next(w);
            w.ui->rbInventory->setChecked(true);
            shot(w, "import1");
            // Inventory was chosen only for the picture; the columns mapped below belong to
            // customers.
            w.ui->rbCustomers->setChecked(true);
            next(w);
            w.ui->edtFileName->setText(
                file(QStringLiteral("shot.csv"),
                     "Name,Street,City,Tel\r\nDelta Traders,1 Main St,Springfield,555-0101\r\n"
                     "Epsilon Ltd,\"2 Quay, Level 3\",Wellington,555-0102\r\n"));
            shot(w, "import2");
            next(w);
            shot(w, "import3");
            next(w);
            w.ui->chkHeader->setChecked(true);
            mapByHeading(w, 0, QStringLiteral("Business Name"));
            mapByHeading(w, 1, QStringLiteral("Street Address"));
            mapByHeading(w, 2, QStringLiteral("City/ Suburb"));
            shot(w, "import4");
            next(w);
            shot(w, "import5");
            next(w);
            shot(w, "import6");
            f_->prompt.answer(ui::Answer::Yes);
            next(w);
            shot(w, "import7");
            // Cancelling after the run asks whether to drop the result, so an answer has to be
            // waiting.
            f_->prompt.answer(ui::Answer::Yes);
            QTest::mouseClick(w.btnCancel, Qt::LeftButton);
        }
        TdgExportWizard w(*f_->module, exchange());
        w.show();
        shot(w, "export0");
        next(w);
        shot(w, "export1");
        next(w);
        w.ui->TextSettings->ui->rbCustom->setChecked(true);
        shot(w, "export2");
        next(w);
        w.ui->edtFileName->setText(dir_.filePath(QStringLiteral("CustomerList.csv")));
        shot(w, "export3");
        f_->prompt.answer(ui::Answer::Yes);
        next(w);
        shot(w, "export4");
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join('\n')));
    }

    // A double click on a memo of the list shows all of its text.
    void reviewShowsMemos()
    {
        session().execute(QStringLiteral("UPDATE \"Recipient\" SET \"Remarks\" = 'line 1\r\nline "
                                         "2' WHERE \"ID\" = 'A'"));
        records_->qCustomers.close();
        TdgExportWizard w(*f_->module, exchange());
        w.show();
        next(w);
        ui::DataGrid& grid = *w.ui->grdReview;
        // The column is looked up by name in the export's own list, so the test holds if columns
        // are added or moved.
        const int column = int(ExportColumns(TExchangeList::Customers).indexOf("Remarks"));
        const QRect cell = grid.visualRect(grid.model()->index(0, column));
        QString shown;
        // The memo window holds up the double click in the same way as the log in badRowLogged(),
        // so it is read and closed from a queued call.
        QTimer::singleShot(0, [&shown] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String("dgMemo") && top->isVisible()) {
                    shown = top->findChild<QPlainTextEdit*>("memLog")->toPlainText();
                    static_cast<QDialog*>(top)->reject();
                }
        });
        // Qt's item views act on a double click only when the same cell was pressed before; alone
        // it would be handled as a plain press and open nothing.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        // The stored CRLF comes back as a single line feed, since that is how the text widget
        // returns its line breaks.
        QCOMPARE(shown, QStringLiteral("line 1\nline 2"));
    }

    // A character the file's set lacks is named with its row instead of vanishing.
    void exportNamesLostCharacters()
    {
        // The Greek capital omega has no place in Windows-1252, while the rest of the name does.
        session().execute(QStringLiteral("UPDATE \"Recipient\" SET \"Name\" = ? WHERE \"ID\" = "
                                         "'G'"),
                          {QString::fromUtf8("\u03a9mega")});
        records_->qCustomers.close();
        TdgExportWizard w(*f_->module, exchange());
        w.show();
        next(w);
        next(w);
        next(w);
        w.ui->edtFileName->setText(dir_.filePath(QStringLiteral("c.csv")));
        f_->prompt.answer(ui::Answer::Yes);
        next(w);
        // Gamma's record is the third in the list, hence row 3. This arrives as a message and not
        // as an error: the file is still written.
        QCOMPARE(f_->prompt.shown.last(),
                 QStringLiteral("The file's character set (Windows-1252) lacks some characters "
                                "of rows 3; they were written as \"?\"."));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A process started by storeAtomicWhenKilled() does its work in runChild and leaves here;
    // going on would run the whole test suite a second time inside it.
    if (const auto code = testsupport::ChildMain(runChild))
        return *code;
    TestImportWizard t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_importwizard.moc"
