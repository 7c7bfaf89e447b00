// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Two computers on one company, on both engines: the test program started again as the second
// one. A name added by both at once is stored once; a customer deleted while an invoice for it
// is being made is refused to the invoice's save (or the delete is refused); a document whose
// lines are written straight away, killed at any moment, keeps totals that match its lines.
#include <iostream>
#include <string>

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "records/UDocSave.h"
#include "records/UDocument.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecords.h"
#include "tests/support/CompanyFixture.h"

using testsupport::CompanyFixture;

namespace {

constexpr int kNames = 30;
constexpr int kRecipients = 30;

// Money columns read as the fixed-point type, sums as doubles.
double numberOf(const QVariant& v)
{
    if (v.metaType().id() == qMetaTypeId<db::Currency>())
        return v.value<db::Currency>().toDouble();
    return v.toDouble();
}

QString raceName(int i, bool upper)
{
    const QString name = QStringLiteral("Race %1 & Sons").arg(i);
    return upper ? name.toUpper() : name;
}

QString raceID(int i)
{
    return QStringLiteral("RACE%1").arg(i, 8, 10, QLatin1Char('0'));
}

// Adds a customer as the customers window does: a new row, its name, post, and on a server
// session the cached change applied. Returns the refusal, or an empty text.
QString addCustomer(TdmodMain2& main2, TdmodRecords& records, const QString& name)
{
    db::Query& q = records.qCustomers;
    try {
        if (!q.isActive()) {
            records.SetRecipientCriteria(q, {}, TFindKind::BeginsWith, {});
            main2.OpenDataSet(q);
        }
        q.append();
        q.setValue(QStringLiteral("Name"), name);
        q.post();
        if (q.cachedUpdates())
            main2.SaveDataSet(q, true, true);
        return {};
    } catch (const db::EngineError& e) {
        if (q.isEditing())
            q.cancel();
        if (q.cachedUpdates())
            q.cancelUpdates();
        return e.message();
    }
}

// A new invoice for `recipient` with one line, its edits held as the document window holds them.
void startInvoice(TdmodDocData& docs, const QString& recipient)
{
    docs.NewDocument(doctype::Invoice);
    docs.RecalcEnabled = true;
    for (db::Table* t : {&docs.tDocMain, &docs.tDocDet})
        if (!t->cachedUpdates())
            t->beginCachedUpdates();
    docs.tDocMain.edit();
    docs.tDocMain.setValue(QStringLiteral("CustomerID"), recipient);
    docs.tDocMain.post();
    docs.CurrentDocument.RecipientID = recipient;
    docs.tDocDet.append();
    docs.tDocDet.setValue(QStringLiteral("Description"), QStringLiteral("Roof work"));
    docs.tDocDet.setValue(QStringLiteral("Qty"), 2.0);
    docs.tDocDet.setValue(QStringLiteral("UnitPrice"), 10);
    docs.tDocDet.post();
}

bool deleteCustomer(TdmodMain2& main2, TdmodRecords& records, const QString& id)
{
    db::Query& q = records.qCustomers;
    records.SetRecipientCriteria(q, {}, TFindKind::BeginsWith, {});
    if (!q.isActive())
        main2.OpenDataSet(q);
    else
        q.refresh();
    if (!q.locate({QStringLiteral("ID")}, {id}))
        return false;
    try {
        records.DeleteRecipient(q);
        return true;
    } catch (const db::EngineError&) {
        return false;
    }
}

int runChild(const QString& mode, testsupport::ChildCompany& c)
{
    TdmodDocData docs(*c.module, c.prompt, c.services);
    TdmodRecords records(*c.module, docs);
    std::string line;
    if (mode == QLatin1String("names")) {
        std::cout << "ready" << std::endl;
        std::getline(std::cin, line);
        for (int i = 0; i < kNames; ++i)
            addCustomer(*c.module, records, raceName(i, true));
        return 0;
    }
    if (mode == QLatin1String("delete-one")) {
        std::cout << (deleteCustomer(*c.module, records, QStringLiteral("GONE")) ? "deleted"
                                                                                 : "refused")
                  << std::endl;
        return 0;
    }
    if (mode == QLatin1String("delete-all")) {
        std::cout << "ready" << std::endl;
        std::getline(std::cin, line);
        for (int i = 0; i < kRecipients; ++i)
            deleteCustomer(*c.module, records, raceID(i));
        return 0;
    }
    // "lines": one invoice whose lines are written straight away, until the process is killed.
    docs.NewDocument(doctype::Invoice);
    docs.RecalcEnabled = true;
    for (int i = 0;; ++i) {
        docs.tDocDet.append();
        docs.tDocDet.setValue(QStringLiteral("Description"), QStringLiteral("Line %1").arg(i));
        docs.tDocDet.setValue(QStringLiteral("Qty"), 1.0);
        docs.tDocDet.setValue(QStringLiteral("UnitPrice"), 10 + i);
        docs.tDocDet.post();
        std::cout << "line" << std::endl;
    }
}

} // namespace

class TestTwoComputers : public QObject {
    Q_OBJECT

    std::unique_ptr<CompanyFixture> f_;
    std::unique_ptr<TdmodDocData> d_;
    std::unique_ptr<TdmodRecords> records_;

    db::Session& session() { return f_->module->dbMainSession(); }
    int count(const QString& sql, const db::Params& params = {})
    {
        return f_->database.openSession()->selectValue(sql, params).toInt();
    }
    void addRecipient(const QString& id, const QString& name)
    {
        session().execute(QStringLiteral("INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\") "
                                         "VALUES (?, 1, ?)"),
                          {id, name});
    }

private slots:
    void initTestCase()
    {
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        f_ = std::make_unique<CompanyFixture>();
        QVERIFY(f_->isValid());
        f_->openAsOwner();
        f_->seedDocumentTypes();
        d_ = std::make_unique<TdmodDocData>(*f_->module, f_->prompt, f_->services);
        d_->DatabaseOpened();
        records_ = std::make_unique<TdmodRecords>(*f_->module, *d_);
    }

    void cleanupTestCase()
    {
        records_.reset();
        d_.reset();
        f_.reset();
    }

    void cleanup()
    {
        for (db::Table* t : {&d_->tDocMain, &d_->tDocDet})
            if (t->isActive() && t->cachedUpdates())
                t->cancelUpdates();
        QVERIFY(!session().inTransaction());
    }

    // Both add the same names at once, in other letter cases: each name is stored once.
    void sameNameAddedAtOnce()
    {
        QProcess* child = testsupport::StartChild(QStringLiteral("names"), *f_, this);
        QVERIFY(child->waitForReadyRead(30000));
        child->write("go\n");
        QStringList refused;
        for (int i = 0; i < kNames; ++i)
            if (const QString e = addCustomer(*f_->module, *records_, raceName(i, false));
                !e.isEmpty())
                refused << e;
        QVERIFY(child->waitForFinished(120000));
        QCOMPARE(child->exitCode(), 0);
        for (int i = 0; i < kNames; ++i)
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM \"Recipient\" WHERE \"Type\" = 1 "
                                          "AND UPPER(\"Name\") = ?"),
                           {raceName(i, true)}),
                     1);
        for (const QString& e : refused)
            QVERIFY2(e.startsWith(QLatin1String("Customer Name (Race ")) &&
                         e.endsWith(QLatin1String(") already exists in the database")),
                     qPrintable(e));
    }

    // The invoice for a customer that another computer deletes before the invoice is saved:
    // the delete is accepted (no saved document names the customer), the save is refused and
    // nothing of the invoice names the customer.
    void customerDeletedWhileInvoiceIsMade()
    {
        addRecipient(QStringLiteral("GONE"), QStringLiteral("Gone Ltd"));
        startInvoice(*d_, QStringLiteral("GONE"));
        const QString invoice = d_->CurrentDocument.DocID;
        QProcess* child = testsupport::StartChild(QStringLiteral("delete-one"), *f_, this);
        QVERIFY(child->waitForFinished(60000));
        QCOMPARE(child->readAllStandardOutput().trimmed(), QByteArray("deleted"));
        TDocSave save(*d_);
        try {
            save.SaveDocument(false);
            QFAIL("an invoice for a deleted customer was saved");
        } catch (const db::EngineError& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Cannot Save. The customer of this document has been deleted "
                                    "by another user. Choose another customer"));
        }
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM \"DocMain\" WHERE \"ID\" = ? AND "
                                      "\"CustomerID\" = 'GONE'"),
                       {invoice}),
                 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM \"DocDet\" WHERE \"MainID\" = ?"),
                       {invoice}),
                 0);
        // Saved first, the invoice stops the deletion instead.
        addRecipient(QStringLiteral("GONE"), QStringLiteral("Gone Ltd"));
        d_->tDocMain.cancelUpdates();
        d_->tDocDet.cancelUpdates();
        startInvoice(*d_, QStringLiteral("GONE"));
        TDocSave(*d_).SaveDocument(false);
        child = testsupport::StartChild(QStringLiteral("delete-one"), *f_, this);
        QVERIFY(child->waitForFinished(60000));
        QCOMPARE(child->readAllStandardOutput().trimmed(), QByteArray("refused"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM \"Recipient\" WHERE \"ID\" = 'GONE'")),
                 1);
    }

    // Saves and deletes at the same moment: no stored document names a customer that is gone.
    void savesAndDeletesAtOnce()
    {
        for (int i = 0; i < kRecipients; ++i)
            addRecipient(raceID(i), QStringLiteral("Racing %1").arg(i));
        QProcess* child = testsupport::StartChild(QStringLiteral("delete-all"), *f_, this);
        QVERIFY(child->waitForReadyRead(30000));
        child->write("go\n");
        int saved = 0;
        for (int i = 0; i < kRecipients; ++i) {
            try {
                startInvoice(*d_, raceID(i));
                TDocSave(*d_).SaveDocument(false);
                ++saved;
            } catch (const db::EngineError&) {
                d_->tDocMain.cancelUpdates();
                d_->tDocDet.cancelUpdates();
            }
        }
        QVERIFY(child->waitForFinished(120000));
        QCOMPARE(child->exitCode(), 0);
        QCOMPARE(
            count(QStringLiteral(
                "SELECT count(*) FROM \"DocMain\" d WHERE d.\"CustomerID\" LIKE 'RACE%' AND "
                "NOT EXISTS (SELECT 1 FROM \"Recipient\" r WHERE r.\"ID\" = d.\"CustomerID\")")),
            0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM \"DocMain\" WHERE \"CustomerID\" LIKE "
                                      "'RACE%'")),
                 saved);
    }

    // A computer adding lines straight to a document, killed at random moments: what is stored
    // of each document has totals that count exactly its stored lines.
    void killedWhileAddingLines()
    {
        for (int run = 0; run < 6; ++run) {
            QProcess* child = testsupport::StartChild(QStringLiteral("lines"), *f_, this);
            const int lines = 3 + QRandomGenerator::global()->bounded(20);
            int seen = 0;
            while (seen < lines && child->waitForReadyRead(30000))
                seen += child->readAll().count("line");
            QVERIFY(seen >= lines);
            child->kill();
            QVERIFY(child->waitForFinished(30000));
        }
        const std::unique_ptr<db::Session> s = f_->database.openSession();
        const db::Result docs = s->select(QStringLiteral(
            "SELECT m.\"ID\", m.\"TotBefTax\", m.\"TotAftTax\", (SELECT sum(l.\"Amount\") FROM "
            "\"DocDet\" l WHERE l.\"MainID\" = m.\"ID\") AS \"Lines\" FROM \"DocMain\" m WHERE "
            "m.\"DocTypeID\" = 1 AND EXISTS (SELECT 1 FROM \"DocDet\" l WHERE l.\"MainID\" = "
            "m.\"ID\" AND l.\"Description\" LIKE 'Line %')"));
        QCOMPARE(int(docs.size()), 6);
        for (std::size_t r = 0; r < docs.size(); ++r) {
            const double lines = numberOf(docs.value(r, QStringLiteral("Lines")));
            QCOMPARE(numberOf(docs.value(r, QStringLiteral("TotBefTax"))), lines);
            QCOMPARE(numberOf(docs.value(r, QStringLiteral("TotAftTax"))), lines);
        }
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const auto code = testsupport::ChildMain(runChild))
        return *code;
    TestTwoComputers t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_twocomputers.moc"
