// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/Expression.h"

#include <cmath>
#include <functional>

#include <QDateTime>

#include "platform/report/Error.h"

namespace report {

EvalContext::~EvalContext() = default;
Resolver::~Resolver() = default;

namespace {

// Thrown inside evaluation and turned into ExpressionError with the object's name.
struct Failure {
    // Holds the bare reason, since the nodes know neither the object's name nor the expression's
    // text; Expression::evaluate adds both.
    QString reason;
};

bool isDate(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

// Booleans count as numbers, so True adds as 1. Text does not, even if it consists of digits;
// toNumber parses it where a number is needed.
bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Covers both the invalid variant, which the Null literal produces, and a typed value that is
// null.
bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// Null and blank text count as 0, so empty fields do not break a calculation. Other text must
// parse as a number, or evaluation stops with a Failure.
double toNumber(const QVariant& v)
{
    if (isNull(v))
        return 0.0;
    if (isNumeric(v))
        return v.toDouble();
    // A date becomes its Julian day number and loses its time of day. toDateTime turns such a
    // number back into the same day.
    if (isDate(v))
        return double(v.toDateTime().date().toJulianDay());
    bool ok = false;
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return 0.0;
    const double d = s.toDouble(&ok);
    if (!ok)
        throw Failure{QStringLiteral("'%1' is not a number").arg(v.toString())};
    return d;
}

// Dates without a time are taken at midnight. Null gives an invalid date and time rather than a
// Failure, so callers must be ready for one.
QDateTime toDateTime(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (isNull(v))
        return {};
    // Numbers are read as Julian days, the reverse of toNumber, and a fraction of a day is cut
    // off.
    if (isNumeric(v))
        return QDateTime(QDate::fromJulianDay(qint64(v.toDouble())), QTime(0, 0));
    // Text must be in ISO form. It is tried with a time first and then as a bare date.
    QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(v.toString(), Qt::ISODate), QTime(0, 0));
    if (!dt.isValid())
        throw Failure{QStringLiteral("'%1' is not a date").arg(v.toString())};
    return dt;
}

// Joining and the text functions use the same conversion as TextTemplate::evaluate, so a value
// reads the same inside an expression as in printed text without a mask.
QString toText(const QVariant& v, const FormatSettings& s)
{
    return valueToText(v, s);
}

// Returns a negative number, zero or a positive number. The order of the tests decides which side
// is converted: one date makes the other side a date, and one number makes the other side a
// number. The text '10' is greater than the number 9, but less than the text '9', because two
// texts compare character by character.
int compareValues(const QVariant& a, const QVariant& b)
{
    if (isNull(a) && isNull(b))
        return 0;
    // Against a number, null counts as 0, so Null = 0 is true.
    if ((isNumeric(a) || isNull(a)) && (isNumeric(b) || isNull(b))) {
        const double x = toNumber(a), y = toNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isDate(a) || isDate(b)) {
        const QDateTime x = toDateTime(a), y = toDateTime(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // The other side is text here, and if it does not parse as a number the comparison fails with
    // an error instead of giving an answer.
    if (isNumeric(a) || isNumeric(b)) {
        const double x = toNumber(a), y = toNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString());
}

} // namespace

// Decides conditions for NOT, AND, OR and IIF as well as for evaluateBool. Null, zero, empty text,
// "0" and "false" in any case are false; other text is true, even a single space.
bool isTrue(const QVariant& value)
{
    if (isNull(value))
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumeric(value))
        return value.toDouble() != 0.0;
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString();
        return !s.isEmpty() && s.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0 &&
               s != QLatin1String("0");
    }
    // Values of the remaining types, such as dates, are true once they are known not to be null.
    return true;
}

namespace detail {

// A node of the parsed expression. Evaluation leaves the tree unchanged and takes whatever varies
// from the EvalContext, so one tree can be evaluated again for row after row.
class Node {
public:
    virtual ~Node() = default;
    virtual QVariant eval(EvalContext& c) const = 0;
    // Levels of nodes from this one down to its deepest leaf; evaluation recurses that deep.
    int depth = 1;
};

} // namespace detail

namespace {

using detail::Node;
using NodePtr = std::unique_ptr<Node>;

// Holds the constants of an expression: numbers, texts, True and False, and Null as an invalid
// variant.
class Literal : public Node {
public:
    explicit Literal(QVariant v)
        : v_(std::move(v))
    {}
    QVariant eval(EvalContext&) const override { return v_; }

private:
    QVariant v_;
};

// The parser has already turned the names into indices through the Resolver, so evaluation looks
// up no names. The indices fit only a context that numbers datasets and fields as that Resolver
// did.
class FieldRef : public Node {
public:
    FieldRef(int ds, int f)
        : ds_(ds)
        , f_(f)
    {}
    QVariant eval(EvalContext& c) const override { return c.fieldValue(ds_, f_); }

private:
    int ds_;
    int f_;
};

class VariableRef : public Node {
public:
    explicit VariableRef(int v)
        : v_(v)
    {}
    QVariant eval(EvalContext& c) const override { return c.variableValue(v_); }

private:
    int v_;
};

// Reads a total by the index that Resolver::aggregate gave out. The argument's expression went to
// the resolver, so this node neither holds nor evaluates it.
class AggregateRef : public Node {
public:
    explicit AggregateRef(int a)
        : a_(a)
    {}
    QVariant eval(EvalContext& c) const override { return c.aggregateValue(a_); }

private:
    int a_;
};

// The counters are returned as double, the type that number literals and arithmetic use.
class Special : public Node {
public:
    enum Kind { PageNo, Pages, LineNo };
    explicit Special(Kind k)
        : k_(k)
    {}
    QVariant eval(EvalContext& c) const override
    {
        switch (k_) {
        case PageNo:
            return double(c.pageNumber());
        case Pages:
            return double(c.totalPages());
        case LineNo:
            return double(c.lineNumber());
        }
        return {};
    }

private:
    Kind k_;
};

class Unary : public Node {
public:
    Unary(QChar op, NodePtr a)
        : op_(op)
        , a_(std::move(a))
    {}
    QVariant eval(EvalContext& c) const override
    {
        const QVariant v = a_->eval(c);
        // '!' is the parser's mark for NOT and does not occur in an expression's text. The other
        // operator passed in is the minus sign.
        if (op_ == QLatin1Char('!'))
            return !isTrue(v);
        return -toNumber(v);
    }

private:
    QChar op_;
    NodePtr a_;
};

enum class BinOp { Add, Sub, Mul, Div, Mod, Concat, Eq, Ne, Lt, Gt, Le, Ge, And, Or };

// The operand types are known only at evaluation, so this is where "+" turns out to be a sum, a
// date shift or a joining of texts.
class Binary : public Node {
public:
    Binary(BinOp op, NodePtr a, NodePtr b)
        : op_(op)
        , a_(std::move(a))
        , b_(std::move(b))
    {}
    QVariant eval(EvalContext& c) const override
    {
        // AND and OR skip the right side once the left has decided, so a test can guard what
        // follows it: n <> 0 AND 10 / n > 2 does not divide when n is 0.
        if (op_ == BinOp::And)
            return isTrue(a_->eval(c)) && isTrue(b_->eval(c));
        if (op_ == BinOp::Or)
            return isTrue(a_->eval(c)) || isTrue(b_->eval(c));
        const QVariant a = a_->eval(c);
        const QVariant b = b_->eval(c);
        switch (op_) {
        case BinOp::Add:
            // Text on either side turns "+" into joining, and this is tested before dates and
            // numbers. '1' + 2 gives "12", not 3.
            if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
                return toText(a, c.settings()) + toText(b, c.settings());
            // The number counts days and may have a fraction: adding 1.5 moves the date by 129600
            // seconds. Rounding to whole seconds absorbs floating-point noise.
            if (isDate(a) && !isDate(b))
                return toDateTime(a).addSecs(qint64(std::llround(toNumber(b) * 86400)));
            return toNumber(a) + toNumber(b);
        case BinOp::Sub:
            // The difference is in days with a fraction, so 36 hours give 1.5.
            if (isDate(a) && isDate(b))
                return double(toDateTime(b).secsTo(toDateTime(a))) / 86400.0;
            if (isDate(a))
                return toDateTime(a).addSecs(-qint64(std::llround(toNumber(b) * 86400)));
            return toNumber(a) - toNumber(b);
        case BinOp::Mul:
            return toNumber(a) * toNumber(b);
        case BinOp::Div: {
            const double d = toNumber(b);
            // Null and blank text convert to 0, so an empty divisor also ends here.
            if (d == 0.0)
                throw Failure{QStringLiteral("division by zero")};
            return toNumber(a) / d;
        }
        case BinOp::Mod: {
            const double d = toNumber(b);
            if (d == 0.0)
                throw Failure{QStringLiteral("division by zero")};
            // Works on fractions too, and the result takes the sign of the left operand: 7.5 MOD 2
            // gives 1.5, and -7 MOD 3 gives -1.
            return std::fmod(toNumber(a), d);
        }
        case BinOp::Concat:
            return toText(a, c.settings()) + toText(b, c.settings());
        case BinOp::Eq:
            return compareValues(a, b) == 0;
        case BinOp::Ne:
            return compareValues(a, b) != 0;
        case BinOp::Lt:
            return compareValues(a, b) < 0;
        case BinOp::Gt:
            return compareValues(a, b) > 0;
        case BinOp::Le:
            return compareValues(a, b) <= 0;
        case BinOp::Ge:
            return compareValues(a, b) >= 0;
        case BinOp::And:
        case BinOp::Or:
            break;
        }
        return {};
    }

private:
    BinOp op_;
    NodePtr a_;
    NodePtr b_;
};

// Evaluates the condition and then just the branch it selects, so IIF(n = 0, 0, t / n) does not
// divide by zero. This is why IIF is a node and not an entry in the function table.
class Iif : public Node {
public:
    Iif(NodePtr c, NodePtr a, NodePtr b)
        : c_(std::move(c))
        , a_(std::move(a))
        , b_(std::move(b))
    {}
    QVariant eval(EvalContext& c) const override
    {
        return isTrue(c_->eval(c)) ? a_->eval(c) : b_->eval(c);
    }

private:
    NodePtr c_;
    NodePtr a_;
    NodePtr b_;
};

using Args = std::vector<QVariant>;
using Impl = std::function<QVariant(const Args&, EvalContext&)>;

// The parser checks the number of arguments against minArgs and maxArgs. An implementation can
// therefore read its first minArgs values freely, but must test the size before it reads an
// optional one.
struct Function {
    const char* name;
    int minArgs;
    int maxArgs;
    Impl impl;
};

// A valid date in the settings replaces the clock's date. This affects Date; Now reads the clock
// directly.
QDate today(const EvalContext& c)
{
    return c.settings().today.isValid() ? c.settings().today : QDate::currentDate();
}

const std::vector<Function>& functions()
{
    // Call nodes keep pointers to these entries, so the table has to stay unchanged once it is
    // built.
    static const std::vector<Function> table = {
        {"FormatFloat", 2, 2,
         [](const Args& a, EvalContext& c) -> QVariant {
             // A null value prints as nothing, where toNumber would have made it a formatted zero.
             if (isNull(a[1]))
                 return QString();
             return formatFloat(a[0].toString(), toNumber(a[1]), c.settings());
         }},
        {"FormatCurrency", 1, 2,
         [](const Args& a, EvalContext& c) -> QVariant {
             if (isNull(a[0]))
                 return QString();
             // Here the value comes first and the optional mask second, the reverse of
             // FormatFloat. The default mask has a second section for negative amounts.
             const QString mask =
                 a.size() > 1 ? a[1].toString() : QStringLiteral("#,##0.00;-#,##0.00");
             return formatFloat(mask, toNumber(a[0]), c.settings(), c.settings().currencySymbol);
         }},
        {"FormatDateTime", 2, 2,
         [](const Args& a, EvalContext& c) -> QVariant {
             return formatDateTime(a[0].toString(), toDateTime(a[1]), c.settings());
         }},
        {"DateToStr", 1, 1,
         [](const Args& a, EvalContext& c) -> QVariant {
             return formatDateTime(c.settings().dateFormat, toDateTime(a[0]), c.settings());
         }},
        {"CurrencySymbol", 0, 0,
         [](const Args&, EvalContext& c) -> QVariant { return c.settings().currencySymbol; }},
        {"Date", 0, 0, [](const Args&, EvalContext& c) -> QVariant { return today(c); }},
        {"Now", 0, 0,
         [](const Args&, EvalContext&) -> QVariant { return QDateTime::currentDateTime(); }},
        {"EncodeDate", 3, 3,
         [](const Args& a, EvalContext&) -> QVariant {
             // Fractions are cut off. Days do not roll over into the next month: day 31 of month 4
             // is refused.
             const QDate d(int(toNumber(a[0])), int(toNumber(a[1])), int(toNumber(a[2])));
             if (!d.isValid())
                 throw Failure{QStringLiteral("no such date")};
             return d;
         }},
        {"Year", 1, 1,
         [](const Args& a, EvalContext&) -> QVariant {
             return double(toDateTime(a[0]).date().year());
         }},
        {"Month", 1, 1,
         [](const Args& a, EvalContext&) -> QVariant {
             return double(toDateTime(a[0]).date().month());
         }},
        {"Day", 1, 1,
         [](const Args& a, EvalContext&) -> QVariant {
             return double(toDateTime(a[0]).date().day());
         }},
        {"Round", 1, 2,
         [](const Args& a, EvalContext&) -> QVariant {
             // The second argument is the number of places and counts as 0 when it is left out.
             return roundHalfAway(toNumber(a[0]), a.size() > 1 ? int(toNumber(a[1])) : 0);
         }},
        {"Trunc", 1, 1,
         [](const Args& a, EvalContext&) -> QVariant { return std::trunc(toNumber(a[0])); }},
        {"Abs", 1, 1,
         [](const Args& a, EvalContext&) -> QVariant { return std::fabs(toNumber(a[0])); }},
        {"Str", 1, 1,
         [](const Args& a, EvalContext& c) -> QVariant { return toText(a[0], c.settings()); }},
        {"Val", 1, 1, [](const Args& a, EvalContext&) -> QVariant { return toNumber(a[0]); }},
        {"UpperCase", 1, 1,
         [](const Args& a, EvalContext& c) -> QVariant {
             return toText(a[0], c.settings()).toUpper();
         }},
        {"LowerCase", 1, 1,
         [](const Args& a, EvalContext& c) -> QVariant {
             return toText(a[0], c.settings()).toLower();
         }},
        {"Trim", 1, 1,
         [](const Args& a, EvalContext& c) -> QVariant {
             return toText(a[0], c.settings()).trimmed();
         }},
        {"Length", 1, 1,
         [](const Args& a, EvalContext& c) -> QVariant {
             return double(toText(a[0], c.settings()).size());
         }},
        {"Copy", 3, 3,
         [](const Args& a, EvalContext& c) -> QVariant {
             // Positions count from 1, and a smaller start is raised to 1. Copy('report', 2, 3)
             // gives "epo".
             const qsizetype start = qMax<qsizetype>(1, qsizetype(toNumber(a[1])));
             return toText(a[0], c.settings()).mid(start - 1, qsizetype(toNumber(a[2])));
         }},
        {"Pos", 2, 2,
         [](const Args& a, EvalContext& c) -> QVariant {
             // The text to look for comes first. Positions count from 1, and the -1 of a failed
             // search becomes 0: Pos('p', 'report') gives 3.
             return double(toText(a[1], c.settings()).indexOf(toText(a[0], c.settings())) + 1);
         }},
        {"IsNull", 1, 1, [](const Args& a, EvalContext&) -> QVariant { return isNull(a[0]); }},
    };
    return table;
}

// Evaluates its arguments from left to right before the function runs, so an error in one of them
// stops the call.
class Call : public Node {
public:
    Call(const Function* f, std::vector<NodePtr> args)
        : f_(f)
        , args_(std::move(args))
    {}
    QVariant eval(EvalContext& c) const override
    {
        Args values;
        values.reserve(args_.size());
        for (const auto& a : args_)
            values.push_back(a->eval(c));
        return f_->impl(values, c);
    }

private:
    // Points into the static table of functions() and is not owned.
    const Function* f_;
    std::vector<NodePtr> args_;
};

// String is text in single quotes, and Quoted is a name in double quotes. Quoted is kept apart
// from Name so that a quoted name is never taken for a keyword or function.
enum class Tok { End, Number, String, Name, Quoted, Op };

struct Token {
    Tok kind = Tok::End;
    QString text;
    double number = 0;
    // Where the token starts in the text. parseAggregate cuts its argument from here, and
    // parseName uses it to step back.
    qsizetype pos = 0;
};

// Parses by recursive descent, one method for each level of binding. From loosest to tightest
// these are OR, AND, NOT, comparison, "&", sums, products, sign, and single values. tok_ is the
// one token of lookahead, and a method returns with tok_ on the first token it did not use. Names
// are resolved while parsing, so an unknown field or variable fails at compile time, not while the
// report runs.
class Parser {
public:
    Parser(const QString& text, const QString& object, Resolver& r, bool& usesTotalPages)
        : text_(text)
        , object_(object)
        , r_(r)
        , usesTotalPages_(usesTotalPages)
    {
        // The parse methods expect a token to be loaded already. A bad first character therefore
        // throws from the constructor.
        advance();
    }

    NodePtr parseAll()
    {
        if (tok_.kind == Tok::End)
            fail(QStringLiteral("empty expression"));
        NodePtr n = parseOr();
        // Anything left over is an error: "1 2" stops at the 2, and "1 < 2 < 3" at the second "<",
        // since comparisons do not chain.
        if (tok_.kind != Tok::End)
            fail(QStringLiteral("unexpected \"%1\"").arg(tok_.text));
        return n;
    }

private:
    // Layouts come from users: a text with thousands of nested brackets, NOTs or calls, or a
    // sum of thousands of terms, is refused rather than run the process out of stack. Aggregates
    // compile their argument with a parser of their own, so the count is shared.
    static constexpr int kMaxDepth = 256;
    // One count per thread: parsers nested inside each other share it, while expressions compiled
    // on other threads do not disturb it.
    static inline thread_local int t_nesting = 0;

    // Counts one level of parser recursion for as long as the guard lives, and gives it back when
    // an exception unwinds the parser.
    struct Nesting {
        explicit Nesting(const Parser& p)
        {
            if (++t_nesting > kMaxDepth) {
                // A destructor does not run for an object whose constructor threw, so the level is
                // given back by hand. Otherwise later expressions on this thread would start with
                // less room.
                --t_nesting;
                p.fail(tooDeep());
            }
        }
        ~Nesting() { --t_nesting; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
    };

    static QString tooDeep()
    {
        return QStringLiteral("the expression is nested more than %1 levels deep").arg(kMaxDepth);
    }

    // Parse errors carry the object's name and the text being parsed. An error inside an
    // aggregate's argument therefore quotes only that argument.
    [[noreturn]] void fail(const QString& reason) const
    {
        throw ExpressionError(object_, text_, reason);
    }

    // Limits the height of the tree, which Nesting does not cover. A long sum is parsed in a loop
    // without recursion, yet each term adds a level to evaluate: 256 plain terms reach depth 256
    // and pass, and one more is refused.
    NodePtr deeper(NodePtr n, int childDepth) const
    {
        n->depth = childDepth + 1;
        if (n->depth > kMaxDepth)
            fail(tooDeep());
        return n;
    }

    static int deepest(const std::vector<NodePtr>& nodes)
    {
        // Stays 0 when there are no arguments, so that such a call gets depth 1 like any leaf.
        int d = 0;
        for (const NodePtr& n : nodes)
            d = std::max(d, n->depth);
        return d;
    }

    NodePtr binary(BinOp op, NodePtr left, NodePtr right) const
    {
        // The depths are read in a statement of their own, because the next one moves the operands
        // away.
        const int d = std::max(left->depth, right->depth);
        return deeper(std::make_unique<Binary>(op, std::move(left), std::move(right)), d);
    }

    NodePtr unary(QChar op, NodePtr operand) const
    {
        const int d = operand->depth;
        return deeper(std::make_unique<Unary>(op, std::move(operand)), d);
    }

    // Keywords match in any case, but only as bare names; "OR" in double quotes is an ordinary
    // name.
    bool isWord(const char* w) const
    {
        return tok_.kind == Tok::Name &&
               tok_.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char* op) const
    {
        return tok_.kind == Tok::Op && tok_.text == QLatin1String(op);
    }
    void expectOp(const char* op)
    {
        if (!isOp(op))
            fail(QStringLiteral("\"%1\" expected").arg(QLatin1String(op)));
        advance();
    }

    // Reads the token at pos_ into tok_ and leaves pos_ just behind it. At the end of the text it
    // yields End, however often it is called.
    void advance()
    {
        const QString& s = text_;
        while (pos_ < s.size() && s[pos_].isSpace())
            ++pos_;
        // A fresh token has the kind End, which is what remains if nothing but spaces follows.
        tok_ = Token{};
        tok_.pos = pos_;
        if (pos_ >= s.size())
            return;
        const QChar c = s[pos_];
        // A dot starts a number only when a digit follows, so ".5" is a number while the dot
        // between a dataset and a field stays an operator.
        if (c.isDigit() ||
            (c == QLatin1Char('.') && pos_ + 1 < s.size() && s[pos_ + 1].isDigit())) {
            qsizetype end = pos_;
            // Takes in every dot, so that "1.2.3" is refused as one bad number instead of being
            // split into several tokens.
            while (end < s.size() && (s[end].isDigit() || s[end] == QLatin1Char('.')))
                ++end;
            bool ok = false;
            tok_.kind = Tok::Number;
            tok_.text = s.mid(pos_, end - pos_);
            tok_.number = tok_.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("bad number \"%1\"").arg(tok_.text));
            pos_ = end;
            return;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString out;
            qsizetype i = pos_ + 1;
            for (;;) {
                if (i >= s.size())
                    fail(c == QLatin1Char('"') ? QStringLiteral("unterminated quoted name")
                                               : QStringLiteral("unterminated text"));
                if (s[i] == c) {
                    // A doubled quote stands for one quote character within the text: 'It''s'
                    // reads as It's.
                    if (i + 1 < s.size() && s[i + 1] == c) {
                        out += c;
                        i += 2;
                        continue;
                    }
                    break;
                }
                out += s[i++];
            }
            tok_.kind = c == QLatin1Char('"') ? Tok::Quoted : Tok::String;
            tok_.text = out;
            pos_ = i + 1;
            return;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype end = pos_;
            while (end < s.size() && (s[end].isLetterOrNumber() || s[end] == QLatin1Char('_')))
                ++end;
            tok_.kind = Tok::Name;
            tok_.text = s.mid(pos_, end - pos_);
            pos_ = end;
            return;
        }
        // The longer operators are tried first, or "<=" would be read as "<" followed by "=".
        static const char* const twoChar[] = {"<>", "<=", ">="};
        for (const char* op : twoChar) {
            if (s.mid(pos_, 2) == QLatin1String(op)) {
                tok_.kind = Tok::Op;
                tok_.text = QLatin1String(op);
                pos_ += 2;
                return;
            }
        }
        if (QStringLiteral("+-*/&=<>(),.").contains(c)) {
            tok_.kind = Tok::Op;
            tok_.text = c;
            ++pos_;
            return;
        }
        fail(QStringLiteral("unexpected character \"%1\"").arg(c));
    }

    // The loosest level, and the one that brackets and function arguments start again from.
    // Counting here therefore covers each of those with a single guard.
    NodePtr parseOr()
    {
        const Nesting nesting(*this);
        NodePtr n = parseAnd();
        while (isWord("OR")) {
            advance();
            // The node built so far becomes the left operand, so operators of one level group from
            // the left. The other loops of this kind work the same way.
            n = binary(BinOp::Or, std::move(n), parseAnd());
        }
        return n;
    }

    NodePtr parseAnd()
    {
        NodePtr n = parseNot();
        while (isWord("AND")) {
            advance();
            n = binary(BinOp::And, std::move(n), parseNot());
        }
        return n;
    }

    // NOT binds looser than a comparison: NOT a = b means NOT (a = b).
    NodePtr parseNot()
    {
        if (isWord("NOT")) {
            advance();
            // A row of NOTs recurses here without passing through parseOr, so it needs a guard of
            // its own.
            const Nesting nesting(*this);
            return unary(QLatin1Char('!'), parseNot());
        }
        return parseCompare();
    }

    // Takes at most one comparison. To compare the result of a comparison, the expression needs
    // brackets.
    NodePtr parseCompare()
    {
        NodePtr n = parseConcat();
        static const std::pair<const char*, BinOp> ops[] = {{"=", BinOp::Eq},  {"<>", BinOp::Ne},
                                                            {"<", BinOp::Lt},  {">", BinOp::Gt},
                                                            {"<=", BinOp::Le}, {">=", BinOp::Ge}};
        for (const auto& [text, op] : ops) {
            if (isOp(text)) {
                advance();
                return binary(op, std::move(n), parseConcat());
            }
        }
        return n;
    }

    // "&" binds looser than arithmetic: 'No ' & 1 + 1 gives "No 2".
    NodePtr parseConcat()
    {
        NodePtr n = parseAdd();
        while (isOp("&")) {
            advance();
            n = binary(BinOp::Concat, std::move(n), parseAdd());
        }
        return n;
    }

    // Groups from the left, so 10 - 4 - 3 gives 3.
    NodePtr parseAdd()
    {
        NodePtr n = parseMul();
        for (;;) {
            BinOp op;
            if (isOp("+"))
                op = BinOp::Add;
            else if (isOp("-"))
                op = BinOp::Sub;
            else
                return n;
            advance();
            n = binary(op, std::move(n), parseMul());
        }
    }

    NodePtr parseMul()
    {
        NodePtr n = parseUnary();
        for (;;) {
            BinOp op;
            if (isOp("*"))
                op = BinOp::Mul;
            else if (isOp("/"))
                op = BinOp::Div;
            else if (isWord("MOD"))
                op = BinOp::Mod;
            else
                return n;
            advance();
            // The right operand may carry its own sign, as in 2 * -3.
            n = binary(op, std::move(n), parseUnary());
        }
    }

    NodePtr parseUnary()
    {
        if (isOp("-")) {
            advance();
            const Nesting nesting(*this);
            return unary(QLatin1Char('-'), parseUnary());
        }
        // A plus sign leaves no node behind, so the operand keeps its type: +'5' is still text,
        // whereas -'5' is a number.
        if (isOp("+")) {
            advance();
            const Nesting nesting(*this);
            return parseUnary();
        }
        return parsePrimary();
    }

    // Expects tok_ on the opening bracket and leaves it behind the closing one. Checking the
    // number of arguments is up to the caller.
    std::vector<NodePtr> parseArgs(std::vector<QString>* rawTexts = nullptr)
    {
        std::vector<NodePtr> args;
        expectOp("(");
        if (isOp(")")) {
            advance();
            return args;
        }
        for (;;) {
            const qsizetype start = tok_.pos;
            args.push_back(parseOr());
            if (rawTexts)
                rawTexts->push_back(text_.mid(start, tok_.pos - start).trimmed());
            // Another argument must follow a comma, so a list that ends in one fails in
            // parsePrimary at the closing bracket.
            if (isOp(",")) {
                advance();
                continue;
            }
            expectOp(")");
            return args;
        }
    }

    // Handles Sum(value), Sum(value, band), Count() and Count(band), with tok_ on the function's
    // name at entry. The argument is compiled into an Expression of its own and handed to the
    // resolver, and the tree keeps only an index to the total.
    NodePtr parseAggregate(AggregateKind kind)
    {
        advance();
        expectOp("(");
        std::unique_ptr<Expression> argument;
        QString band;
        // Count takes no value, so whatever stands in its brackets is read as the band's name
        // below.
        if (kind != AggregateKind::Count) {
            const qsizetype start = tok_.pos;
            // Compile the argument on its own so it can be evaluated row by row.
            int depth = 0;
            qsizetype end = start;
            bool inQuote = false;
            QChar quote;
            // Searches the raw text for the comma or closing bracket that ends the argument,
            // passing over quoted text and inner brackets. In Sum(Round(x, 2), "Band") the comma
            // before the 2 lies at depth 1 and is skipped. A doubled quote closes and reopens the
            // quoted text at once, which does no harm.
            for (; end < text_.size(); ++end) {
                const QChar c = text_[end];
                if (inQuote) {
                    if (c == quote)
                        inQuote = false;
                    continue;
                }
                if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                    inQuote = true;
                    quote = c;
                } else if (c == QLatin1Char('(')) {
                    ++depth;
                } else if (c == QLatin1Char(')') || c == QLatin1Char(',')) {
                    if (depth == 0)
                        break;
                    if (c == QLatin1Char(')'))
                        --depth;
                }
            }
            // The guards of this parser are still alive, so the nested parser goes on counting
            // from the present level. An empty argument is refused there as an empty expression.
            argument = Expression::compile(text_.mid(start, end - start), object_, r_);
            // Carried over to the outer expression, because the argument has a flag of its own.
            usesTotalPages_ = usesTotalPages_ || argument->usesTotalPages();
            // The tokenizer still stands at the start of the argument, since the scan above did
            // not use it. It is moved to the delimiter, which then becomes the current token.
            pos_ = end;
            advance();
            if (isOp(","))
                advance();
            else if (!isOp(")"))
                fail(QStringLiteral("\")\" expected"));
        }
        if (!isOp(")")) {
            // The band can be a bare name or stand in either kind of quotes.
            if (tok_.kind != Tok::String && tok_.kind != Tok::Quoted && tok_.kind != Tok::Name)
                fail(QStringLiteral("band name expected"));
            band = tok_.text;
            advance();
        }
        expectOp(")");
        // Hands over ownership of the argument, which is null for Count. An empty band name leaves
        // the choice of band to the resolver, and a negative index means that it found none.
        const int index = r_.aggregate(kind, std::move(argument), band);
        if (index < 0)
            fail(band.isEmpty() ? QStringLiteral("no data band to total here")
                                : QStringLiteral("unknown data band \"%1\"").arg(band));
        return std::make_unique<AggregateRef>(index);
    }

    // Reads a single value: a number, a text, a bracketed expression or something that starts with
    // a name.
    NodePtr parsePrimary()
    {
        switch (tok_.kind) {
        case Tok::End:
            fail(QStringLiteral("unexpected end"));
        case Tok::Number: {
            auto n = std::make_unique<Literal>(tok_.number);
            advance();
            return n;
        }
        case Tok::String: {
            auto n = std::make_unique<Literal>(tok_.text);
            advance();
            return n;
        }
        case Tok::Op:
            // Brackets add no node of their own; the shape of the tree already holds the grouping.
            if (isOp("(")) {
                advance();
                NodePtr n = parseOr();
                expectOp(")");
                return n;
            }
            fail(QStringLiteral("unexpected \"%1\"").arg(tok_.text));
        case Tok::Name:
        case Tok::Quoted:
            return parseName();
        }
        fail(QStringLiteral("unexpected token"));
    }

    // A name is tried in a fixed order: dataset and field if a dot follows, function if a bracket
    // follows, then the built-in words, and last a variable. Quoted names skip the functions and
    // built-in words, so a variable called Page can be reached by writing it in double quotes.
    NodePtr parseName()
    {
        // A copy is needed because the next advance() overwrites tok_.
        const Token first = tok_;
        advance();
        if (isOp(".")) {
            advance();
            if (tok_.kind != Tok::Name && tok_.kind != Tok::Quoted)
                fail(QStringLiteral("field name expected after \"%1\".").arg(first.text));
            const QString fieldName = tok_.text;
            advance();
            const int ds = r_.dataset(first.text);
            if (ds < 0)
                fail(QStringLiteral("unknown dataset \"%1\"").arg(first.text));
            const int f = r_.field(ds, fieldName);
            if (f < 0)
                fail(QStringLiteral("unknown field \"%1\" of dataset \"%2\"")
                         .arg(fieldName, first.text));
            return std::make_unique<FieldRef>(ds, f);
        }
        if (first.kind == Tok::Name) {
            const QString& w = first.text;
            auto is = [&](const char* word) {
                return w.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
            };
            if (isOp("(")) {
                static const std::pair<const char*, AggregateKind> aggregates[] = {
                    {"Sum", AggregateKind::Sum},
                    {"Count", AggregateKind::Count},
                    {"Avg", AggregateKind::Avg},
                    {"Min", AggregateKind::Min},
                    {"Max", AggregateKind::Max}};
                for (const auto& [name, kind] : aggregates) {
                    if (is(name)) {
                        // The bracket has already been read. Both the position and the token are
                        // set back, so that parseAggregate starts on the name and reads the
                        // bracket itself.
                        pos_ = tok_.pos;
                        tok_ = first;
                        return parseAggregate(kind);
                    }
                }
                if (is("IIF")) {
                    std::vector<NodePtr> args = parseArgs();
                    if (args.size() != 3)
                        fail(QStringLiteral("IIF takes 3 arguments"));
                    // Taken before the arguments are moved into the node.
                    const int d = deepest(args);
                    return deeper(std::make_unique<Iif>(std::move(args[0]), std::move(args[1]),
                                                        std::move(args[2])),
                                  d);
                }
                // The search by name happens once, at parse time; the node keeps a pointer to the
                // entry it found.
                for (const Function& f : functions()) {
                    if (!is(f.name))
                        continue;
                    std::vector<NodePtr> args = parseArgs();
                    // Checked before the node is built, since the implementations index their
                    // arguments without a test of their own.
                    if (int(args.size()) < f.minArgs || int(args.size()) > f.maxArgs)
                        fail(QStringLiteral("%1 takes %2 argument(s)")
                                 .arg(QLatin1String(f.name))
                                 .arg(f.minArgs == f.maxArgs ? QString::number(f.minArgs)
                                                             : QStringLiteral("%1 to %2")
                                                                   .arg(f.minArgs)
                                                                   .arg(f.maxArgs)));
                    const int d = deepest(args);
                    return deeper(std::make_unique<Call>(&f, std::move(args)), d);
                }
                fail(QStringLiteral("unknown function \"%1\"").arg(w));
            }
            if (is("True"))
                return std::make_unique<Literal>(true);
            if (is("False"))
                return std::make_unique<Literal>(false);
            if (is("Null"))
                return std::make_unique<Literal>(QVariant());
            if (is("Page"))
                return std::make_unique<Special>(Special::PageNo);
            if (is("TotalPages")) {
                // Lets a caller learn, before anything is evaluated, that the expression needs the
                // total number of pages.
                usesTotalPages_ = true;
                return std::make_unique<Special>(Special::Pages);
            }
            if (is("Line"))
                return std::make_unique<Special>(Special::LineNo);
        }
        const int v = r_.variable(first.text);
        if (v < 0)
            fail(QStringLiteral("unknown variable \"%1\"").arg(first.text));
        return std::make_unique<VariableRef>(v);
    }

    // The parser only refers to the text, the name, the resolver and the flag, so they must all
    // outlive it.
    const QString& text_;
    const QString& object_;
    Resolver& r_;
    bool& usesTotalPages_;
    // Just behind the current token, not at its start, which is tok_.pos.
    qsizetype pos_ = 0;
    Token tok_;
};

} // namespace

Expression::Expression(QString text, QString objectName)
    : text_(std::move(text))
    , objectName_(std::move(objectName))
{}

Expression::~Expression() = default;

std::unique_ptr<Expression> Expression::compile(const QString& text, const QString& objectName,
                                                Resolver& resolver)
{
    std::unique_ptr<Expression> e(new Expression(text.trimmed(), objectName));
    // The parser is given the expression's own members and not the arguments, so its positions
    // refer to the trimmed text and the flag is set directly in the result.
    Parser parser(e->text_, e->objectName_, resolver, e->usesTotalPages_);
    // If parsing throws, e is destroyed on the way out and no half-built expression reaches the
    // caller.
    e->root_ = parser.parseAll();
    return e;
}

// This is where a Failure from inside the tree gains the object's name and the expression's text.
// Other exceptions pass through unchanged.
QVariant Expression::evaluate(EvalContext& context) const
{
    try {
        return root_->eval(context);
    } catch (const Failure& f) {
        throw ExpressionError(objectName_, text_, f.reason);
    }
}

bool Expression::evaluateBool(EvalContext& context) const
{
    return isTrue(evaluate(context));
}

// Returns literal text and expressions in turn, beginning and ending with a literal that may be
// empty, so the count is odd. "Total: [Sum(x)] pcs" gives "Total: ", "Sum(x)" and " pcs".
QStringList TextTemplate::split(const QString& text, const QString& objectName)
{
    QStringList parts;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // Doubled brackets stand for single ones in the text: "[[a]]" prints as "[a]".
        if (c == QLatin1Char('[') && i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
            literal += c;
            i += 2;
            continue;
        }
        if (c == QLatin1Char(']') && i + 1 < text.size() && text[i + 1] == QLatin1Char(']')) {
            literal += c;
            i += 2;
            continue;
        }
        // A single closing bracket outside an expression is ordinary text too.
        if (c != QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        QChar quote;
        // Looks for the closing bracket outside quotes, so that an expression can contain the text
        // ']'.
        for (; j < text.size(); ++j) {
            const QChar d = text[j];
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == QLatin1Char('\'') || d == QLatin1Char('"')) {
                quote = d;
            } else if (d == QLatin1Char(']')) {
                break;
            }
        }
        // A quote that is never closed also leads here, because it hides the bracket behind it.
        if (j >= text.size())
            throw ExpressionError(objectName, text, QStringLiteral("\"]\" missing"));
        parts << literal << text.mid(i + 1, j - i - 1);
        literal.clear();
        i = j + 1;
    }
    parts << literal;
    return parts;
}

std::unique_ptr<TextTemplate> TextTemplate::compile(const QString& text, const QString& objectName,
                                                    Resolver& resolver)
{
    auto t = std::make_unique<TextTemplate>();
    const QStringList parts = split(text, objectName);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Relies on the strict alternation of split: even positions are literals and odd ones
        // expressions. Empty literals are dropped, while an empty pair of brackets fails in
        // Expression::compile.
        if (i % 2 == 0) {
            if (!parts[i].isEmpty())
                t->parts_.push_back({parts[i], nullptr});
        } else {
            t->parts_.push_back({QString(), Expression::compile(parts[i], objectName, resolver)});
        }
    }
    return t;
}

// Joins the literals and the evaluated expressions, applying the display mask to each value it
// suits. number may be null if the caller does not need the value behind the text.
QString TextTemplate::evaluate(EvalContext& context, const Display& display,
                               std::optional<double>* number) const
{
    QString out;
    int expressions = 0;
    bool onlySpaces = true;
    QVariant last;
    for (const Part& p : parts_) {
        if (!p.expr) {
            out += p.literal;
            onlySpaces = onlySpaces && p.literal.trimmed().isEmpty();
            continue;
        }
        const QVariant v = p.expr->evaluate(context);
        ++expressions;
        last = v;
        // Text is let through as well, because a field may deliver figures as text. Nulls and
        // dates go on to the plain conversion.
        if (display.kind == Display::Kind::Number && !isNull(v) &&
            (isNumeric(v) || v.typeId() == QMetaType::QString)) {
            try {
                out += formatFloat(display.mask, toNumber(v), context.settings());
            } catch (const Failure&) {
                out += v.toString();
            }
        } else if (display.kind == Display::Kind::DateTime && isDate(v)) {
            // The mask is applied only to real dates; text that looks like a date is printed
            // unchanged.
            out += formatDateTime(display.mask, toDateTime(v), context.settings());
        } else {
            out += valueToText(v, context.settings());
        }
    }
    if (number) {
        // Cleared first, so that a value from an earlier call cannot remain.
        number->reset();
        // The text stands for a number only if it is one numeric expression with nothing but
        // spaces around it. "[x]" with 12.5 gives 12.5, while "[x] kg" and "[x][y]" give none.
        // Booleans are left out although isNumeric accepts them, and the value is not rounded to
        // the mask.
        if (expressions == 1 && onlySpaces && !isNull(last) && isNumeric(last) &&
            last.typeId() != QMetaType::Bool && std::isfinite(toNumber(last)))
            *number = toNumber(last);
    }
    return out;
}

bool TextTemplate::usesTotalPages() const
{
    // One expression that needs the total number of pages is enough.
    for (const Part& p : parts_)
        if (p.expr && p.expr->usesTotalPages())
            return true;
    return false;
}

} // namespace report
