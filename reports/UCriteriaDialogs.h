// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// What the criteria dialogs share: pick lists filled from a list dataset, and the report and
// chart periods as whole days, months or years.
#pragma once

#include <utility>

#include <QDateTime>
#include <QString>
#include <QStringList>

class QComboBox;
class TdmodMain2;
namespace db {
class Query;
}

// Fills the combo with the rows of `list` (opened when closed): the first field is shown and
// matched, the others show beside it in the drop-down; each item keeps the row's ID.
void FillPickList(QComboBox* combo, TdmodMain2& main2, db::Query& list, const QStringList& fields,
                  const QStringList& titles);
// The ID of the item shown, empty when none.
QString PickedID(const QComboBox* combo);
// Shows the item of that ID; nothing is shown for an empty or unknown ID.
void ShowPickedID(QComboBox* combo, const QString& id);

QDateTime FirstMoment(const QDate& date);
QDateTime LastMoment(const QDate& date); // 23:59:59.999

// The chart period widened to whole months or years: the first moment of the start's month
// (year) to the last moment of the end's month (year).
std::pair<QDateTime, QDateTime> WholePeriods(const QDate& start, const QDate& end, bool yearly);
