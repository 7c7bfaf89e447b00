// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The layouts and captions dialog offscreen on both engines: footer captions by tax type, the
// number sample and the next number, document names, what OK and Cancel each leave stored (also
// after a preview, a design save, an import, an added or deleted layout), the last layout kept,
// imports from a file and from another type, saving to a file, the e-mail texts, and the logo
// buttons of both layouts windows.
#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/report/Layout.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataGrid.h"
#include "records/UDocOperations.h"
#include "records/ULayoutDialogParts.h"
#include "records/UdgManageDocLayout.h"
#include "records/UdgManageVouchers.h"
#include "records/UdlgImportDocLayout.h"
#include "records/UdmodDocData.h"
#include "records/UdmodDocuments.h"
#include "tests/support/CompanyFixture.h"
#include "ui_UdgManageDocLayout.h"
#include "ui_UdgManageVouchers.h"
#include "ui_UdlgImportDocLayout.h"

using testsupport::CompanyFixture;

namespace {

// Drives the document layouts dialog and the vouchers window without a user and checks what the
// widgets show and what reaches the database. A test builds a Layouts fixture around a company,
// sets the current document type, opens a window, works its widgets or handlers and, where saving
// matters, finishes with OK or Cancel. Answers are queued on the prompt before the click that asks
// for them, and callbacks stand in for the file and import choosers. Results are mostly read back
// through stored(), whose separate session can't mistake an unsaved dataset edit for a stored one.
const QString kTemplates = QStringLiteral(ZOLVO_SOURCE_DIR "/templates");

// Does nothing unless ZOLVO_SCREENSHOTS names a folder. The pictures are for looking at and take
// no part in the checks.
void keepPicture(QWidget& w, const QString& name)
{
    const QString folder = qEnvironmentVariable("ZOLVO_SCREENSHOTS");
    if (!folder.isEmpty())
        w.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// A company with the captions and line columns of a new database, the invoice with one stored
// layout and the quotation with one of its own.
struct Layouts {
    CompanyFixture& company;
    // Acts as the program's folder and is removed with the fixture; the constructor puts a link to
    // the source templates in it.
    QTemporaryDir program;
    // The three modules build on one another: ops takes docs, and out takes both, so they have to
    // be created in this order.
    std::unique_ptr<TdmodDocData> docs;
    std::unique_ptr<TDocOperations> ops;
    std::unique_ptr<TdmodDocuments> out;
    // Titles of the previews asked for, in order. Tests count them instead of looking for a
    // preview window.
    QStringList previews;

    // Prepares the database first and the modules second, so that the modules find the captions,
    // columns and company name when they open their data. The values inserted here are the
    // starting values that the Cancel tests expect to find again.
    explicit Layouts(CompanyFixture& c)
        : company(c)
    {
        // The layouts are looked up below the application folder, so the link must exist before
        // SetApplicationFolder and the first AddDocTemplate.
        QFile::link(kTemplates, program.filePath(QStringLiteral("Templates")));
        company.seedDocumentTypes();
        company.openAsOwner();
        company.main->SetApplicationFolder(program.path());
        sql(QStringLiteral(
            "INSERT INTO \"DocHdrFtrSpec\" (\"HDate\", \"HYourRef\", \"FTotBefTax\", \"FTotTax\", "
            "\"FTotTax2\", \"FTotAftTax\") VALUES ('Date', 'Your Ref#', 'Total Before Tax', "
            "'Tax', 'Tax 2', 'Total After Tax')"));
        // Two columns that may not be switched off and one that may, as columnSwitches() needs
        // them.
        for (const auto& [id, column, label] :
             {std::tuple{30, "Description", "Description"}, std::tuple{40, "Qty", "Qty"},
              std::tuple{80, "Amount", "Amount"}})
            sql(QStringLiteral("INSERT INTO \"DocBodySpec\" (\"ID\", \"Type\", \"ColumnName\", "
                               "\"DisplayName\", \"Enable\") VALUES (?, 1, ?, ?, TRUE)"),
                {id, QLatin1String(column), QLatin1String(label)});
        sql(QStringLiteral("UPDATE \"Company\" SET \"Name\" = 'Harbour Supplies'"));
        // The name was changed by a direct statement, which an already open dataset doesn't notice
        // until it is refreshed.
        company.module->qCompany.refresh();
        docs = std::make_unique<TdmodDocData>(*c.module, c.prompt, c.services);
        ops = std::make_unique<TDocOperations>(*docs, *c.main, c.prompt, c.services);
        out = std::make_unique<TdmodDocuments>(*docs, *ops, *c.main);
        // Keeps the title and drops the prepared report, so a preview opens no window and can't
        // hold up the test.
        out->ShowPreview = [this](report::PreparedReport, const QString& title) {
            previews << title;
        };
        company.module->OpenDataSet(docs->qDocTypes);
        // Type 1 is the invoice and type 5 the quotation. The second type lets tests see that a
        // dialog for invoices leaves other layouts alone, and it serves as the source for
        // importFromAnotherType().
        ops->AddDocTemplate(1, QStringLiteral("Default Layout"));
        ops->AddDocTemplate(5, QStringLiteral("Quote Layout"));
        // With cached updates the new rows exist only in the dataset until they are saved, and
        // stored() or layouts() would not count them.
        if (docs->qDocTemplates.cachedUpdates())
            company.module->SaveDataSet(docs->qDocTemplates, true, true);
        // The windows take their document type from here. A test for another type must change
        // DocTypeID before it creates the window.
        docs->CurrentDocument.DocTypeID = 1;
        docs->CurrentDocument.DocTypeName = QStringLiteral("Invoice");
    }
    // Releases the modules in the reverse of their creation order. Doing it in the body also means
    // that previews, which the ShowPreview callback writes to, still exists while out is
    // destroyed; as the last member it would otherwise go first.
    ~Layouts()
    {
        out.reset();
        ops.reset();
        docs.reset();
    }
    db::Session& session() { return company.module->dbMainSession(); }
    // Runs on the program's own session and bypasses the datasets, so a test that changes rows
    // already loaded has to refresh the dataset afterwards.
    void sql(const QString& statement, const db::Params& params = {})
    {
        session().execute(statement, params);
    }
    // Read through a session of its own: what another user would see.
    QVariant stored(const QString& statement, const db::Params& params = {})
    {
        return company.database.openSession()->selectValue(statement, params);
    }
    // Counts the stored layouts of one document type, without regard to the filter on the dataset
    // or to rows not yet saved.
    int layouts(int type)
    {
        return stored(QStringLiteral("SELECT COUNT(*) FROM \"DocTemplates\" WHERE \"MainID\" = ?"),
                      {type})
            .toInt();
    }
    // Calls FormShow directly, so the widgets are filled while the window itself stays hidden
    // unless a test shows it. The mail method must be replaced before FormShow, because the e-mail
    // pages are chosen there.
    std::unique_ptr<TdgManageDocLayout> dialog()
    {
        auto w = std::make_unique<TdgManageDocLayout>(*docs, *ops, *out, *company.main);
        w->EmailMethodIsMAPI = [] { return false; };
        w->FormShow();
        return w;
    }
};

// Selects the old text of a line edit first, so typing replaces it: INV- takes the place of IN
// instead of being added to it. In other widgets the keys go in at the cursor.
void type(QWidget* w, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
    QTest::keyClicks(w, text);
}

} // namespace

// Declares two local variables, the company first, so that Layouts can refer to it and is
// destroyed before it. As it expands to more than one statement, it can't be the body of an if
// without braces.
#define LAYOUTS_FIXTURE(var)                                                                       \
    ZOLVO_COMPANY_FIXTURE(var##Company);                                                           \
    Layouts var(var##Company)

// Each test function sets up its own company. Functions ending in _data supply the rows for the
// test of the same name.
class TestManageDocLayout : public QObject {
    Q_OBJECT

private slots:
    void footerCaptionsByTaxType_data()
    {
        QTest::addColumn<int>("taxType");
        QTest::addColumn<QStringList>("captions"); // the rows shown, top to bottom
        // These three rows follow the totals whatever the tax type is.
        const QStringList below = {QStringLiteral("Amount Paid"), QStringLiteral("Balance Due"),
                                   QStringLiteral("Comments")};
        QTest::newRow("two taxes")
            << 2
            << QStringList{QStringLiteral("Total Bef Tax"), QStringLiteral("Total Tax1"),
                           QStringLiteral("Total Tax2"), QStringLiteral("Total Aft Tax")} +
                   below;
        QTest::newRow("one tax") << 1
                                 << QStringList{QStringLiteral("Total Bef Tax"),
                                                QStringLiteral("Total Tax"),
                                                QStringLiteral("Total Aft Tax")} +
                                        below;
        QTest::newRow("no tax") << 0 << QStringList{QStringLiteral("Doc. Total")} + below;
    }
    // The tax type is set before the dialog is created, since the dialog decides from it which
    // caption rows to show.
    void footerCaptionsByTaxType()
    {
        QFETCH(int, taxType);
        QFETCH(QStringList, captions);
        LAYOUTS_FIXTURE(f);
        f.company.module->CurrentCompany.TaxTypeID = static_cast<qint16>(taxType);
        auto w = f.dialog();
        QStringList shown;
        auto* grid = w->ui->layFooterCaptions;
        // Reads the labels in the first column from top to bottom and skips empty cells.
        // isHidden() is the right question here: the window hasn't been shown, so isVisible()
        // would be false for every label, while isHidden() is true just for those hidden on
        // purpose.
        for (int row = 0; row < grid->rowCount(); ++row)
            if (QLayoutItem* item = grid->itemAtPosition(row, 0))
                if (auto* label = qobject_cast<QLabel*>(item->widget());
                    label && !label->isHidden())
                    shown << label->text().remove(QLatin1Char('&'));
        QCOMPARE(shown, captions);
        if (taxType == 0) {
            w->show();
            w->ui->PageControl1->setCurrentWidget(w->ui->tshtFooter);
            keepPicture(*w, QStringLiteral("managedoclayout-footer"));
        }
    }

    // Invoices and quotations offer a choice of names, with the usual one first. The delivery
    // order stands for a type without alternatives.
    void documentNames_data()
    {
        QTest::addColumn<int>("docType");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("invoice") << 1
                                 << QStringList{QStringLiteral("Invoice"),
                                                QStringLiteral("Tax Invoice"),
                                                QStringLiteral("Bill")};
        QTest::newRow("quote") << 5
                               << QStringList{
                                      QStringLiteral("Quote"),    QStringLiteral("Quotation"),
                                      QStringLiteral("Estimate"), QStringLiteral("Bid"),
                                      QStringLiteral("Proposal"), QStringLiteral("Tender")};
        QTest::newRow("delivery order: its own name only")
            << 4 << QStringList{QStringLiteral("Delivery Order")};
    }
    // Only the type ID is switched. The fixture's DocTypeName stays Invoice, so the offered names
    // have to follow from the ID.
    void documentNames()
    {
        QFETCH(int, docType);
        QFETCH(QStringList, names);
        LAYOUTS_FIXTURE(f);
        f.docs->CurrentDocument.DocTypeID = static_cast<qint16>(docType);
        auto w = f.dialog();
        QStringList offered;
        for (int i = 0; i < w->ui->cbxDocName->count(); ++i)
            offered << w->ui->cbxDocName->itemText(i);
        QCOMPARE(offered, names);
    }

    // An empty refusal means that the column may be switched off.
    void columnSwitches_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("description")
            << QStringLiteral("Description")
            << QStringLiteral("Description column is mandatory. Cannot disable");
        QTest::newRow("amount") << QStringLiteral("Amount")
                                << QStringLiteral("Amount column is mandatory. Cannot disable");
        QTest::newRow("quantity") << QStringLiteral("Qty") << QString();
    }
    // Tries to switch a column off in the dataset behind the grid, then presses OK and looks at
    // the stored row as well.
    void columnSwitches()
    {
        QFETCH(QString, column);
        QFETCH(QString, refusal);
        LAYOUTS_FIXTURE(f);
        auto w = f.dialog();
        db::Query& body = f.docs->qDocBodySpec;
        QVERIFY(body.locate({QStringLiteral("ColumnName")}, {column}));
        // The edit is left open on purpose without a post, so it is up to OK to store it.
        body.edit();
        QString message;
        try {
            // A mandatory column is refused by an exception at the moment the value is set, and
            // the old value has to survive.
            body.setValue(QStringLiteral("Enable"), false);
        } catch (const db::EngineError& e) {
            message = e.message();
        }
        QCOMPARE(message, refusal);
        // The column remains enabled exactly when a refusal was expected, so one expression covers
        // both outcomes here and in the stored value below.
        QCOMPARE(body.value(QStringLiteral("Enable")).toBool(), !refusal.isEmpty());
        w->btnOKClick();
        QCOMPARE(f.stored(QStringLiteral("SELECT \"Enable\" FROM \"DocBodySpec\" WHERE "
                                         "\"ColumnName\" = ?"),
                          {column})
                     .toBool(),
                 !refusal.isEmpty());
    }

    // A prefix of three letters and a dash, 1000 and a suffix: the sample joins the three, the
    // next invoice after OK is 1001 between them.
    void numberSampleAndNextNumber()
    {
        LAYOUTS_FIXTURE(f);
        auto w = f.dialog();
        QCOMPARE(w->ui->grpNumbering->title(), QStringLiteral("Serial No# For : Invoice"));
        // The seeded prefix IN with the counter at 1000 and no suffix.
        QCOMPARE(w->ui->lblSample->text(), QStringLiteral("IN1000"));
        // Typed with key events, so the sample has to follow the edits before anything is posted
        // or saved.
        type(w->ui->dbePrefix, QStringLiteral("INV-"));
        type(w->ui->dbeSubfix, QStringLiteral("/A"));
        QCOMPARE(w->ui->lblSample->text(), QStringLiteral("INV-1000/A"));
        QCOMPARE(w->ui->lblNextNumber->text(),
                 QStringLiteral("The next document is numbered INV-1001/A"));
        w->ui->rbCustom->click();
        w->show();
        for (int page = 0; page < w->ui->PageControl1->count(); ++page) {
            w->ui->PageControl1->setCurrentIndex(page);
            keepPicture(*w, QStringLiteral("managedoclayout-%1").arg(page));
        }
        w->btnOKClick();
        QCOMPARE(w->result(), int(QDialog::Accepted));
        // Trimmed because a text column of fixed width may come back padded with blanks.
        QCOMPARE(f.stored(QStringLiteral("SELECT \"Prefix\" FROM \"DocTypes\" WHERE \"ID\" = 1"))
                     .toString()
                     .trimmed(),
                 QStringLiteral("INV-"));
        // Draws a real number through the document module, which shows that prefix, suffix and
        // counter were stored in a form that numbering can use and that the promise of
        // lblNextNumber holds.
        f.docs->NewDocument(1);
        QCOMPARE(f.docs->CurrentDocument.DocNo, QStringLiteral("INV-1001/A"));
    }

    // Everything that the dialog edits, changed and then left with OK or Cancel. Cancel leaves
    // everything as it was when the dialog opened, also what a preview made it store first.
    void okAndCancel_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("previewFirst");
        QTest::newRow("OK") << true << false;
        QTest::newRow("Cancel") << false << false;
        QTest::newRow("OK after a preview") << true << true;
        QTest::newRow("Cancel after a preview") << false << true;
    }
    // Changes something in each place the dialog writes to: company, captions, document type,
    // number counter, program settings and registry settings. Every check below then has one
    // expected value for OK and one for Cancel.
    void okAndCancel()
    {
        QFETCH(bool, ok);
        QFETCH(bool, previewFirst);
        LAYOUTS_FIXTURE(f);
        // The registry settings lie outside the company database, so their starting value is set
        // here and not left to what is already there.
        f.company.main->RegSettings().writeBool(QStringLiteral("BarCode"),
                                                QStringLiteral("Enabled"), false);
        auto w = f.dialog();
        type(w->ui->dbeBizName, QStringLiteral("Harbour Traders"));
        type(w->ui->dbeHDate, QStringLiteral("Dated"));
        type(w->ui->dbePrefix, QStringLiteral("HT-"));
        type(w->ui->dbeSerialNo, QStringLiteral("2000"));
        w->ui->rbCustom->click();
        w->ui->PageControl1->setCurrentWidget(w->ui->tshtBody);
        QCOMPARE(w->UnitPriceDecimals, 2);
        w->ui->speDecimals->setValue(3);
        w->ui->chkBarcode->setChecked(true);
        w->ui->cbxPrefixKey->setCurrentText(QStringLiteral("F9"));
        if (previewFirst) {
            // A preview has to work with the edited texts. Without cached updates they are already
            // in the database afterwards and Cancel must take them back; with cached updates
            // another session still reads Date.
            w->btnPreview2Click();
            QCOMPARE(f.previews.size(), 1);
            // What the preview printed is stored already.
            QCOMPARE(f.stored(QStringLiteral("SELECT \"HDate\" FROM \"DocHdrFtrSpec\"")).toString(),
                     f.company.module->CachedUpdates ? QStringLiteral("Date")
                                                     : QStringLiteral("Dated"));
        }
        if (ok)
            w->btnOKClick();
        else
            w->btnCancelClick();
        QCOMPARE(w->result(), int(ok ? QDialog::Accepted : QDialog::Rejected));

        const auto text = [&](const char* sql) {
            return f.stored(QLatin1String(sql)).toString().trimmed();
        };
        QCOMPARE(text("SELECT \"Name\" FROM \"Company\""),
                 ok ? QStringLiteral("Harbour Traders") : QStringLiteral("Harbour Supplies"));
        QCOMPARE(text("SELECT \"HDate\" FROM \"DocHdrFtrSpec\""),
                 ok ? QStringLiteral("Dated") : QStringLiteral("Date"));
        QCOMPARE(text("SELECT \"Prefix\" FROM \"DocTypes\" WHERE \"ID\" = 1"),
                 ok ? QStringLiteral("HT-") : QStringLiteral("IN"));
        // 1 is the custom layout chosen with rbCustom, and 0 is the value the document type
        // started with.
        QCOMPARE(
            f.stored(QStringLiteral("SELECT \"LayoutType\" FROM \"DocTypes\" WHERE \"ID\" = 1"))
                .toInt(),
            ok ? 1 : 0);
        QCOMPARE(f.stored(QStringLiteral(
                              "SELECT \"SerialNo\" FROM \"DocSNoCounter\" WHERE \"DocTypeID\" = 1"))
                     .toInt(),
                 ok ? 2000 : 1000);
        // The default passed in is the starting value 2, so Cancel passes whether the setting is
        // absent or holds 2, while OK must have stored 3.
        QCOMPARE(f.company.module->ReadSetting(QStringLiteral("UPDecPlaces"), QStringLiteral("2")),
                 ok ? QStringLiteral("3") : QStringLiteral("2"));
        // The format in use follows the new number of decimals at once: three places give 0.000 in
        // both the positive and the negative part. After Cancel it is still empty, as the fixture
        // never set it.
        QCOMPARE(f.docs->CurrentDocument.UnitPriceFormat,
                 ok ? QStringLiteral("#,##0.000;(#,##0.000)") : QString());
        settings::RegistrySettings& reg = f.company.main->RegSettings();
        QCOMPARE(reg.readBool(QStringLiteral("BarCode"), QStringLiteral("Enabled"), false), ok);
        QCOMPARE(reg.readString(QStringLiteral("BarCode"), QStringLiteral("Prefix"),
                                QStringLiteral("F7")),
                 ok ? QStringLiteral("F9") : QStringLiteral("F7"));
        // The running program keeps its own copy of the switch, which has to change along with the
        // registry setting or stay with it.
        QCOMPARE(f.company.module->BarCodeEnabled, ok);
        // The windows reading the datasets see what is stored.
        QCOMPARE(f.docs->qDocHdrFtrSpec.value(QStringLiteral("HDate")).toString(),
                 ok ? QStringLiteral("Dated") : QStringLiteral("Date"));
        // The dialog narrows the shared dataset to one document type, and a filter left behind
        // would hide the other types' layouts from later users.
        QVERIFY(!f.docs->qDocTemplates.isFiltered());
    }

    // Changes to the stored layouts are stored at once by the report module; Cancel still takes
    // every one of them back.
    void cancelUndoesLayoutWork_data()
    {
        QTest::addColumn<QString>("work");
        QTest::newRow("add new") << QStringLiteral("add");
        QTest::newRow("delete") << QStringLiteral("delete");
        QTest::newRow("design save") << QStringLiteral("design");
        QTest::newRow("restore default") << QStringLiteral("restore");
        QTest::newRow("rename") << QStringLiteral("rename");
    }
    // Does one kind of work on the layouts, makes sure that it was really stored, then cancels and
    // compares the stored rows with those from before.
    void cancelUndoesLayoutWork()
    {
        QFETCH(QString, work);
        LAYOUTS_FIXTURE(f);
        f.sql(QStringLiteral("UPDATE \"DocTypes\" SET \"LayoutType\" = 1 WHERE \"ID\" = 1"));
        f.docs->qDocTypes.refresh();
        // A second layout is needed because the last one of a type can't be deleted.
        f.ops->AddDocTemplate(1, QStringLiteral("Second Layout"));
        if (f.docs->qDocTemplates.cachedUpdates())
            f.company.module->SaveDataSet(f.docs->qDocTemplates, true, true);
        // Reads the rows by a fresh session and in ID order, so two snapshots can be compared
        // directly, including the design data.
        const auto snapshot = [&] {
            const db::Result r = f.company.database.openSession()->select(QStringLiteral(
                "SELECT \"ID\", \"TemplateName\", \"LayoutData\", \"IsDefault\" FROM "
                "\"DocTemplates\" WHERE \"MainID\" = 1 ORDER BY \"ID\""));
            return r.rows;
        };
        if (work == QLatin1String("restore")) {
            // Set before the first snapshot, so these flags are part of the state that Cancel has
            // to bring back.
            f.sql(QStringLiteral("UPDATE \"DocTemplates\" SET \"IsDefault\" = TRUE"));
            f.docs->qDocTemplates.refresh();
        }
        const auto before = snapshot();
        auto w = f.dialog();
        // The two invoice layouts; the quotation's is filtered out while the dialog is open.
        QCOMPARE(f.docs->qDocTemplates.recordCount(), 2);
        auto& prompt = f.company.prompt;
        if (work == QLatin1String("add")) {
            prompt.answer(ui::Answer::Yes);
            w->btnAddNewClick();
        } else if (work == QLatin1String("delete")) {
            prompt.answer(ui::Answer::Yes);
            w->btnDeleteClick();
        } else if (work == QLatin1String("design")) {
            // Takes the path of a save in the designer without opening it: load the selected row,
            // change the page margin, write the layout back to the row.
            f.out->LoadLayoutFromTemplateRow(
                f.docs->qDocTemplates.value(QStringLiteral("ID")).toString());
            f.out->frxDoc().layout().page.marginLeft = 33;
            f.out->SaveLayoutToTemplateRow();
        } else if (work == QLatin1String("restore")) {
            prompt.answer(ui::Answer::Yes);
            w->btnRestoreDefaultClick();
        } else {
            f.docs->qDocTemplates.edit();
            f.docs->qDocTemplates.setValue(QStringLiteral("TemplateName"),
                                           QStringLiteral("Renamed"));
            f.docs->qDocTemplates.post();
        }
        // Pushes the work into the database. Otherwise the next check would fail under cached
        // updates, and Cancel would merely have to drop unsaved edits instead of undoing stored
        // rows.
        w->PostPendingEdits();
        if (f.docs->qDocTemplates.cachedUpdates())
            f.company.module->SaveDataSet(f.docs->qDocTemplates, true, true);
        QVERIFY(snapshot() != before);
        w->btnCancelClick();
        QCOMPARE(snapshot(), before);
        // After Cancel the dataset holds the layouts of both types again, here 2 + 1 = 3.
        QCOMPARE(f.docs->qDocTemplates.recordCount(), f.layouts(1) + f.layouts(5));
    }

    // A number drawn by another user while the dialog is open stays drawn after Cancel.
    void cancelKeepsNumbersDrawnMeanwhile()
    {
        LAYOUTS_FIXTURE(f);
        // Tested without a window: the snapshot is taken while the counter is at 1000, as it would
        // be when the dialog opens.
        TDocLayoutSnapshot snapshot(f.session(), 1);
        f.sql(QStringLiteral("UPDATE \"DocSNoCounter\" SET \"SerialNo\" = 1500 WHERE "
                             "\"DocTypeID\" = 1"));
        // Another user then draws 1501.
        f.sql(QStringLiteral("UPDATE \"DocSNoCounter\" SET \"SerialNo\" = 1501 WHERE "
                             "\"DocTypeID\" = 1"));
        // The second argument is the number the dialog stored itself. The counter goes back only
        // if it still holds that number; 1501 differs from 1500, so it stays and no number is
        // given out twice.
        snapshot.Restore(f.session(), 1500);
        QCOMPARE(f.stored(QStringLiteral("SELECT \"SerialNo\" FROM \"DocSNoCounter\" WHERE "
                                         "\"DocTypeID\" = 1"))
                     .toInt(),
                 1501);
        // With the counter at the dialog's own 1500 nobody has drawn a number since, and the old
        // 1000 comes back.
        f.sql(QStringLiteral("UPDATE \"DocSNoCounter\" SET \"SerialNo\" = 1500 WHERE "
                             "\"DocTypeID\" = 1"));
        snapshot.Restore(f.session(), 1500);
        QCOMPARE(f.stored(QStringLiteral("SELECT \"SerialNo\" FROM \"DocSNoCounter\" WHERE "
                                         "\"DocTypeID\" = 1"))
                     .toInt(),
                 1000);
    }

    void lastLayoutIsKept()
    {
        LAYOUTS_FIXTURE(f);
        auto w = f.dialog();
        QCOMPARE(f.docs->qDocTemplates.recordCount(), 1);
        // No answer is queued, since the refusal has to come as an error message ahead of the
        // usual question.
        w->ui->btnDelete->click(); // refused before any question
        QCOMPARE(f.company.prompt.errors.value(0),
                 QStringLiteral("Cannot delete last remaining layout or template. Each Document "
                                "type must have at least one layout"));
        QCOMPARE(f.layouts(1), 1);
    }

    void addNewLayoutIsNamedAndRenamed()
    {
        LAYOUTS_FIXTURE(f);
        auto w = f.dialog();
        // Declining must leave the layouts as they were.
        f.company.prompt.answer(ui::Answer::No);
        w->btnAddNewClick();
        QCOMPARE(f.docs->qDocTemplates.recordCount(), 1);
        f.company.prompt.answer(ui::Answer::Yes);
        w->btnAddNewClick();
        QCOMPARE(f.company.prompt.shown.last(),
                 QStringLiteral("A new layout was added with the default design. You can now "
                                "rename it. Click the [Import] button to use another design or "
                                "click [Design] to manually customize it"));
        QCOMPARE(f.docs->qDocTemplates.recordCount(), 2);
        QCOMPARE(f.docs->qDocTemplates.value(QStringLiteral("TemplateName")).toString(),
                 QStringLiteral("New Layout"));
        QCOMPARE(f.docs->qDocTemplates.value(QStringLiteral("MainID")).toInt(), 1);
        // The grid has to accept typing now, because the message has just invited the user to
        // rename the layout.
        QVERIFY(!w->ui->grdLayouts->isReadOnly());
        // The new name is left in an open edit, so OK must post it before it saves.
        f.docs->qDocTemplates.edit();
        f.docs->qDocTemplates.setValue(QStringLiteral("TemplateName"), QStringLiteral("Letter"));
        w->btnOKClick();
        QCOMPARE(f.stored(QStringLiteral("SELECT COUNT(*) FROM \"DocTemplates\" WHERE \"MainID\" "
                                         "= 1 AND \"TemplateName\" = 'Letter'"))
                     .toInt(),
                 1);
    }

    // From another type only the design comes across: the layout keeps its name and ID.
    void importFromAnotherType()
    {
        LAYOUTS_FIXTURE(f);
        // The stored design of the quotation, kept to be compared byte for byte with the invoice
        // layout after the import.
        const QByteArray quote =
            f.stored(QStringLiteral("SELECT \"LayoutData\" FROM \"DocTemplates\" WHERE "
                                    "\"MainID\" = 5"))
                .toByteArray();
        const QString id =
            f.stored(QStringLiteral("SELECT \"ID\" FROM \"DocTemplates\" WHERE \"MainID\" = 1"))
                .toString();
        auto w = f.dialog();
        // Makes sure the two designs differ at the start; if they were equal, the comparison after
        // the import would prove nothing.
        QVERIFY(f.docs->qDocTemplates.value(QStringLiteral("LayoutData")).toByteArray() != quote);
        w->Layouts.AskImportSource = [] { return int(TdlgFileOrDatabase::FromDatabase); };
        // Runs in place of the modal dialog: it picks the quotation by the type ID kept as item
        // data, confirms, and returns the result that a real dialog would give.
        w->Layouts.ExecImportDialog = [&](TdlgImportDocLayout& d) {
            d.ui->cbxDocTypes->setCurrentIndex(d.ui->cbxDocTypes->findData(5));
            keepPicture(d, QStringLiteral("importdoclayout"));
            d.btnOKClick();
            return d.result();
        };
        f.company.prompt.answer(ui::Answer::Yes); // overwrite any layout settings?
        f.company.prompt.answer(ui::Answer::Yes); // overwrite with that from Quote?
        w->btnImportClick();
        // The second question asked. value(1) gives an empty text if there was none, so the
        // comparison fails instead of reading past the end of the list.
        QCOMPARE(f.company.prompt.asked.value(1),
                 QStringLiteral("Overwrite the current layout with that from Quote - Quote "
                                "Layout ?"));
        QCOMPARE(f.company.prompt.shown.last(),
                 QStringLiteral("Layout successfully imported. Click the Design button to "
                                "customize the new layout or Preview if you only want to view "
                                "it."));
        w->btnOKClick();
        QCOMPARE(f.stored(QStringLiteral("SELECT \"LayoutData\" FROM \"DocTemplates\" WHERE "
                                         "\"ID\" = ?"),
                          {id})
                     .toByteArray(),
                 quote);
        QCOMPARE(f.stored(QStringLiteral("SELECT \"TemplateName\" FROM \"DocTemplates\" WHERE "
                                         "\"ID\" = ?"),
                          {id})
                     .toString(),
                 QStringLiteral("Default Layout"));
        // The design replaced the one in the existing row; no second layout was added.
        QCOMPARE(f.layouts(1), 1);
    }

    // A layout file replaces the design; a file that is not a layout is refused with the
    // report engine's reason and changes nothing.
    void importFromFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("taken");
        // A template shipped with the program serves as the valid file and also as the basis of
        // the oversized one.
        QFile standard(kTemplates + QStringLiteral("/Documents/Custom/Quotation.fr3"));
        standard.open(QIODevice::ReadOnly);
        // The oversized case adds an XML comment of blanks to this layout. The file stays well
        // formed, so its size is the sole reason to refuse it.
        const QByteArray layout = standard.readAll();
        QTest::newRow("layout") << layout << true;
        // Read whole and stored in the database, a file of any size would be taken.
        QTest::newRow("layout past the size limit")
            << layout + "<!--" + QByteArray(report::kMaxFileSize, ' ') + "-->" << false;
        QTest::newRow("text file") << QByteArray("Dear customer,\nthank you.\n") << false;
        // Well-formed XML whose root element isn't a layout, so being able to parse the file must
        // not be enough.
        QTest::newRow("other XML") << QByteArray("<?xml version=\"1.0\"?><invoice/>") << false;
    }
    void importFromFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, taken);
        LAYOUTS_FIXTURE(f);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Mine.fr3"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        // Closed before the import so that the whole content is on disk when the dialog reads the
        // file.
        out.close();
        auto w = f.dialog();
        const QByteArray before =
            f.docs->qDocTemplates.value(QStringLiteral("LayoutData")).toByteArray();
        w->Layouts.AskImportSource = [] { return int(TdlgFileOrDatabase::FromFile); };
        w->Layouts.AskOpenFile = [&](const QString&, const QString&) { return file; };
        // Two answers for two questions: whether layout settings may be overwritten, and whether
        // to take this file. Both come before the content is judged, so refused files need them
        // too.
        f.company.prompt.answer(ui::Answer::Yes);
        f.company.prompt.answer(ui::Answer::Yes);
        w->ui->btnImport->click();
        QCOMPARE(f.company.prompt.asked.value(1),
                 QStringLiteral("Overwrite the current layout with file Mine.fr3"));
        const QByteArray after =
            f.docs->qDocTemplates.value(QStringLiteral("LayoutData")).toByteArray();
        // A refused file must leave the design exactly as it was and produce an error; an accepted
        // one must change it without any error.
        QCOMPARE(after != before, taken);
        QCOMPARE(f.company.prompt.errors.isEmpty(), taken);
        if (!taken)
            QVERIFY2(f.company.prompt.errors.value(0).contains(QStringLiteral("layout")),
                     qPrintable(f.company.prompt.errors.value(0)));
        else
            report::Layout::loadFromData(after); // a layout the engine reads
    }

    void saveToFile()
    {
        LAYOUTS_FIXTURE(f);
        QTemporaryDir dir;
        auto w = f.dialog();
        // The proposed name joins the document type and the layout name.
        QCOMPARE(w->LayoutFileName(), QStringLiteral("Invoice-Default Layout"));
        const QString file = dir.filePath(QStringLiteral("Invoice.fr3"));
        QString proposed;
        // Records the name the dialog proposes and returns a path in the temporary folder instead.
        w->Layouts.AskSaveFile = [&](const QString&, const QString&, const QString& p) {
            proposed = p;
            return file;
        };
        w->btnSaveToFileClick();
        QCOMPARE(proposed, QStringLiteral("Invoice-Default Layout"));
        // Loading the file back shows that a complete layout was written, not just that a file
        // exists.
        report::Layout::loadFromFile(file);
        // Emptying the file makes a second save visible: after No the size is still 0, and after
        // Yes the file can be loaded again.
        QFile::resize(file, 0);
        f.company.prompt.answer(ui::Answer::No);
        w->btnSaveToFileClick();
        QCOMPARE(f.company.prompt.asked.value(0),
                 QStringLiteral("Invoice.fr3 already exists. Do you want to replace it?"));
        QCOMPARE(QFileInfo(file).size(), 0);
        f.company.prompt.answer(ui::Answer::Yes);
        w->btnSaveToFileClick();
        report::Layout::loadFromFile(file);
    }

    void emailTexts_data()
    {
        QTest::addColumn<bool>("mapi");
        QTest::newRow("SMTP: the HTML text") << false;
        QTest::newRow("mail client: the plain text") << true;
    }
    // One of the two text pages is shown according to the mail method, and a field inserted there
    // has to reach the column belonging to that page.
    void emailTexts()
    {
        QFETCH(bool, mapi);
        LAYOUTS_FIXTURE(f);
        // Built by hand because dialog() fixes the mail method to SMTP before FormShow.
        auto w = std::make_unique<TdgManageDocLayout>(*f.docs, *f.ops, *f.out, *f.company.main);
        w->EmailMethodIsMAPI = [mapi] { return mapi; };
        w->FormShow();
        QTabWidget* pages = w->ui->pcEmail;
        QCOMPARE(pages->isTabVisible(pages->indexOf(w->ui->tshtPlain)), mapi);
        QCOMPARE(pages->isTabVisible(pages->indexOf(w->ui->tshtHtml)), !mapi);
        QCOMPARE(w->ui->lblEmailFor->text(),
                 QStringLiteral("Default Email Body Text For : Invoice"));
        if (mapi) {
            type(w->ui->dbmPlain, QStringLiteral("Dear X, invoice attached"));
            QTextCursor c = w->ui->dbmPlain->textCursor();
            // Selects the single X at positions 5 to 6, so inserting the field must replace the
            // selection and keep the text on both sides of it.
            c.setPosition(5);
            c.setPosition(6, QTextCursor::KeepAnchor);
            w->ui->dbmPlain->setTextCursor(c);
            w->InsertField(QStringLiteral("%ContactName%"));
        } else {
            // Here the cursor is moved to the end without a selection, so the field is simply
            // added after "Dear ".
            w->ui->edtHtml->setPlainText(QStringLiteral("Dear "));
            w->ui->edtHtml->moveCursor(QTextCursor::End);
            w->InsertField(QStringLiteral("%ContactName%"));
        }
        w->btnOKClick();
        const QString column =
            mapi ? QStringLiteral("EmailBodyPlain") : QStringLiteral("EmailBodyHTML");
        const QString text =
            f.stored(QStringLiteral("SELECT \"%1\" FROM \"DocTypes\" WHERE \"ID\" = 1").arg(column))
                .toString();
        // A search rather than a comparison, because the HTML column holds the text inside its
        // markup.
        QVERIFY2(text.contains(mapi ? QStringLiteral("Dear %ContactName%, invoice attached")
                                    : QStringLiteral("Dear %ContactName%")),
                 qPrintable(text));
    }
    // --- receipt and payment vouchers, job sheets -------------------------------------------

    void voucherModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("jobNoPage");
        QTest::addColumn<QString>("numberField");
        QTest::newRow("receipts") << 0 << QStringLiteral("Customize Receipt & Payment Vouchers")
                                  << QStringLiteral("Layout For : Receipt Vouchers") << false
                                  << QStringLiteral("%RefNo%");
        QTest::newRow("payments") << 1 << QStringLiteral("Customize Receipt & Payment Vouchers")
                                  << QStringLiteral("Layout For : Payment Vouchers") << false
                                  << QStringLiteral("%RefNo%");
        QTest::newRow("job sheets")
            << 2 << QStringLiteral("Customize Job Sheets")
            << QStringLiteral("Layout For : Job Sheets") << true << QStringLiteral("%JobNo%");
    }
    // One window class serves three modes, and the mode decides on title, pages and fields.
    void voucherModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, title);
        QFETCH(QString, group);
        QFETCH(bool, jobNoPage);
        QFETCH(QString, numberField);
        LAYOUTS_FIXTURE(f);
        const auto m = static_cast<TdgManageVouchers::Mode>(mode);
        // The mode maps to the document type ID under which its layouts are stored.
        const int layoutID = TdgManageVouchers::LayoutID(m);
        // The fixture has layouts for types 1 and 5 only, so the type under test gets one before
        // the window opens.
        f.ops->AddDocTemplate(layoutID, QStringLiteral("Standard"));
        f.docs->CurrentDocument.DocTypeID = static_cast<qint16>(layoutID);
        TdgManageVouchers w(*f.docs, *f.ops, *f.out, *f.company.main, m);
        w.EmailMethodIsMAPI = [] { return false; };
        w.FormShow();
        QCOMPARE(w.windowTitle(), title);
        QCOMPARE(w.ui->grpLayouts->title(), group);
        QTabWidget* pages = w.ui->PageControl1;
        QCOMPARE(pages->isTabVisible(pages->indexOf(w.ui->tshtJobNo)), jobNoPage);
        QStringList inserted;
        // Clears the editor before triggering each menu entry, so each collected text is what that
        // one entry inserted.
        for (QAction* a : w.mnuInsertField->actions()) {
            w.ui->edtHtml->clear();
            a->trigger();
            inserted << w.ui->edtHtml->toPlainText();
        }
        QCOMPARE(inserted, (QStringList{QStringLiteral("%OwnCompanyName%"),
                                        QStringLiteral("%RecipientName%"), numberField}));
        QCOMPARE(f.docs->qDocTemplates.recordCount(), 1);
        // The preview must work for these layouts although no voucher or job is open.
        w.Layouts.Preview(w.Layouts.SelectedTemplateID());
        QCOMPARE(f.previews.size(), 1);
        if (mode == 2) {
            w.show();
            pages->setCurrentWidget(w.ui->tshtJobNo);
            keepPicture(w, QStringLiteral("managevouchers-jobno"));
            pages->setCurrentWidget(w.ui->tshtLayouts);
            keepPicture(w, QStringLiteral("managevouchers-layouts"));
        }
    }

    // JB, no suffix, next 1001 shows JB1001; OK stores 1000, so the next job is numbered 1001.
    void jobNumbering()
    {
        LAYOUTS_FIXTURE(f);
        // The document type of the job sheets.
        f.docs->CurrentDocument.DocTypeID = 11;
        {
            TdgManageVouchers w(*f.docs, *f.ops, *f.out, *f.company.main,
                                TdgManageVouchers::JobSheets);
            w.FormShow();
            // No job numbered yet: the first one takes 1000.
            QCOMPARE(w.ui->lblDisplay->text(), QStringLiteral("JB1000"));
            QVERIFY(w.ui->chkJobNoEnabled->isChecked());
            // The box holds the number the next job will get, while the counter keeps the last one
            // used, hence 1000 in the database for 1001 here.
            w.ui->speNextSerial->setValue(1001);
            QCOMPARE(w.ui->lblDisplay->text(), QStringLiteral("JB1001"));
            w.btnOKClick();
        }
        QCOMPARE(f.company.module->ReadCounter(QStringLiteral("JobNoCount"), 0), 1000);
        // This call really draws 1001 and moves the counter on, which is why the window opened
        // next shows JB1002.
        QCOMPARE(f.company.module->NextCounterValue(QStringLiteral("JobNoCount"), 1000), 1001);
        TdgManageVouchers w(*f.docs, *f.ops, *f.out, *f.company.main, TdgManageVouchers::JobSheets);
        w.FormShow();
        QCOMPARE(w.ui->lblDisplay->text(), QStringLiteral("JB1002"));
        // Switching numbering off and cancelling must leave the setting at TRUE.
        w.ui->chkJobNoEnabled->setChecked(false);
        w.btnCancelClick();
        QCOMPARE(f.company.module->ReadSetting(QStringLiteral("JobNoEnabled"), {}),
                 QStringLiteral("TRUE"));
    }

    // The e-mail page of an output without a message makes one; only OK keeps it.
    void voucherMessage_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void voucherMessage()
    {
        QFETCH(bool, ok);
        LAYOUTS_FIXTURE(f);
        f.docs->CurrentDocument.DocTypeID = 40;
        // Stored before the window opens, so that this layout belongs to the state Cancel returns
        // to and only the one added later disappears.
        f.ops->AddDocTemplate(40, QStringLiteral("Standard"));
        if (f.docs->qDocTemplates.cachedUpdates())
            f.company.module->SaveDataSet(f.docs->qDocTemplates, true, true);
        TdgManageVouchers w(*f.docs, *f.ops, *f.out, *f.company.main,
                            TdgManageVouchers::ReceiptVouchers);
        // With a mail client the plain text page is the one in use, which is why the query below
        // looks at PlainText.
        w.EmailMethodIsMAPI = [] { return true; };
        w.FormShow();
        // Opening the page is what creates the missing message, with a placeholder as its subject.
        w.ui->PageControl1->setCurrentWidget(w.ui->tshtEmail);
        QCOMPARE(w.ui->dbeSubject->text(), QStringLiteral("Enter Your Subject Here"));
        w.InsertField(QStringLiteral("%RefNo%"));
        // A layout added meanwhile goes again with Cancel.
        f.company.prompt.answer(ui::Answer::Yes);
        w.ui->btnAddNew->click();
        QCOMPARE(f.docs->qDocTemplates.recordCount(), 2);
        // Posts the message and the layout name before the window closes, so Cancel has to take
        // back work that may already be stored.
        w.PostPendingEdits();
        if (ok)
            w.btnOKClick();
        else
            w.btnCancelClick();
        QCOMPARE(f.stored(QStringLiteral("SELECT COUNT(*) FROM \"MailBoxCannedMes\" WHERE "
                                         "\"EmailTypeID\" = 40 AND \"PlainText\" = '%RefNo%'"))
                     .toInt(),
                 ok ? 1 : 0);
        QCOMPARE(f.layouts(40), ok ? 2 : 1);
    }

    // --- the pages both windows share ---------------------------------------------------------

    // Load refuses a file too big and one that is no picture; Clear cuts to the clipboard in the
    // vouchers window only; Paste puts the clipboard's picture back; OK stores the logo.
    void logoButtons_data()
    {
        QTest::addColumn<bool>("vouchers");
        QTest::newRow("document layouts") << false;
        QTest::newRow("vouchers") << true;
    }
    // Runs the same steps against both windows through their shared parts, with one row for each
    // window.
    void logoButtons()
    {
        QFETCH(bool, vouchers);
        LAYOUTS_FIXTURE(f);
        QTemporaryDir files;
        // Returns the full path. The file is closed when the local QFile goes out of scope, so its
        // content is complete before a test loads it.
        const auto file = [&files](const char* name, const QByteArray& bytes) {
            QFile out(files.filePath(QLatin1String(name)));
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
            return out.fileName();
        };
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString png = files.filePath(QStringLiteral("logo.png"));
        QVERIFY(picture.save(png));
        // Both bad files have names ending in .png, so the extension can't be what gets them
        // refused: one fails by its size, the other by its content.
        const QString big = file("big.png", QByteArray(400001, 'x'));
        const QString text = file("notes.png", QByteArrayLiteral("not a picture"));

        // Just one of the two windows is created per row. window, commands and w then point into
        // it, so the steps below needn't know which one it is; the owning pointers have to outlive
        // them.
        std::unique_ptr<TdgManageDocLayout> layouts;
        std::unique_ptr<TdgManageVouchers> voucher;
        TdlgBase* window = nullptr;
        TLayoutCommands* commands = nullptr;
        TLayoutDialogParts::Widgets w{};
        if (vouchers) {
            f.docs->CurrentDocument.DocTypeID = 40;
            voucher = std::make_unique<TdgManageVouchers>(*f.docs, *f.ops, *f.out, *f.company.main,
                                                          TdgManageVouchers::ReceiptVouchers);
            voucher->EmailMethodIsMAPI = [] { return false; };
            voucher->FormShow();
            window = voucher.get();
            commands = &voucher->Layouts;
            w = TLayoutDialogParts::WidgetsOf(*voucher->ui);
        } else {
            layouts = f.dialog();
            window = layouts.get();
            commands = &layouts->Layouts;
            w = TLayoutDialogParts::WidgetsOf(*layouts->ui);
        }
        QString chosen;
        // Captures chosen by reference, so each later assignment decides which file the next click
        // on Load gets.
        commands->AskOpenFile = [&chosen](const QString&, const QString&) { return chosen; };
        QStringList& errors = f.company.prompt.errors;

        for (const auto& [name, refusal] :
             {std::pair{big, "File size is too big"}, std::pair{text, "is not a picture"}}) {
            // Emptied for each file, so the single error found belongs to this attempt.
            errors.clear();
            chosen = name;
            w.btnLoadLogo->click();
            QVERIFY2(errors.size() == 1, qPrintable(errors.join(QLatin1Char('|'))));
            QVERIFY2(errors.first().contains(QLatin1String(refusal)), qPrintable(errors.first()));
            // A refused file must not leave even part of a picture in the logo box.
            QVERIFY(!w.dbiLogo->hasImage());
        }
        errors.clear();
        chosen = png;
        w.btnLoadLogo->click();
        QVERIFY(errors.isEmpty());
        QVERIFY(w.dbiLogo->hasImage());

        // Emptied first, so a picture found after the click can only come from the Clear button.
        QApplication::clipboard()->clear();
        w.btnClearLogo->click();
        QVERIFY(!w.dbiLogo->hasImage());
        // The vouchers window moves the logo to the clipboard, while the document layouts window
        // removes it and leaves the clipboard empty.
        QCOMPARE(!QApplication::clipboard()->image().isNull(), vouchers);
        // Put there by the test because the document layouts window has left nothing to paste.
        QApplication::clipboard()->setImage(picture);
        w.btnPasteLogo->click();
        QVERIFY(w.dbiLogo->hasImage());
        // Called through the common base class, so the same line closes either window.
        window->btnOKClick();
        QVERIFY(!f.stored(QStringLiteral("SELECT \"Logo\" FROM \"Company\"")).isNull());
    }
};

// Generates main() with a QApplication, which the widgets and the clipboard need.
QTEST_MAIN(TestManageDocLayout)

#include "tst_managedoclayout.moc"
