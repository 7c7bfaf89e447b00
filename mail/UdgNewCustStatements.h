// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The customer statements wizard: ages the customers' open receivables at a statement date,
// lets the user choose customers, sender, subject, message and layout, and writes one outbox
// message per chosen customer.
#pragma once

#include <QDate>
#include <QString>

class TdmodMain2;
class TSelCustomers;

// What page 2 and 3 of the wizard chose for the messages.
struct TStatementSetup {
    QDate StatementDate;
    QString FromName;
    QString FromEmail;
    QString BCC;
    QString Subject;
    QString Body; // HTML body content, placeholders unfilled
    QString LayoutID;
};

// Fills `customers` with one row per customer whose balance at the date is not zero; an
// overdue column stays NULL when its sum is zero. On an error the table is left empty, never
// with part of the customers.
void BuildAgeing(TdmodMain2& data, TSelCustomers& customers, const QDate& statementDate);

// Writes an outbox message for every selected row of `customers` (in its current filter) and
// stores them together; gives their number. On an error nothing is stored and no message is
// left pending in the list.
int CreateStatementMails(TdmodMain2& data, TSelCustomers& customers, const TStatementSetup& setup);
