// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Two computers on one company, on both engines: the test program started again as the second
// one. A name tested by both before either stores it is stored once; a customer deleted while
// an invoice for it is being made is refused to the invoice's save, and a delete during the
// save is refused; a computer that dies between a line and its totals leaves neither.
#include <cstdlib>
#include <iostream>
#include <string>

#include <QCoreApplication>
#include <QProcess>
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

// Deletes a customer as the customers window does; the refusal, or an empty text.
QString deleteCustomer(TdmodMain2& main2, TdmodRecords& records, const QString& id)
{
    db::Query& q = records.qCustomers;
    try {
        records.SetRecipientCriteria(q, {}, TFindKind::BeginsWith, {});
        if (!q.isActive())
            main2.OpenDataSet(q);
        else
            q.refresh();
        if (!q.locate({QStringLiteral("ID")}, {id}))
            return QStringLiteral("not found");
        records.DeleteRecipient(q);
        return {};
    } catch (const db::EngineError& e) {
        return e.message();
    }
}

int runChild(const QString& mode, testsupport::ChildCompany& c)
{
    TdmodDocData docs(*c.module, c.prompt, c.services);
    TdmodRecords records(*c.module, docs);
    std::string line;
    if (mode == QLatin1String("names")) {
        // Each cue: one name added, in capitals.
        std::cout << "ready" << std::endl;
        while (std::getline(std::cin, line) && !line.empty()) {
            const QString e = addCustomer(*c.module, records, raceName(std::stoi(line), true));
            std::cout << (e.isEmpty() ? "stored" : "refused") << std::endl;
        }
        return 0;
    }
    if (mode == QLatin1String("delete")) {
        // Deletes the customer whose identifier is the cue.
        std::cout << "ready" << std::endl;
        std::getline(std::cin, line);
        const QString refused =
            deleteCustomer(*c.module, records, QString::fromStdString(line).trimmed());
        std::cout << (refused.isEmpty() ? std::string("deleted")
                                        : "refused: " + refused.toStdString())
                  << std::endl;
        return 0;
    }
    // "lines": an invoice whose lines are written straight away; the process dies while the
    // fourth line is being stored, just before its totals are written.
    docs.NewDocument(doctype::Invoice);
    docs.RecalcEnabled = true;
    for (int i = 0; i < 4; ++i) {
        if (i == 3) {
            const auto store = docs.tDocMain.beforeWriteRow;
            docs.tDocMain.beforeWriteRow = [store](db::Dataset& d,
                                                   const std::vector<QVariant>* values) {
                if (store)
                    store(d, values);
                std::_Exit(3);
            };
        }
        docs.tDocDet.append();
        docs.tDocDet.setValue(QStringLiteral("Description"), QStringLiteral("Line %1").arg(i));
        docs.tDocDet.setValue(QStringLiteral("Qty"), 1.0);
        docs.tDocDet.setValue(QStringLiteral("UnitPrice"), 10 + i);
        docs.tDocDet.post();
    }
    return 0;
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

    // The next line the other computer writes.
    static QByteArray lineFrom(QProcess* child)
    {
        while (!child->canReadLine())
            if (!child->waitForReadyRead(60000))
                return {};
        return child->readLine().trimmed();
    }
    // Deletes the customer GONE in another process, and tells what became of it.
    QByteArray deleteInAnotherProcess()
    {
        QProcess* child = testsupport::StartChild(QStringLiteral("delete"), *f_, this);
        if (lineFrom(child) != "ready")
            return {};
        child->write("GONE\n");
        const QByteArray answer = lineFrom(child);
        child->waitForFinished(30000);
        return answer;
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

    // Both test the same name, in other letter cases, before either stores it; the one that
    // stores second is refused where it stores, and the name is stored once.
    void sameNameAddedAtOnce()
    {
        QProcess* child = testsupport::StartChild(QStringLiteral("names"), *f_, this);
        QCOMPARE(lineFrom(child), QByteArray("ready"));
        db::Query& q = records_->qCustomers;
        records_->SetRecipientCriteria(q, {}, TFindKind::BeginsWith, {});
        f_->module->OpenDataSet(q);
        for (int i = 0; i < 3; ++i) {
            q.append();
            q.setValue("Name", raceName(i, false)); // no such name yet
            child->write(QByteArray::number(i) + "\n");
            QCOMPARE(lineFrom(child), QByteArray("stored"));
            QString refused;
            try {
                q.post();
                if (q.cachedUpdates())
                    f_->module->SaveDataSet(q, true, true);
            } catch (const db::EngineError& e) {
                refused = e.message();
                if (q.isEditing())
                    q.cancel();
                if (q.cachedUpdates())
                    q.cancelUpdates();
            }
            QCOMPARE(refused, QStringLiteral("Customer Name (%1) already exists in the database")
                                  .arg(raceName(i, false)));
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM \"Recipient\" WHERE \"Type\" = 1 "
                                          "AND UPPER(\"Name\") = ?"),
                           {raceName(i, true)}),
                     1);
        }
        child->write("\n");
        QVERIFY(child->waitForFinished(30000));
        QCOMPARE(child->exitCode(), 0);
    }

    // The invoice for a customer that another computer deletes before the invoice is saved:
    // the delete is accepted (no saved document names the customer), the save is refused and
    // nothing of the invoice names the customer. Saved first, the invoice stops the delete.
    void customerDeletedWhileInvoiceIsMade()
    {
        addRecipient(QStringLiteral("GONE"), QStringLiteral("Gone Ltd"));
        startInvoice(*d_, QStringLiteral("GONE"));
        const QString invoice = d_->CurrentDocument.DocID;
        QCOMPARE(deleteInAnotherProcess(), QByteArray("deleted"));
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

        addRecipient(QStringLiteral("GONE"), QStringLiteral("Gone Ltd"));
        d_->tDocMain.cancelUpdates();
        d_->tDocDet.cancelUpdates();
        startInvoice(*d_, QStringLiteral("GONE"));
        TDocSave(*d_).SaveDocument(false);
        QCOMPARE(
            deleteInAnotherProcess(),
            QByteArray("refused: Cannot delete. There are documents with this customer in use"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM \"Recipient\" WHERE \"ID\" = 'GONE'")),
                 1);
    }

    // The delete runs while the save is between its writes and its commit: it waits for the
    // save, then finds the customer in use.
    void deleteDuringTheSave()
    {
        addRecipient(QStringLiteral("HELD"), QStringLiteral("Held Ltd"));
        d_->tDocMain.cancelUpdates();
        d_->tDocDet.cancelUpdates();
        startInvoice(*d_, QStringLiteral("HELD"));
        const QString invoice = d_->CurrentDocument.DocID;
        QProcess* child = testsupport::StartChild(QStringLiteral("delete"), *f_, this);
        QCOMPARE(lineFrom(child), QByteArray("ready"));
        TDocSave save(*d_);
        save.BeforeCommit = [child] {
            child->write("HELD\n");
            child->waitForBytesWritten(5000);
            child->waitForReadyRead(2000); // a delete that does not wait answers at once
        };
        save.SaveDocument(false);
        QVERIFY(child->waitForFinished(60000));
        QCOMPARE(
            child->readAll().trimmed(),
            QByteArray("refused: Cannot delete. There are documents with this customer in use"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM \"DocMain\" d JOIN \"Recipient\" r "
                                      "ON r.\"ID\" = d.\"CustomerID\" WHERE d.\"ID\" = ?"),
                       {invoice}),
                 1);
    }

    // A computer adding lines straight to a document dies between a line and its totals, three
    // times: what is stored of each document has totals that count exactly its stored lines.
    void killedBetweenALineAndItsTotals()
    {
        for (int run = 0; run < 3; ++run) {
            QProcess* child = testsupport::StartChild(QStringLiteral("lines"), *f_, this);
            QVERIFY(child->waitForFinished(60000));
            QCOMPARE(child->exitCode(), 3);
        }
        const std::unique_ptr<db::Session> s = f_->database.openSession();
        const db::Result docs = s->select(QStringLiteral(
            "SELECT m.\"ID\", m.\"TotBefTax\", m.\"TotAftTax\", (SELECT sum(l.\"Amount\") FROM "
            "\"DocDet\" l WHERE l.\"MainID\" = m.\"ID\") AS \"Lines\" FROM \"DocMain\" m WHERE "
            "m.\"DocTypeID\" = 1 AND EXISTS (SELECT 1 FROM \"DocDet\" l WHERE l.\"MainID\" = "
            "m.\"ID\" AND l.\"Description\" LIKE 'Line %')"));
        QCOMPARE(int(docs.size()), 3);
        for (std::size_t r = 0; r < docs.size(); ++r) {
            QCOMPARE(numberOf(docs.value(r, QStringLiteral("Lines"))), 33.0); // 10 + 11 + 12
            QCOMPARE(numberOf(docs.value(r, QStringLiteral("TotBefTax"))), 33.0);
            QCOMPARE(numberOf(docs.value(r, QStringLiteral("TotAftTax"))), 33.0);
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
