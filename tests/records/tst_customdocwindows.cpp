// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The custom document type windows offscreen on both engines: the new-type dialog and its
// number sample, "Send To" locked while documents of the type exist, Delete from the list and
// from the picker, and the picker's choice going to the report criteria.
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "platform/core/Error.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataGrid.h"
#include "records/UdgCustomDocs.h"
#include "records/UdlgCreateNewDoc.h"
#include "records/UdlgGetDocID.h"
#include "tests/records/RecordListsFixture.h"

namespace {

void keepPicture(QWidget& w, const QString& name)
{
    const QString folder = qEnvironmentVariable("ZOLVO_SCREENSHOTS");
    if (!folder.isEmpty())
        w.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Two custom types, 100 "Work Order" with one document and 101 "Site Report" with none.
void addTypes(Lists& f)
{
    TCustomDocType t;
    t.Code = QStringLiteral("WO");
    t.Name = QStringLiteral("Work Order");
    t.Prefix = QStringLiteral("WO");
    QCOMPARE(f.lists->StoreCustomDocType(t), 100);
    t.Code = QStringLiteral("SR");
    t.Name = QStringLiteral("Site Report");
    t.RecipType = 1;
    QCOMPARE(f.lists->StoreCustomDocType(t), 101);
    f.sql(QStringLiteral("INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\") "
                         "VALUES ('D1', 100, 'WO1000')"));
}

// Takes the pages that Help would open in the browser.
class HelpCatcher : public QObject {
    Q_OBJECT
public:
    HelpCatcher()
    {
        qputenv("ZOLVO_HELP_FOLDER", ZOLVO_HELP_SOURCE);
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
    }
    ~HelpCatcher() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        qunsetenv("ZOLVO_HELP_FOLDER");
    }
    Q_INVOKABLE void open(const QUrl& url) { pages << QFileInfo(url.toLocalFile()).fileName(); }
    QStringList pages;
};

} // namespace

class TestCustomDocWindows : public QObject {
    Q_OBJECT

private slots:
    void newTypeDialog()
    {
        TdlgCreateNewDoc d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Create A New Document Type"));
        QCOMPARE(d.lblDisplay->text(), QStringLiteral("CD1000"));
        d.edtPrefix->setText(QStringLiteral("WO-"));
        d.speCounter->setValue(50);
        d.edtSubfix->setText(QStringLiteral("/A"));
        QCOMPARE(d.lblDisplay->text(), QStringLiteral("WO-50/A"));
        d.rbVendors->setChecked(true);
        d.edtName->setText(QStringLiteral("  "));
        QVERIFY(!d.btnOK->isEnabled());
        d.btnOKClick();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        d.edtName->setText(QStringLiteral("Work Order"));
        QVERIFY(d.btnOK->isEnabled());
        const TCustomDocType t = d.DocType();
        QCOMPARE(t.Name, QStringLiteral("Work Order"));
        QCOMPARE(t.Code, QStringLiteral("CD"));
        QCOMPARE(t.RecipType, qint16(1));
        QCOMPARE(t.Counter, 50);
        QCOMPARE(t.Prefix + QString::number(t.Counter) + t.Subfix, QStringLiteral("WO-50/A"));
        d.show();
        keepPicture(d, QStringLiteral("createnewdoc"));
    }

    void sendToAndDeleteInTheList()
    {
        ZOLVO_LISTS_FIXTURE(f);
        addTypes(f);
        TdgCustomDocs w(*f.lists);
        w.Permissions = dpmFull;
        w.resize(900, 420);
        w.show();
        QCoreApplication::processEvents();
        keepPicture(w, QStringLiteral("customdocs"));
        db::Query& types = f.docs->qCustomDocs;
        QCOMPARE(types.recordCount(), 2);
        QVERIFY(!w.rgSendTo->isEnabled());
        auto& prompt = f.company.prompt;
        // A type keeps a name.
        QCOMPARE(refusal([&] {
                     types.edit();
                     types.setValue(QStringLiteral("Name"), QStringLiteral(" "));
                 }),
                 QStringLiteral("The document type needs a name"));
        types.cancel();
        // No leaves "Send To" read-only; Yes is refused while the type has a document.
        prompt.answer(ui::Answer::No);
        w.btnEditSendTo->click();
        QVERIFY(!w.rgSendTo->isEnabled());
        prompt.answer(ui::Answer::Yes);
        w.btnEditSendTo->click();
        QCOMPARE(prompt.shown.last(),
                 QStringLiteral("Cannot Edit. Number of documents of this type found : 1"));
        QVERIFY(!w.rgSendTo->isEnabled());
        prompt.answer(ui::Answer::Yes);
        w.aDelete->trigger();
        QCOMPARE(prompt.shown.last(),
                 QStringLiteral("Cannot Delete. Number of documents of this type found : 1"));
        QCOMPARE(types.recordCount(), 2);

        // The type without documents can be re-targeted, until another row is chosen.
        w.grdList->setCurrentIndex(w.grdList->model()->index(1, 0));
        QCOMPARE(types.value(QStringLiteral("ID")).toInt(), 101);
        prompt.answer(ui::Answer::Yes);
        w.btnEditSendTo->click();
        QCOMPARE(prompt.asked.last(),
                 QStringLiteral("Edit \"Send To\" for Custom Document Type \"Site Report\" ?"));
        QVERIFY(w.rgSendTo->isEnabled());
        w.grdList->setCurrentIndex(w.grdList->model()->index(0, 0));
        QVERIFY(!w.rgSendTo->isEnabled());
        w.grdList->setCurrentIndex(w.grdList->model()->index(1, 0));
        prompt.answer(ui::Answer::Yes);
        w.aDelete->trigger();
        QCOMPARE(types.recordCount(), 1);

        // "New" stores the type that the dialog gives and shows it in the list.
        w.CreateDocType = [&f] {
            TCustomDocType t;
            t.Name = QStringLiteral("Delivery Note");
            return f.lists->StoreCustomDocType(t);
        };
        w.aAdd->trigger();
        QCOMPARE(types.recordCount(), 2);
        QVERIFY(types.locate({QStringLiteral("Name")}, {QStringLiteral("Delivery Note")}));
        QCOMPARE(types.value(QStringLiteral("ID")).toInt(), 102);
        w.close();
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM \"DocTypes\" WHERE \"ID\" >= 100"))
                     .toInt(),
                 2);
    }

    // Help of the dialogs opens their page, or the contents for a dialog without one.
    void helpOpensThePage()
    {
        ZOLVO_LISTS_FIXTURE(f);
        addTypes(f);
        HelpCatcher help;
        TdlgCreateNewDoc create;
        create.btnHelp->click();
        TdlgGetDocID::SelectCustomDocType(*f.lists, nullptr, [](TdlgGetDocID& d) {
            d.btnHelp->click();
            return int(QDialog::Rejected);
        });
        QCOMPARE(help.pages, (QStringList{"custom-documents.html", "index.html"}));
        QVERIFY(f.company.prompt.shown.isEmpty());
    }

    void pickerChoosesAndDeletes()
    {
        ZOLVO_LISTS_FIXTURE(f);
        auto& prompt = f.company.prompt;
        // No type to choose from stops the caller; Cancel only gives -1.
        try {
            TdlgGetDocID::SelectCustomDocType(*f.lists, nullptr, [](TdlgGetDocID&) { return 1; });
            QFAIL("no custom type must stop the caller");
        } catch (const core::Error& e) {
            QCOMPARE(core::userMessage(e),
                     QStringLiteral("You do not have any custom document types. You must create "
                                    "a custom document first ?"));
        }
        addTypes(f);
        const auto choose = [&](int row, int answer) {
            return TdlgGetDocID::SelectCustomDocType(
                *f.lists, nullptr, [row, answer](TdlgGetDocID& d) {
                    d.grdDocTypes->setCurrentIndex(d.grdDocTypes->model()->index(row, 0));
                    return answer;
                });
        };
        QCOMPARE(choose(1, QDialog::Accepted), 101);
        QCOMPARE(f.company.module->ReportCriteria.ExtractionText, QStringLiteral("Site Report"));
        QCOMPARE(choose(1, QDialog::Rejected), -1);
        // The type list is whole again for the other windows.
        QCOMPARE(f.docs->qDocTypes.recordCount(), 11);
        // Types past 10000 are offered like the first ones.
        f.company.module->WriteCounter(QStringLiteral("CustDocID"), 10000);
        TCustomDocType late;
        late.Code = QStringLiteral("LT");
        late.Name = QStringLiteral("Late Type");
        QCOMPARE(f.lists->StoreCustomDocType(late), 10001);
        QCOMPARE(choose(2, QDialog::Accepted), 10001);
        QCOMPARE(f.company.module->ReportCriteria.ExtractionText, QStringLiteral("Late Type"));

        // Delete in the picker: the in-use test, then the type goes at once.
        const auto remove = [&](int row) {
            return TdlgGetDocID::SelectCustomDocType(*f.lists, nullptr, [row](TdlgGetDocID& d) {
                d.grdDocTypes->setCurrentIndex(d.grdDocTypes->model()->index(row, 0));
                d.btnDelete->click();
                return int(QDialog::Rejected);
            });
        };
        prompt.answer(ui::Answer::Yes);
        remove(0);
        QCOMPARE(prompt.shown.last(),
                 QStringLiteral("Cannot Delete. Number of documents of this type found : 1"));
        prompt.answer(ui::Answer::Yes);
        remove(1);
        QCOMPARE(prompt.asked.last(), QStringLiteral("Delete Site Report type"));
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM \"DocTypes\" WHERE \"ID\" = 101"))
                     .toInt(),
                 0);
    }
};

QTEST_MAIN(TestCustomDocWindows)
#include "tst_customdocwindows.moc"
