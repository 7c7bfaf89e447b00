// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/db/Field.h"

#include "platform/db/Dataset.h"
#include "platform/db/EngineError.h"
#include "platform/db/SqlText.h"

namespace db {

// Gives a column's value for the current row in the type a caller asks for, and converts incoming
// values to the column's own type. No value is stored here: reading and assigning both go through
// the dataset, which is held by reference and so must outlive the field. The readers fetch the
// value anew on every call and turn NULL into the empty or zero value of their result type.
// convert works in the other direction and reports a value it cannot take as an EngineError worded
// by invalidValueMessage.
Field::Field(Dataset& dataset, QString name, FieldType type, int size, FieldKind kind)
    : dataset_(dataset)
    , name_(std::move(name))
    , type_(type)
    , size_(size)
    , kind_(kind)
{}

QVariant Field::value() const
{
    return dataset_.fieldValue(*this);
}

QVariant Field::oldValue() const
{
    return dataset_.oldFieldValue(*this);
}

QString Field::asString() const
{
    const QVariant v = value();
    if (!v.isValid())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Double:
        // Fifteen significant digits hide binary rounding noise: a stored 0.1 + 0.2 reads as 0.3,
        // not 0.30000000000000004.
        return QString::number(v.toDouble(), 'g', 15);
    default:
        // The id of Currency is given out at run time, so it cannot be a case label. The pattern
        // cuts trailing zeros, and the point too when nothing is left behind it: 12.5000 becomes
        // 12.5 and 100.0000 becomes 100.
        if (v.metaType().id() == qMetaTypeId<Currency>())
            return v.value<Currency>().toString(4).remove(
                QRegularExpression(QStringLiteral("\\.?0+$")));
        return v.toString();
    }
}

int Field::asInteger() const
{
    const QVariant v = value();
    // Rounding to whole units comes first because the integer division alone would cut 2.75 to 2
    // instead of giving 3.
    if (v.metaType().id() == qMetaTypeId<Currency>())
        return static_cast<int>(v.value<Currency>().rounded(0).raw() / Currency::kScale);
    return v.toInt();
}

qint64 Field::asLargeInt() const
{
    return value().toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.metaType().id() == qMetaTypeId<Currency>())
        return v.value<Currency>().toDouble();
    return v.toDouble();
}

Currency Field::asCurrency() const
{
    const QVariant v = value();
    if (!v.isValid())
        return {};
    // A stored amount is returned as it is; a detour through double could change the last digits
    // of a large one.
    if (v.metaType().id() == qMetaTypeId<Currency>())
        return v.value<Currency>();
    return Currency::fromDouble(v.toDouble());
}

bool Field::asBoolean() const
{
    return value().toBool();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    return v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    // A plain date counts as midnight, so 2024-03-05 reads as 2024-03-05 00:00:00.
    return v.metaType().id() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                                                 : v.toDateTime();
}

QByteArray Field::asBytes() const
{
    return value().toByteArray();
}

void Field::setValue(const QVariant& v)
{
    dataset_.assign(*this, v);
}

namespace {

// Being noreturn, it lets the branches of convert end in a call to it without a return of their
// own.
[[noreturn]] void invalid(const Field& f, const QVariant& v)
{
    throw EngineError(err::InvalidValue, f.invalidValueMessage(v.toString()));
}

} // namespace

// Number types get a sentence with the range to type; for other types range stays empty and only
// the refusal is returned.
QString Field::invalidValueMessage(const QString& text) const
{
    QString range;
    switch (type_) {
    case FieldType::SmallInt:
        range = QStringLiteral("a whole number from -32,768 to 32,767");
        break;
    case FieldType::Integer:
    case FieldType::AutoInc:
        range = QStringLiteral("a whole number from -2,147,483,648 to 2,147,483,647");
        break;
    case FieldType::Money:
        // What a stored amount may hold, so that the advice also holds at the post.
        range = QStringLiteral("an amount from -500,000,000,000 to 500,000,000,000");
        break;
    case FieldType::Float:
        range = QStringLiteral("a number");
        break;
    default:
        break;
    }
    // Both texts go into one arg call, which fills the places in a single pass. With chained
    // calls, a typed value containing %2 would itself be replaced by the label.
    const QString refused =
        QStringLiteral("'%1' is not a valid value for field '%2'").arg(text, label());
    return range.isEmpty() ? refused : QStringLiteral("%1. Type %2.").arg(refused, range);
}

QVariant Field::convert(const QVariant& v) const
{
    // An invalid QVariant is this layer's NULL. Null texts and byte arrays pass this test because
    // their types treat them separately below: the text cases return NULL for a null text but keep
    // an empty one.
    if (!v.isValid() || (v.isNull() && v.metaType().id() != QMetaType::QString &&
                         v.metaType().id() != QMetaType::QByteArray))
        return {};
    const int id = v.metaType().id();
    const bool isCurrency = id == qMetaTypeId<Currency>();
    switch (type_) {
    case FieldType::Char:
    case FieldType::VarChar: {
        if (id == QMetaType::QString && v.toString().isNull())
            return {};
        QString s = isCurrency ? v.value<Currency>().toString(2) : v.toString();
        // A size of 0 or less means no limit; longer text is cut, not refused.
        if (size_ > 0 && s.size() > size_)
            s = leftCharacters(s, size_);
        return s;
    }
    case FieldType::Memo:
        if (id == QMetaType::QString && v.toString().isNull())
            return {};
        return isCurrency ? v.value<Currency>().toString(2) : v.toString();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        bool ok = true;
        qint64 n = 0;
        if (isCurrency)
            n = v.value<Currency>().rounded(0).raw() / Currency::kScale;
        else if (id == QMetaType::Double)
            n = static_cast<qint64>(std::llround(v.toDouble()));
        else if (id == QMetaType::Bool)
            n = v.toBool() ? 1 : 0;
        else if (id == QMetaType::QString) {
            // Blank text means NULL, not 0. Other text must be a whole number: " 42 " gives 42,
            // while "12.5" is refused, although a double 12.5 would be rounded to 13.
            const QString t = v.toString().trimmed();
            if (t.isEmpty())
                return {};
            n = t.toLongLong(&ok);
        } else
            n = v.toLongLong(&ok);
        // The value is held in 64 bits until this check, so 40000 for a SmallInt is refused here
        // instead of wrapping round in the narrowing below.
        const qint64 lo = type_ == FieldType::SmallInt ? -32768 : INT32_MIN;
        const qint64 hi = type_ == FieldType::SmallInt ? 32767 : INT32_MAX;
        if (!ok)
            invalid(*this, v);
        if (n < lo || n > hi)
            throw EngineError(err::InvalidValue, invalidValueMessage(v.toString().trimmed()));
        return static_cast<int>(n);
    }
    case FieldType::Float: {
        if (isCurrency)
            return v.value<Currency>().toDouble();
        if (id == QMetaType::QString && v.toString().trimmed().isEmpty())
            return {};
        bool ok = true;
        const double d =
            id == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
        if (!ok)
            invalid(*this, v);
        return d;
    }
    case FieldType::Money: {
        if (isCurrency)
            return v;
        if (id == QMetaType::QString) {
            const QString t = v.toString().trimmed();
            if (t.isEmpty())
                return {};
            // Text is read as an exact decimal first. Only when that throws is it tried as a
            // double, and it is refused if that reading or the step to Currency fails as well.
            try {
                return QVariant::fromValue(Currency::fromString(t));
            } catch (const std::exception&) {
                bool ok = false;
                const double d = t.toDouble(&ok);
                if (!ok)
                    invalid(*this, v);
                try {
                    return QVariant::fromValue(Currency::fromDouble(d));
                } catch (const std::exception&) {
                    invalid(*this, v);
                }
            }
        }
        bool ok = true;
        const double d = v.toDouble(&ok);
        if (!ok)
            invalid(*this, v);
        try {
            return QVariant::fromValue(Currency::fromDouble(d));
        } catch (const std::exception&) {
            invalid(*this, v);
        }
    }
    case FieldType::Boolean:
        if (id == QMetaType::QString) {
            const QString t = v.toString().trimmed().toLower();
            if (t.isEmpty())
                return {};
            // Text other than these words is true only when it reads as a non-zero whole number:
            // "2" is true, "0" and "no" are false, and no text is refused.
            return t == QLatin1String("true") || t == QLatin1String("t") ||
                   t == QLatin1String("yes") || (t.toInt() != 0);
        }
        return v.toBool();
    case FieldType::Date:
        if (id == QMetaType::QDateTime)
            return v.toDateTime().date();
        if (id == QMetaType::QString) {
            if (v.toString().trimmed().isEmpty())
                return {};
            // The first ten characters hold an ISO date, so "2024-03-05 14:30:00" is accepted and
            // its time dropped.
            const QDate d = QDate::fromString(v.toString().trimmed().left(10), Qt::ISODate);
            if (!d.isValid())
                invalid(*this, v);
            return d;
        }
        return v.toDate();
    case FieldType::Timestamp:
        if (id == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        if (id == QMetaType::QString) {
            if (v.toString().trimmed().isEmpty())
                return {};
            const QDateTime d = QDateTime::fromString(v.toString().trimmed(), Qt::ISODateWithMs);
            if (!d.isValid())
                invalid(*this, v);
            return d;
        }
        return v.toDateTime();
    case FieldType::Blob:
    case FieldType::Graphic:
        return v.toByteArray();
    case FieldType::Unknown:
        break;
    }
    return v;
}

} // namespace db
