// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/Format.h"

#include <cmath>

#include "platform/db/Currency.h"
#include "platform/db/Decimal.h"

namespace report {

// Turns report values into text and rounds numbers, leaving the actual formatting and rounding to
// the shared text and decimal helpers. Formatting with a mask passes straight through with the
// caller's settings, while values without a mask are handled by their stored type. No state is
// kept between calls.
double roundHalfAway(double value, int decimals)
{
    // Infinities, NaN and requests for more than 15 decimals come back unchanged; a negative count
    // of decimals is treated as 0.
    if (!std::isfinite(value) || decimals > 15)
        return value;
    return db::decimal::round(value, std::max(decimals, 0),
                              db::decimal::Rounding::HalfAwayFromZero);
}

QString formatFloat(const QString& mask, double value, const FormatSettings& settings,
                    const QString& symbol)
{
    return text::formatNumber(value, mask, settings, symbol);
}

QString formatDateTime(const QString& mask, const QDateTime& value, const FormatSettings& settings)
{
    return text::formatDateTime(value, mask, settings);
}

QString valueToText(const QVariant& value, const FormatSettings& settings)
{
    // Checked before the type, because a null number would otherwise convert to 0 and print as
    // one.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        // Whole numbers print through an integer, so 1200.0 gives "1200" with no exponent. The
        // finite and size checks keep the conversion to qint64 in range.
        if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
            return QString::number(qint64(v));
        return text::shortestNumber(v, settings);
    }
    case QMetaType::QDate:
        return text::formatDate(value.toDate(), {}, settings);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight is taken to mean a plain date, so no time is printed.
        if (dt.time() == QTime(0, 0))
            return text::formatDate(dt.date(), {}, settings);
        return text::formatDateTime(dt, {}, settings);
    }
    case QMetaType::QByteArray:
    case QMetaType::QImage:
        return {};
    default:
        // The id of a custom type is assigned at run time, so it cannot be a case label.
        if (value.metaType().id() == qMetaTypeId<db::Currency>())
            return text::formatNumber(value.value<db::Currency>(), QStringLiteral("0.####"),
                                      settings);
        return value.toString();
    }
}

} // namespace report
