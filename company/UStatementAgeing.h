// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The ageing of customers' open receivables at a statement date: the open invoices, credit and
// debit notes, and the one overdue rule that the statements wizard and the filled-in
// statement messages share, so that both show the same amounts.
#pragma once

#include <vector>

#include <QDate>
#include <QString>

#include "platform/db/Currency.h"
#include "platform/db/Datasets.h"

namespace db {
class Session;
}

// One open document of a customer. BalanceDue is negative for a credit note.
struct TAgeingDoc {
    QString CustomerID;
    QString CustomerName;
    QDate DocDate;
    QString DocNo;
    int CreditTerms = 0;
    db::Currency BalanceDue;
};

// Days a document is overdue at the statement date: a document becomes due its credit terms'
// number of days after its date, so an invoice of the statement date with no terms is 0 days
// overdue and an invoice 10 days old with 10 days' terms is not overdue yet.
int StatementOverdueDays(const QDate& docDate, const QDate& statementDate, int creditTerms);

// The sums of one customer; an overdue bucket holds the documents more than 0, 30, 60 or 90
// days overdue, so the buckets include each other.
struct TAgeingSums {
    db::Currency BalDue;
    db::Currency Overdue;
    db::Currency Overdue30;
    db::Currency Overdue60;
    db::Currency Overdue90;
    // Adds a document dated on or before the statement date; later documents are left out.
    void add(const TAgeingDoc& doc, const QDate& statementDate);
};

struct TCustomerAgeing {
    QString CustomerID;
    QString CustomerName;
    TAgeingSums Sums;
};

// The open documents of customers (types 1 to 3), by customer name; only those of one
// customer when `customerID` is given (found by its index, whatever the company's size).
std::vector<TAgeingDoc> ReadAgeingDocuments(db::Session& session, const QString& customerID = {});
// One entry per customer whose balance at the statement date is not zero (a credit balance
// counts), in the documents' order.
std::vector<TCustomerAgeing> AgeCustomers(const std::vector<TAgeingDoc>& docs,
                                          const QDate& statementDate);

// The in-memory table of customers chosen for statements, created when it does not exist. Names
// are kept whole, as they go into messages and file names.
class TSelCustomers : public db::MemoryTable {
public:
    explicit TSelCustomers(db::MemoryCatalog& catalog, QObject* parent = nullptr);
    static db::TableDef Definition();
};
