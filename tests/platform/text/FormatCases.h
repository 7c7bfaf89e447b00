// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The one table of number masks and date formats that the format library, the windows'
// formatter and the report engine's FormatFloat and FormatDateTime all pass, so the screen and
// the printout read the same. Masks hold no single quotes (the report writes them in '...').
#pragma once

#include <QDate>
#include <QTest>

namespace formatcases {

struct NumberCase {
    const char* mask;
    double value;
    const char* text;
};

inline constexpr NumberCase kNumbers[] = {
    {"#,##0.000;(#,##0.000)", 1234.5, "1,234.500"},
    {"#,##0.000;(#,##0.000)", -1234.5, "(1,234.500)"},
    {"#,##0.000;(#,##0.000)", -0.0004, "0.000"},
    {"#,##0.00", 1234567.891, "1,234,567.89"},
    {"#,##0.00", -1234.5, "-1,234.50"},
    {"#,##0.00", 999.995, "1,000.00"},
    {"#,##0.00", 1.005, "1.01"},
    {"#,##0.00", -0.004, "0.00"},
    {"#,##0.00", 0, "0.00"},
    // A relative nudge turns these a cent up; the decimal value does not.
    {"#,##0.00", 9999999.994999, "9,999,999.99"},
    {"0.00", 123456789.0049, "123456789.00"},
    {"#,##0.00", 92233720368547.58, "92,233,720,368,547.58"},
    {"$#,##0.00", 1234.5, "$1,234.50"},
    {"$#,##0.00", -5, "-$5.00"},
    {"0.##", 2.5, "2.5"},
    {"0.##", 2, "2"},
    {"#.##", 0.5, ".5"},
    {"000", 7, "007"},
    {"0", 2.5, "3"},
    {"0", -2.5, "-3"},
    {"#,##0", 1000000, "1,000,000"},
    {"#,##0.##", 1000, "1,000"},
    {"0.00 \"DR\";0.00 \"CR\";\"Nil\"", 12, "12.00 DR"},
    {"0.00 \"DR\";0.00 \"CR\";\"Nil\"", -12, "12.00 CR"},
    {"0.00 \"DR\";0.00 \"CR\";\"Nil\"", 0.001, "Nil"},
    {"#,##0.00;(#,##0.00);Nil", 0.001, "Nil"},
    {"#,##0.00;;Zero", -3, "-3.00"},
    {"0.0%", 12.34, "12.3%"},
    {"0.0\" %\"", 12.34, "12.3 %"},
    {"", 0.1, "0.1"},
};

struct DateCase {
    const char* format;
    const char* text; // of Saturday 7 March 2026, 14:05:09
};

inline constexpr DateCase kDates[] = {
    {"mm/dd/yyyy", "03/07/2026"},
    {"mmm/dd/yyyy", "Mar/07/2026"},
    {"dd-mmm-yyyy", "07-Mar-2026"},
    {"yyyy-mm-dd", "2026-03-07"},
    {"d/m/yy", "7/3/26"},
    {"dddd, d mmmm yyyy", "Saturday, 7 March 2026"},
    {"ddd d mmm", "Sat 7 Mar"},
    {"hh:mm:ss", "14:05:09"},
    {"h:nn am/pm", "2:05 pm"},
    {"hh:nn AM/PM", "02:05 PM"},
    {"dd/mm/yyyy hh:mm", "07/03/2026 14:05"},
};

inline QDateTime dateCaseMoment()
{
    return QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9));
}

// Adds the columns mask, value, text and one row per case.
inline void numberTable()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    for (const auto& c : kNumbers)
        QTest::addRow("%s|%g", c.mask, c.value)
            << QString::fromUtf8(c.mask) << c.value << QString::fromUtf8(c.text);
}

// Adds the columns format, text and one row per case.
inline void dateTable()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    for (const auto& c : kDates)
        QTest::newRow(c.format) << QString::fromUtf8(c.format) << QString::fromUtf8(c.text);
}

} // namespace formatcases
