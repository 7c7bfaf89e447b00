// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "reports/UCriteriaDialogs.h"

#include <vector>

#include <QComboBox>
#include <QHeaderView>
#include <QLocale>
#include <QStandardItemModel>
#include <QTreeView>

#include "company/UdmodMain2.h"
#include "platform/db/Datasets.h"

void FillPickList(QComboBox* combo, TdmodMain2& main2, db::Query& list, const QStringList& fields,
                  const QStringList& titles)
{
    // A list that is already open is read again, so that the combo shows its current rows and not
    // those of an earlier fill.
    if (!list.isActive())
        main2.OpenDataSet(list);
    else
        list.refresh();
    auto* model = new QStandardItemModel(0, static_cast<int>(fields.size()), combo);
    model->setHorizontalHeaderLabels(titles);
    std::vector<db::Field*> shown;
    for (const QString& f : fields)
        shown.push_back(&list.fieldByName(f));
    // The ID is read for each row whether or not it is among the shown fields, so the dataset must
    // have that column.
    db::Field& id = list.fieldByName(QStringLiteral("ID"));
    for (list.first(); !list.eof(); list.next()) {
        QList<QStandardItem*> row;
        for (db::Field* f : shown) {
            const QVariant v = f->value();
            auto* item =
                new QStandardItem(v.metaType().id() == QMetaType::QDate
                                      ? QLocale().toString(v.toDate(), QLocale::ShortFormat)
                                      : v.toString().trimmed());
            item->setEditable(false);
            row << item;
        }
        // PickedID and ShowPickedID look for the ID under Qt::UserRole on the first column, so
        // `fields` must name at least one field.
        row.front()->setData(id.value().toString(), Qt::UserRole);
        model->appendRow(row);
    }
    // The combo deletes the model it had when that was its own.
    combo->setModel(model);
    if (fields.size() > 1) {
        // Several columns drop down as a table with titles.
        auto* view = new QTreeView(combo);
        view->setRootIsDecorated(false);
        view->setAllColumnsShowFocus(true);
        view->setUniformRowHeights(true);
        combo->setView(view);
        // The view gets the model through setView, so the columns can be measured only after that
        // call.
        for (int c = 0; c < model->columnCount(); ++c)
            view->resizeColumnToContents(c);
        view->setMinimumWidth(view->header()->length() + 24);
    }
    // setModel selects the first enabled row by itself; clearing that keeps PickedID empty until
    // the user picks an item.
    combo->setCurrentIndex(-1);
}

QString PickedID(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? QString() : combo->currentData(Qt::UserRole).toString();
}

void ShowPickedID(QComboBox* combo, const QString& id)
{
    // findData gives -1 for an unknown ID, which clears the selection just as an empty ID does.
    combo->setCurrentIndex(id.isEmpty() ? -1 : combo->findData(id, Qt::UserRole));
}

QDateTime FirstMoment(const QDate& date)
{
    return QDateTime(date, QTime(0, 0));
}

QDateTime LastMoment(const QDate& date)
{
    return QDateTime(date, QTime(23, 59, 59, 999));
}

std::pair<QDateTime, QDateTime> WholePeriods(const QDate& start, const QDate& end, bool yearly)
{
    if (yearly)
        return {FirstMoment(QDate(start.year(), 1, 1)), LastMoment(QDate(end.year(), 12, 31))};
    // For 15 January to 10 February 2024 this gives 1 January 00:00 to 29 February 23:59:59.999,
    // as daysInMonth knows leap years.
    return {FirstMoment(QDate(start.year(), start.month(), 1)),
            LastMoment(QDate(end.year(), end.month(), end.daysInMonth()))};
}
