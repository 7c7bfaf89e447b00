// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The stock movement chart: one row per month (or year) of the chart criteria, with up to four
// series, each the stock movement value of one sub group.
#include <array>

#include <QLocale>
#include <QScopeGuard>

#include "company/UCriteria.h"
#include "company/UdmodMain2.h"
#include "platform/db/Currency.h"
#include "platform/db/Dialect.h"
#include "platform/ui/Guards.h"
#include "reports/UReportSalesSql.h"
#include "reports/UdmodReports.h"

// Works out the periods, sums the movements into them and only then rewrites tblStkMvtChart, so an
// exception from the query leaves the table's rows as they were. It also runs as that table's
// afterOpen handler.
void TdmodReports::BuildStockMovementChart()
{
    ui::WaitCursor wait;
    const TChartCriteria& c = main2_.ChartCriteria;
    const bool monthly = !c.Yearly;

    // The periods, as the loop over the chart's dates makes them: each after the first starts
    // on the day after the last one ended, and counts when its last moment lies within the
    // chart's end.
    struct Period {
        QDate start;
        QDate end;
    };
    std::vector<Period> periods;
    const auto periodEnd = [monthly](const QDate& start) {
        return monthly ? QDate(start.year(), start.month(), start.daysInMonth())
                       : QDate(start.year(), 12, 31);
    };
    // The whole last day must fit: with an EndDate of 31 March 00:00, March is left out, while 31
    // March 23:59:59.999, as LastMoment gives it, keeps it.
    const auto endsWithin = [&c](const QDate& end) {
        return QDateTime(end, QTime(23, 59, 59, 999)) <= c.EndDate;
    };
    WritePeriod(c.StartDate.date(), c.EndDate.date());
    QDate start = c.StartDate.date();
    // `start` moves on before `end` is worked out from it. Monthly from 15 January to the last
    // moment of 31 March 2024, this gives 15 to 31 January, 1 to 29 February and 1 to 31 March. An
    // invalid start date gives no period.
    for (QDate end = periodEnd(start); start.isValid() && endsWithin(end);
         start = end.addDays(1), end = periodEnd(start))
        periods.push_back({start, end});

    const QString groups[4] = {c.SubGroupID1, c.SubGroupID2, c.SubGroupID3, c.SubGroupID4};
    const bool enabled[4] = {true, c.Series2Enabled, c.Series3Enabled, c.Series4Enabled};
    std::vector<std::array<db::Currency, 4>> sums(periods.size());
    // A sub group chosen for two series is asked for once; the loop over the rows adds its sums to
    // both.
    QStringList wanted;
    for (int s = 0; s < 4; ++s)
        if (enabled[s] && !wanted.contains(groups[s]))
            wanted << groups[s];

    if (!periods.empty()) {
        // One grouped query gives every series of every period: the sums per sub group and
        // month, each month then falling into its period.
        const QDate first = periods.front().start;
        // The index is the distance in calendar months or years from the first period, even when
        // that one starts mid-month. With a first start of 15 November 2023, a row of February
        // 2024 gives 12 + (2 - 11) = 3, the fourth period.
        const auto periodOf = [&](int year, int month) -> long {
            return monthly ? (year - first.year()) * 12L + (month - first.month())
                           : static_cast<long>(year - first.year());
        };
        qStkMvtChart.close();
        const reportsql::Statement st = reportsql::StockChartSums(
            main2_.dbMainSession().dialect(), c.IsSales, first, periods.back().end, wanted);
        qStkMvtChart.setSql(st.Sql);
        for (const auto& [name, value] : st.Params)
            qStkMvtChart.setParam(name, value);
        qStkMvtChart.open();
        CacheIfRemote(qStkMvtChart);
        db::Field& group = qStkMvtChart.fieldByName(QStringLiteral("SubGrpID"));
        db::Field& year = qStkMvtChart.fieldByName(QStringLiteral("YearNo"));
        db::Field& month = qStkMvtChart.fieldByName(QStringLiteral("MonthNo"));
        db::Field& units = qStkMvtChart.fieldByName(QStringLiteral("Units"));
        for (qStkMvtChart.first(); !qStkMvtChart.eof(); qStkMvtChart.next()) {
            // Tested before `sums` is indexed, so a row outside the periods is passed over.
            const long p = periodOf(year.value().toInt(), month.value().toInt());
            if (p < 0 || p >= static_cast<long>(periods.size()))
                continue;
            const QString g = group.value().toString();
            // Units holds the raw integer of a Currency, so it is taken over through fromRaw and
            // not converted as an ordinary number.
            const db::Currency amount = db::Currency::fromRaw(units.value().toLongLong());
            // There is no break after a match, because several series may show the same sub group.
            // In a yearly chart the rows of up to twelve months add up in one element.
            for (int s = 0; s < 4; ++s)
                if (enabled[s] && groups[s] == g)
                    sums[static_cast<std::size_t>(p)][static_cast<std::size_t>(s)] += amount;
        }
        qStkMvtChart.close();
    }

    // The handler calls this method, so it is taken off while the table is rewritten; otherwise an
    // open of the table in here would start the build again.
    tblStkMvtChart.afterOpen = nullptr;
    // Puts the handler back on every way out, exceptions included, so that the next open of the
    // table builds the chart again.
    const auto restore = qScopeGuard(
        [this] { tblStkMvtChart.afterOpen = [this](db::Dataset&) { BuildStockMovementChart(); }; });
    tblStkMvtChart.emptyTable();
    static const char* const names[4] = {"Y1", "Y2", "Y3", "Y4"};
    for (std::size_t i = 0; i < periods.size(); ++i) {
        tblStkMvtChart.append();
        // A series that is turned off leaves its column unset, whereas an enabled one without
        // movements gets the initial sum.
        for (int s = 0; s < 4; ++s)
            if (enabled[s])
                tblStkMvtChart.setValue(QLatin1String(names[s]),
                                        QVariant::fromValue(sums[i][static_cast<std::size_t>(s)]));
        // The label comes from the period's end, and the C locale keeps month names in English
        // whatever the user's language: "Feb 2024", or "2024" for a yearly chart.
        tblStkMvtChart.setValue(
            QStringLiteral("XAxis"),
            monthly ? QLocale::c().toString(periods[i].end, QStringLiteral("MMM yyyy"))
                    : QString::number(periods[i].end.year()));
        tblStkMvtChart.post();
    }
    tblStkMvtChart.refresh();
    tblStkMvtChart.first();
}

// Uses the same statement as the chart, for one sub group, and adds up all its rows whatever their
// month. The query is a local one, so the rows and position of qStkMvtChart are not disturbed.
db::Currency TdmodReports::StockMovementValue(bool isSales, const QString& subGroupID,
                                              const QDate& start, const QDate& end)
{
    const reportsql::Statement st = reportsql::StockChartSums(main2_.dbMainSession().dialect(),
                                                              isSales, start, end, {subGroupID});
    db::Query q(main2_.dbMainSession());
    q.setSql(st.Sql);
    for (const auto& [name, value] : st.Params)
        q.setParam(name, value);
    q.open();
    db::Currency total;
    db::Field& units = q.fieldByName(QStringLiteral("Units"));
    for (q.first(); !q.eof(); q.next())
        total += db::Currency::fromRaw(units.value().toLongLong());
    return total;
}
