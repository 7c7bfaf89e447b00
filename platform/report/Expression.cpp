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
    QString reason;
};

bool isDate(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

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

bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

double toNumber(const QVariant& v)
{
    if (isNull(v))
        return 0.0;
    if (isNumeric(v))
        return v.toDouble();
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

QDateTime toDateTime(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (isNull(v))
        return {};
    if (isNumeric(v))
        return QDateTime(QDate::fromJulianDay(qint64(v.toDouble())), QTime(0, 0));
    QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(v.toString(), Qt::ISODate), QTime(0, 0));
    if (!dt.isValid())
        throw Failure{QStringLiteral("'%1' is not a date").arg(v.toString())};
    return dt;
}

QString toText(const QVariant& v, const FormatSettings& s)
{
    return valueToText(v, s);
}

int compareValues(const QVariant& a, const QVariant& b)
{
    if (isNull(a) && isNull(b))
        return 0;
    if ((isNumeric(a) || isNull(a)) && (isNumeric(b) || isNull(b))) {
        const double x = toNumber(a), y = toNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isDate(a) || isDate(b)) {
        const QDateTime x = toDateTime(a), y = toDateTime(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isNumeric(a) || isNumeric(b)) {
        const double x = toNumber(a), y = toNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString());
}

} // namespace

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
    return true;
}

namespace detail {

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

class Literal : public Node {
public:
    explicit Literal(QVariant v)
        : m_v(std::move(v))
    {}
    QVariant eval(EvalContext&) const override { return m_v; }

private:
    QVariant m_v;
};

class FieldRef : public Node {
public:
    FieldRef(int ds, int f)
        : m_ds(ds)
        , m_f(f)
    {}
    QVariant eval(EvalContext& c) const override { return c.fieldValue(m_ds, m_f); }

private:
    int m_ds;
    int m_f;
};

class VariableRef : public Node {
public:
    explicit VariableRef(int v)
        : m_v(v)
    {}
    QVariant eval(EvalContext& c) const override { return c.variableValue(m_v); }

private:
    int m_v;
};

class AggregateRef : public Node {
public:
    explicit AggregateRef(int a)
        : m_a(a)
    {}
    QVariant eval(EvalContext& c) const override { return c.aggregateValue(m_a); }

private:
    int m_a;
};

class Special : public Node {
public:
    enum Kind { PageNo, Pages, LineNo };
    explicit Special(Kind k)
        : m_k(k)
    {}
    QVariant eval(EvalContext& c) const override
    {
        switch (m_k) {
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
    Kind m_k;
};

class Unary : public Node {
public:
    Unary(QChar op, NodePtr a)
        : m_op(op)
        , m_a(std::move(a))
    {}
    QVariant eval(EvalContext& c) const override
    {
        const QVariant v = m_a->eval(c);
        if (m_op == QLatin1Char('!'))
            return !isTrue(v);
        return -toNumber(v);
    }

private:
    QChar m_op;
    NodePtr m_a;
};

enum class BinOp { Add, Sub, Mul, Div, Mod, Concat, Eq, Ne, Lt, Gt, Le, Ge, And, Or };

class Binary : public Node {
public:
    Binary(BinOp op, NodePtr a, NodePtr b)
        : m_op(op)
        , m_a(std::move(a))
        , m_b(std::move(b))
    {}
    QVariant eval(EvalContext& c) const override
    {
        if (m_op == BinOp::And)
            return isTrue(m_a->eval(c)) && isTrue(m_b->eval(c));
        if (m_op == BinOp::Or)
            return isTrue(m_a->eval(c)) || isTrue(m_b->eval(c));
        const QVariant a = m_a->eval(c);
        const QVariant b = m_b->eval(c);
        switch (m_op) {
        case BinOp::Add:
            if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
                return toText(a, c.settings()) + toText(b, c.settings());
            if (isDate(a) && !isDate(b))
                return toDateTime(a).addSecs(qint64(std::llround(toNumber(b) * 86400)));
            return toNumber(a) + toNumber(b);
        case BinOp::Sub:
            if (isDate(a) && isDate(b))
                return double(toDateTime(b).secsTo(toDateTime(a))) / 86400.0;
            if (isDate(a))
                return toDateTime(a).addSecs(-qint64(std::llround(toNumber(b) * 86400)));
            return toNumber(a) - toNumber(b);
        case BinOp::Mul:
            return toNumber(a) * toNumber(b);
        case BinOp::Div: {
            const double d = toNumber(b);
            if (d == 0.0)
                throw Failure{QStringLiteral("division by zero")};
            return toNumber(a) / d;
        }
        case BinOp::Mod: {
            const double d = toNumber(b);
            if (d == 0.0)
                throw Failure{QStringLiteral("division by zero")};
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
    BinOp m_op;
    NodePtr m_a;
    NodePtr m_b;
};

class Iif : public Node {
public:
    Iif(NodePtr c, NodePtr a, NodePtr b)
        : m_c(std::move(c))
        , m_a(std::move(a))
        , m_b(std::move(b))
    {}
    QVariant eval(EvalContext& c) const override
    {
        return isTrue(m_c->eval(c)) ? m_a->eval(c) : m_b->eval(c);
    }

private:
    NodePtr m_c;
    NodePtr m_a;
    NodePtr m_b;
};

using Args = std::vector<QVariant>;
using Impl = std::function<QVariant(const Args&, EvalContext&)>;

struct Function {
    const char* name;
    int minArgs;
    int maxArgs;
    Impl impl;
};

QDate today(const EvalContext& c)
{
    return c.settings().today.isValid() ? c.settings().today : QDate::currentDate();
}

const std::vector<Function>& functions()
{
    static const std::vector<Function> table = {
        {"FormatFloat", 2, 2,
         [](const Args& a, EvalContext& c) -> QVariant {
             if (isNull(a[1]))
                 return QString();
             return formatFloat(a[0].toString(), toNumber(a[1]), c.settings());
         }},
        {"FormatCurrency", 1, 2,
         [](const Args& a, EvalContext& c) -> QVariant {
             if (isNull(a[0]))
                 return QString();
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
             const qsizetype start = qMax<qsizetype>(1, qsizetype(toNumber(a[1])));
             return toText(a[0], c.settings()).mid(start - 1, qsizetype(toNumber(a[2])));
         }},
        {"Pos", 2, 2,
         [](const Args& a, EvalContext& c) -> QVariant {
             return double(toText(a[1], c.settings()).indexOf(toText(a[0], c.settings())) + 1);
         }},
        {"IsNull", 1, 1, [](const Args& a, EvalContext&) -> QVariant { return isNull(a[0]); }},
    };
    return table;
}

class Call : public Node {
public:
    Call(const Function* f, std::vector<NodePtr> args)
        : m_f(f)
        , m_args(std::move(args))
    {}
    QVariant eval(EvalContext& c) const override
    {
        Args values;
        values.reserve(m_args.size());
        for (const auto& a : m_args)
            values.push_back(a->eval(c));
        return m_f->impl(values, c);
    }

private:
    const Function* m_f;
    std::vector<NodePtr> m_args;
};

enum class Tok { End, Number, String, Name, Quoted, Op };

struct Token {
    Tok kind = Tok::End;
    QString text;
    double number = 0;
    qsizetype pos = 0;
};

class Parser {
public:
    Parser(const QString& text, const QString& object, Resolver& r, bool& usesTotalPages)
        : m_text(text)
        , m_object(object)
        , m_r(r)
        , m_usesTotalPages(usesTotalPages)
    {
        advance();
    }

    NodePtr parseAll()
    {
        if (m_tok.kind == Tok::End)
            fail(QStringLiteral("empty expression"));
        NodePtr n = parseOr();
        if (m_tok.kind != Tok::End)
            fail(QStringLiteral("unexpected \"%1\"").arg(m_tok.text));
        return n;
    }

private:
    // Layouts come from users: a text with thousands of nested brackets, NOTs or calls, or a
    // sum of thousands of terms, is refused rather than run the process out of stack. Aggregates
    // compile their argument with a parser of their own, so the count is shared.
    static constexpr int kMaxDepth = 256;
    static inline thread_local int t_nesting = 0;

    struct Nesting {
        explicit Nesting(const Parser& p)
        {
            if (++t_nesting > kMaxDepth) {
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

    [[noreturn]] void fail(const QString& reason) const
    {
        throw ExpressionError(m_object, m_text, reason);
    }

    NodePtr deeper(NodePtr n, int childDepth) const
    {
        n->depth = childDepth + 1;
        if (n->depth > kMaxDepth)
            fail(tooDeep());
        return n;
    }

    static int deepest(const std::vector<NodePtr>& nodes)
    {
        int d = 0;
        for (const NodePtr& n : nodes)
            d = std::max(d, n->depth);
        return d;
    }

    NodePtr binary(BinOp op, NodePtr left, NodePtr right) const
    {
        const int d = std::max(left->depth, right->depth);
        return deeper(std::make_unique<Binary>(op, std::move(left), std::move(right)), d);
    }

    NodePtr unary(QChar op, NodePtr operand) const
    {
        const int d = operand->depth;
        return deeper(std::make_unique<Unary>(op, std::move(operand)), d);
    }

    bool isWord(const char* w) const
    {
        return m_tok.kind == Tok::Name &&
               m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char* op) const
    {
        return m_tok.kind == Tok::Op && m_tok.text == QLatin1String(op);
    }
    void expectOp(const char* op)
    {
        if (!isOp(op))
            fail(QStringLiteral("\"%1\" expected").arg(QLatin1String(op)));
        advance();
    }

    void advance()
    {
        const QString& s = m_text;
        while (m_pos < s.size() && s[m_pos].isSpace())
            ++m_pos;
        m_tok = Token{};
        m_tok.pos = m_pos;
        if (m_pos >= s.size())
            return;
        const QChar c = s[m_pos];
        if (c.isDigit() ||
            (c == QLatin1Char('.') && m_pos + 1 < s.size() && s[m_pos + 1].isDigit())) {
            qsizetype end = m_pos;
            while (end < s.size() && (s[end].isDigit() || s[end] == QLatin1Char('.')))
                ++end;
            bool ok = false;
            m_tok.kind = Tok::Number;
            m_tok.text = s.mid(m_pos, end - m_pos);
            m_tok.number = m_tok.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("bad number \"%1\"").arg(m_tok.text));
            m_pos = end;
            return;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString out;
            qsizetype i = m_pos + 1;
            for (;;) {
                if (i >= s.size())
                    fail(c == QLatin1Char('"') ? QStringLiteral("unterminated quoted name")
                                               : QStringLiteral("unterminated text"));
                if (s[i] == c) {
                    if (i + 1 < s.size() && s[i + 1] == c) {
                        out += c;
                        i += 2;
                        continue;
                    }
                    break;
                }
                out += s[i++];
            }
            m_tok.kind = c == QLatin1Char('"') ? Tok::Quoted : Tok::String;
            m_tok.text = out;
            m_pos = i + 1;
            return;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype end = m_pos;
            while (end < s.size() && (s[end].isLetterOrNumber() || s[end] == QLatin1Char('_')))
                ++end;
            m_tok.kind = Tok::Name;
            m_tok.text = s.mid(m_pos, end - m_pos);
            m_pos = end;
            return;
        }
        static const char* const twoChar[] = {"<>", "<=", ">="};
        for (const char* op : twoChar) {
            if (s.mid(m_pos, 2) == QLatin1String(op)) {
                m_tok.kind = Tok::Op;
                m_tok.text = QLatin1String(op);
                m_pos += 2;
                return;
            }
        }
        if (QStringLiteral("+-*/&=<>(),.").contains(c)) {
            m_tok.kind = Tok::Op;
            m_tok.text = c;
            ++m_pos;
            return;
        }
        fail(QStringLiteral("unexpected character \"%1\"").arg(c));
    }

    NodePtr parseOr()
    {
        const Nesting nesting(*this);
        NodePtr n = parseAnd();
        while (isWord("OR")) {
            advance();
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

    NodePtr parseNot()
    {
        if (isWord("NOT")) {
            advance();
            const Nesting nesting(*this);
            return unary(QLatin1Char('!'), parseNot());
        }
        return parseCompare();
    }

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
        if (isOp("+")) {
            advance();
            const Nesting nesting(*this);
            return parseUnary();
        }
        return parsePrimary();
    }

    std::vector<NodePtr> parseArgs(std::vector<QString>* rawTexts = nullptr)
    {
        std::vector<NodePtr> args;
        expectOp("(");
        if (isOp(")")) {
            advance();
            return args;
        }
        for (;;) {
            const qsizetype start = m_tok.pos;
            args.push_back(parseOr());
            if (rawTexts)
                rawTexts->push_back(m_text.mid(start, m_tok.pos - start).trimmed());
            if (isOp(",")) {
                advance();
                continue;
            }
            expectOp(")");
            return args;
        }
    }

    NodePtr parseAggregate(AggregateKind kind)
    {
        advance();
        expectOp("(");
        std::unique_ptr<Expression> argument;
        QString band;
        if (kind != AggregateKind::Count) {
            const qsizetype start = m_tok.pos;
            // Compile the argument on its own so it can be evaluated row by row.
            int depth = 0;
            qsizetype end = start;
            bool inQuote = false;
            QChar quote;
            for (; end < m_text.size(); ++end) {
                const QChar c = m_text[end];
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
            argument = Expression::compile(m_text.mid(start, end - start), m_object, m_r);
            m_usesTotalPages = m_usesTotalPages || argument->usesTotalPages();
            m_pos = end;
            advance();
            if (isOp(","))
                advance();
            else if (!isOp(")"))
                fail(QStringLiteral("\")\" expected"));
        }
        if (!isOp(")")) {
            if (m_tok.kind != Tok::String && m_tok.kind != Tok::Quoted && m_tok.kind != Tok::Name)
                fail(QStringLiteral("band name expected"));
            band = m_tok.text;
            advance();
        }
        expectOp(")");
        const int index = m_r.aggregate(kind, std::move(argument), band);
        if (index < 0)
            fail(band.isEmpty() ? QStringLiteral("no data band to total here")
                                : QStringLiteral("unknown data band \"%1\"").arg(band));
        return std::make_unique<AggregateRef>(index);
    }

    NodePtr parsePrimary()
    {
        switch (m_tok.kind) {
        case Tok::End:
            fail(QStringLiteral("unexpected end"));
        case Tok::Number: {
            auto n = std::make_unique<Literal>(m_tok.number);
            advance();
            return n;
        }
        case Tok::String: {
            auto n = std::make_unique<Literal>(m_tok.text);
            advance();
            return n;
        }
        case Tok::Op:
            if (isOp("(")) {
                advance();
                NodePtr n = parseOr();
                expectOp(")");
                return n;
            }
            fail(QStringLiteral("unexpected \"%1\"").arg(m_tok.text));
        case Tok::Name:
        case Tok::Quoted:
            return parseName();
        }
        fail(QStringLiteral("unexpected token"));
    }

    NodePtr parseName()
    {
        const Token first = m_tok;
        advance();
        if (isOp(".")) {
            advance();
            if (m_tok.kind != Tok::Name && m_tok.kind != Tok::Quoted)
                fail(QStringLiteral("field name expected after \"%1\".").arg(first.text));
            const QString fieldName = m_tok.text;
            advance();
            const int ds = m_r.dataset(first.text);
            if (ds < 0)
                fail(QStringLiteral("unknown dataset \"%1\"").arg(first.text));
            const int f = m_r.field(ds, fieldName);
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
                        m_pos = m_tok.pos;
                        m_tok = first;
                        return parseAggregate(kind);
                    }
                }
                if (is("IIF")) {
                    std::vector<NodePtr> args = parseArgs();
                    if (args.size() != 3)
                        fail(QStringLiteral("IIF takes 3 arguments"));
                    const int d = deepest(args);
                    return deeper(std::make_unique<Iif>(std::move(args[0]), std::move(args[1]),
                                                        std::move(args[2])),
                                  d);
                }
                for (const Function& f : functions()) {
                    if (!is(f.name))
                        continue;
                    std::vector<NodePtr> args = parseArgs();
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
                m_usesTotalPages = true;
                return std::make_unique<Special>(Special::Pages);
            }
            if (is("Line"))
                return std::make_unique<Special>(Special::LineNo);
        }
        const int v = m_r.variable(first.text);
        if (v < 0)
            fail(QStringLiteral("unknown variable \"%1\"").arg(first.text));
        return std::make_unique<VariableRef>(v);
    }

    const QString& m_text;
    const QString& m_object;
    Resolver& m_r;
    bool& m_usesTotalPages;
    qsizetype m_pos = 0;
    Token m_tok;
};

} // namespace

Expression::Expression(QString text, QString objectName)
    : m_text(std::move(text))
    , m_objectName(std::move(objectName))
{}

Expression::~Expression() = default;

std::unique_ptr<Expression> Expression::compile(const QString& text, const QString& objectName,
                                                Resolver& resolver)
{
    std::unique_ptr<Expression> e(new Expression(text.trimmed(), objectName));
    Parser parser(e->m_text, e->m_objectName, resolver, e->m_usesTotalPages);
    e->m_root = parser.parseAll();
    return e;
}

QVariant Expression::evaluate(EvalContext& context) const
{
    try {
        return m_root->eval(context);
    } catch (const Failure& f) {
        throw ExpressionError(m_objectName, m_text, f.reason);
    }
}

bool Expression::evaluateBool(EvalContext& context) const
{
    return isTrue(evaluate(context));
}

QStringList TextTemplate::split(const QString& text, const QString& objectName)
{
    QStringList parts;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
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
        if (c != QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        QChar quote;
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
        if (i % 2 == 0) {
            if (!parts[i].isEmpty())
                t->m_parts.push_back({parts[i], nullptr});
        } else {
            t->m_parts.push_back({QString(), Expression::compile(parts[i], objectName, resolver)});
        }
    }
    return t;
}

QString TextTemplate::evaluate(EvalContext& context, const Display& display,
                               std::optional<double>* number) const
{
    QString out;
    int expressions = 0;
    bool onlySpaces = true;
    QVariant last;
    for (const Part& p : m_parts) {
        if (!p.expr) {
            out += p.literal;
            onlySpaces = onlySpaces && p.literal.trimmed().isEmpty();
            continue;
        }
        const QVariant v = p.expr->evaluate(context);
        ++expressions;
        last = v;
        if (display.kind == Display::Kind::Number && !isNull(v) &&
            (isNumeric(v) || v.typeId() == QMetaType::QString)) {
            try {
                out += formatFloat(display.mask, toNumber(v), context.settings());
            } catch (const Failure&) {
                out += v.toString();
            }
        } else if (display.kind == Display::Kind::DateTime && isDate(v)) {
            out += formatDateTime(display.mask, toDateTime(v), context.settings());
        } else {
            out += valueToText(v, context.settings());
        }
    }
    if (number) {
        number->reset();
        if (expressions == 1 && onlySpaces && !isNull(last) && isNumeric(last) &&
            last.typeId() != QMetaType::Bool && std::isfinite(toNumber(last)))
            *number = toNumber(last);
    }
    return out;
}

bool TextTemplate::usesTotalPages() const
{
    for (const Part& p : m_parts)
        if (p.expr && p.expr->usesTotalPages())
            return true;
    return false;
}

} // namespace report
