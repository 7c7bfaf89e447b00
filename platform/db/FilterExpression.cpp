// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/db/FilterExpression.h"

#include <vector>

#include "platform/db/Currency.h"
#include "platform/db/EngineError.h"
#include "platform/db/SqlText.h"

namespace db {

// Parses a filter text into a tree of nodes once, then evaluates that tree against a row each time
// matches is called. Parser walks the token list by recursive descent, from OR as the loosest
// level down to single values, and each level hands its finished node up to its caller. eval then
// walks the tree, asks the caller's function for field values, and treats an invalid QVariant as
// unknown. In args, IN and LIKE keep the tested value first and the candidates or the pattern
// after it, while AND and OR hold two or more terms. Two limits bound the recursion: one on the
// parser's own nesting, one on the depth of the tree.
struct FilterExpression::Node {
    enum class Kind { Literal, Field, Unary, Binary, Function, IsNull, In, Like } kind;
    QString op; // operator or function name (upper case)
    QVariant literal;
    QString field;
    std::vector<std::unique_ptr<Node>> args;
    bool negate = false;
    int depth = 1;          // levels of this node and its deepest argument
    bool fixedLike = false; // `likePattern` holds the LIKE pattern, folded when so compared
    QString likePattern;
};

namespace {

using Node = FilterExpression::Node;

// A filter is typed by users; deeper nesting than this is refused rather than let the parser,
// the evaluation or the clean-up run out of stack. Long AND and OR lists are flat and unlimited.
constexpr int kMaxDepth = 256;

// Nodes are joined to a parent through here so that depth stays right: a leaf has depth 1, a
// comparison of two leaves 2, and that comparison under NOT 3. The child must be complete, as its
// depth is read only now.
void adopt(Node& parent, std::unique_ptr<Node> child)
{
    parent.depth = std::max(parent.depth, child->depth + 1);
    parent.args.push_back(std::move(child));
}

QString folded(const QString& s, bool caseInsensitive)
{
    return caseInsensitive ? s.toCaseFolded() : s;
}

// LIKE with % (any run) and _ (one character), without recursion or a regular expression: on
// a mismatch the last % takes one more character. Time grows with text times pattern at most.
bool likeMatch(QStringView text, QStringView pattern)
{
    // starP is the pattern place after the last %, starT the text place where the rest is being
    // tried. For "abcb" against "a%b", the b at index 1 matches but text remains, so starT moves
    // to 2, where c fails, and then to 3, where the final b matches and both ends are reached.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        // The wildcard tests come before plain equality, so % and _ in a pattern are wildcards
        // even where the text holds the same character.
        if (p < pattern.size() && pattern[p] == QLatin1Char('%')) {
            starP = ++p;
            starT = t;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('_')) {
            t = nextCharacter(text, t);
            ++p;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++t;
            ++p;
        } else if (starP >= 0) {
            starT = nextCharacter(text, starT);
            t = starT;
            p = starP;
        } else {
            return false;
        }
    }
    // The text is used up; what is left of the pattern may only be % signs, each standing for an
    // empty run.
    while (p < pattern.size() && pattern[p] == QLatin1Char('%'))
        ++p;
    return p == pattern.size();
}

// Keeps a position in the token list and relies on the last token being End: reading stops there,
// and looking one token past a symbol stays within the list.
class Parser {
public:
    Parser(const QString& text, bool caseInsensitive)
        : text_(text)
        , tokens_(tokenize(text))
        , caseInsensitive_(caseInsensitive)
    {}

    std::unique_ptr<Node> parse()
    {
        // A complete filter must use up every token. A comparison takes one operator only, so "A =
        // 1 = 2" stops at the second sign and is refused here.
        auto n = orExpr();
        if (peek().kind != TokenKind::End)
            fail("unexpected text");
        return n;
    }

private:
    const Token& peek() const { return tokens_[pos_]; }
    // Returns the current token and steps on, except at the last token, where the position stays
    // put.
    const Token& take() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
    bool word(const char* w)
    {
        if (peek().isWord(w)) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool symbol(char c)
    {
        if (peek().isSymbol(c)) {
            ++pos_;
            return true;
        }
        return false;
    }
    [[noreturn]] void fail(const char* what) const
    {
        constexpr int kShown = 200;
        const QString shown =
            text_.size() > kShown ? text_.left(kShown) + QStringLiteral("...") : text_;
        // The filter text goes in by the last arg call, since a pattern such as '%1' inside it
        // would otherwise be filled by a later one. Positions are shown counting from 1.
        throw EngineError(err::SqlError,
                          QStringLiteral("Filter expression: %1 at position %2 of \"%3\"")
                              .arg(QLatin1String(what))
                              .arg(peek().begin + 1)
                              .arg(shown));
    }
    // Counts the parser's own nesting (parentheses, NOT, signs, functions).
    class Nesting {
    public:
        explicit Nesting(Parser& p)
            : p_(p)
        {
            // The outermost orExpr counts as one level, so 255 nested parentheses pass and 256 are
            // refused. The limit has to act on the way down, before the stack grows further,
            // whereas node depths are known only on the way back.
            if (++p_.nesting_ > kMaxDepth)
                p_.fail("the expression is nested too deeply");
        }
        ~Nesting() { --p_.nesting_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& p_;
    };
    // Catches the trees that loops build without nesting the parser: in 1 + 1 + 1 each further
    // term puts another level on top, so a sum of 257 terms has depth 257 and is refused.
    void checkDepth(const Node& n) const
    {
        if (n.depth > kMaxDepth)
            fail("the expression is nested too deeply");
    }
    static std::unique_ptr<Node> make(Node::Kind k, const QString& op = {})
    {
        auto n = std::make_unique<Node>();
        n->kind = k;
        n->op = op;
        return n;
    }
    std::unique_ptr<Node> binary(const QString& op, std::unique_ptr<Node> a,
                                 std::unique_ptr<Node> b)
    {
        auto n = make(Node::Kind::Binary, op);
        adopt(*n, std::move(a));
        adopt(*n, std::move(b));
        checkDepth(*n);
        return n;
    }
    // AND and OR take any number of terms in one node.
    template <typename Term> std::unique_ptr<Node> list(const char* op, Term term)
    {
        // A single term is returned without a wrapper. "A OR B OR C" becomes one node with three
        // arguments and not two nested ones, so its depth does not grow with its length.
        auto first = term();
        if (!peek().isWord(op))
            return first;
        auto n = make(Node::Kind::Binary, QLatin1String(op));
        adopt(*n, std::move(first));
        while (word(op))
            adopt(*n, term());
        checkDepth(*n);
        return n;
    }

    std::unique_ptr<Node> orExpr()
    {
        const Nesting nesting(*this);
        return list("OR", [this] { return andExpr(); });
    }
    std::unique_ptr<Node> andExpr()
    {
        return list("AND", [this] { return notExpr(); });
    }
    std::unique_ptr<Node> notExpr()
    {
        // NOT takes a whole comparison: NOT A = 1 means NOT (A = 1).
        if (word("NOT")) {
            const Nesting nesting(*this);
            auto n = make(Node::Kind::Unary, QStringLiteral("NOT"));
            adopt(*n, notExpr());
            return n;
        }
        return comparison();
    }
    QString comparisonOperator()
    {
        const Token& t = peek();
        if (t.kind != TokenKind::Symbol)
            return {};
        const QString c = t.text;
        if (c == QLatin1String("=")) {
            ++pos_;
            return c;
        }
        if (c == QLatin1String("<") || c == QLatin1String(">") || c == QLatin1String("!")) {
            ++pos_;
            const Token& n = peek();
            // Operators of two characters arrive as two symbol tokens and are joined only when
            // they touch. "<=" is one operator, while "< =" yields "<" and then fails because "="
            // is not a value.
            if (n.kind == TokenKind::Symbol && n.begin == t.end &&
                (n.text == QLatin1String("=") ||
                 (c == QLatin1String("<") && n.text == QLatin1String(">")))) {
                ++pos_;
                const QString op = c + n.text;
                // Both spellings of unequal are stored as <>, the only one that eval knows.
                return op == QLatin1String("!=") ? QStringLiteral("<>") : op;
            }
            if (c == QLatin1String("!"))
                fail("expected !=");
            return c;
        }
        return {};
    }
    std::unique_ptr<Node> comparison()
    {
        auto left = additive();
        if (word("IS")) {
            auto n = make(Node::Kind::IsNull);
            n->negate = word("NOT");
            if (!word("NULL"))
                fail("expected NULL");
            adopt(*n, std::move(left));
            return n;
        }
        bool negate = false;
        if (peek().isWord("NOT")) {
            ++pos_;
            negate = true;
            // After a value, NOT can only start NOT LIKE or NOT IN; a NOT in front of a comparison
            // was already taken by notExpr.
            if (!peek().isWord("LIKE") && !peek().isWord("IN"))
                fail("expected LIKE or IN");
        }
        if (word("LIKE")) {
            auto n = make(Node::Kind::Like);
            n->negate = negate;
            adopt(*n, std::move(left));
            adopt(*n, additive());
            const Node& pattern = *n->args[1];
            // A literal pattern is folded once here instead of for each row. LIKE NULL is left
            // out, so that eval still sees an invalid pattern and answers unknown.
            if (pattern.kind == Node::Kind::Literal && pattern.literal.isValid()) {
                n->fixedLike = true;
                n->likePattern = folded(pattern.literal.toString(), caseInsensitive_);
            }
            return n;
        }
        if (word("IN")) {
            auto n = make(Node::Kind::In);
            n->negate = negate;
            adopt(*n, std::move(left));
            if (!symbol('('))
                fail("expected (");
            do
                adopt(*n, additive());
            while (symbol(','));
            if (!symbol(')'))
                fail("expected )");
            return n;
        }
        const QString op = comparisonOperator();
        if (op.isEmpty())
            return left;
        return binary(op, std::move(left), additive());
    }
    std::unique_ptr<Node> additive()
    {
        // The loop makes operators of equal rank group from the left: 10 - 3 - 2 becomes (10 - 3)
        // - 2 and gives 5. Calling multiplicative for each operand makes * and / bind tighter.
        auto n = multiplicative();
        for (;;) {
            if (symbol('+'))
                n = binary(QStringLiteral("+"), std::move(n), multiplicative());
            else if (peek().isSymbol('-'))
                n = (++pos_, binary(QStringLiteral("-"), std::move(n), multiplicative()));
            else if (peek().isSymbol('|') && tokens_[pos_ + 1].isSymbol('|')) {
                pos_ += 2;
                n = binary(QStringLiteral("||"), std::move(n), multiplicative());
            } else
                return n;
        }
    }
    std::unique_ptr<Node> multiplicative()
    {
        auto n = unary();
        for (;;) {
            if (symbol('*'))
                n = binary(QStringLiteral("*"), std::move(n), unary());
            else if (symbol('/'))
                n = binary(QStringLiteral("/"), std::move(n), unary());
            else
                return n;
        }
    }
    std::unique_ptr<Node> unary()
    {
        // The sign belongs to the operand next to it, so -2 * 3 is (-2) * 3. Each further sign
        // recurses and is therefore counted.
        if (symbol('-')) {
            const Nesting nesting(*this);
            auto n = make(Node::Kind::Unary, QStringLiteral("-"));
            adopt(*n, unary());
            return n;
        }
        return primary();
    }
    std::unique_ptr<Node> primary()
    {
        const Token t = take();
        switch (t.kind) {
        case TokenKind::Number: {
            auto n = make(Node::Kind::Literal);
            bool isInt = false;
            const qint64 i = t.text.toLongLong(&isInt);
            // A number that fits 64 bits stays an integer; one with a fraction, or too large,
            // becomes a double.
            n->literal = isInt ? QVariant(i) : QVariant(t.text.toDouble());
            return n;
        }
        case TokenKind::String: {
            auto n = make(Node::Kind::Literal);
            n->literal = t.text.isNull() ? QStringLiteral("") : t.text;
            return n;
        }
        case TokenKind::QuotedName: {
            auto n = make(Node::Kind::Field);
            n->field = t.text;
            return n;
        }
        case TokenKind::Symbol:
            if (t.text == QLatin1String("(")) {
                auto n = orExpr();
                if (!symbol(')'))
                    fail("expected )");
                return n;
            }
            if (t.text == QLatin1String("[")) {
                // The name is cut from the original text and not joined from tokens, so [Unit
                // Price] keeps its inner space.
                const int start = t.end;
                while (peek().kind != TokenKind::End && !peek().isSymbol(']'))
                    ++pos_;
                if (!peek().isSymbol(']'))
                    fail("expected ]");
                auto n = make(Node::Kind::Field);
                n->field = text_.mid(start, peek().begin - start).trimmed();
                ++pos_;
                return n;
            }
            break;
        case TokenKind::Word: {
            // TRUE, FALSE and NULL are taken as constants before field names are considered. A
            // column with such a name has to be written in brackets or as a quoted name.
            const QString w = t.text.toUpper();
            if (w == QLatin1String("TRUE") || w == QLatin1String("FALSE")) {
                auto n = make(Node::Kind::Literal);
                n->literal = w == QLatin1String("TRUE");
                return n;
            }
            // The literal is left invalid, which is how NULL is represented in the tree.
            if (w == QLatin1String("NULL"))
                return make(Node::Kind::Literal);
            // The parenthesis decides: UPPER(Name) is a call, while UPPER alone is a field of that
            // name.
            if (peek().isSymbol('(')) {
                ++pos_;
                if (w != QLatin1String("UPPER") && w != QLatin1String("LOWER") &&
                    w != QLatin1String("TRIM"))
                    fail("unknown function");
                auto n = make(Node::Kind::Function, w);
                adopt(*n, orExpr());
                if (!symbol(')'))
                    fail("expected )");
                return n;
            }
            auto n = make(Node::Kind::Field);
            n->field = t.text;
            return n;
        }
        default:
            break;
        }
        --pos_;
        fail("expected a value");
    }

    QString text_;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    bool caseInsensitive_;
    int nesting_ = 0;
};

// Three-valued logic: an invalid QVariant is unknown (NULL).
QVariant eval(const Node& n, const FilterExpression::FieldValue& fv, bool ci);

// Unknown counts as not true, which is how an unknown filter result ends up excluding the row.
bool truth(const QVariant& v)
{
    return v.isValid() && v.toBool();
}

double number(const QVariant& v)
{
    return v.metaType().id() == qMetaTypeId<Currency>() ? v.value<Currency>().toDouble()
                                                        : v.toDouble();
}

QVariant eval(const Node& n, const FilterExpression::FieldValue& fv, bool ci)
{
    switch (n.kind) {
    case Node::Kind::Literal:
        return n.literal;
    case Node::Kind::Field:
        return fv(n.field);
    case Node::Kind::Function: {
        const QVariant v = eval(*n.args[0], fv, ci);
        if (!v.isValid())
            return {};
        if (n.op == QLatin1String("UPPER"))
            return v.toString().toUpper();
        if (n.op == QLatin1String("LOWER"))
            return v.toString().toLower();
        return v.toString().trimmed();
    }
    case Node::Kind::IsNull: {
        // IS NULL turns unknown into a definite answer, so its own result is always true or false.
        const bool isNull = !eval(*n.args[0], fv, ci).isValid();
        return n.negate ? !isNull : isNull;
    }
    case Node::Kind::Like: {
        const QVariant v = eval(*n.args[0], fv, ci);
        // For a fixed pattern this is only a valid placeholder that passes the NULL test below;
        // the text compared is likePattern.
        const QVariant p = n.fixedLike ? QVariant(true) : eval(*n.args[1], fv, ci);
        if (!v.isValid() || !p.isValid())
            return {};
        const bool m = likeMatch(folded(v.toString(), ci),
                                 n.fixedLike ? n.likePattern : folded(p.toString(), ci));
        return n.negate ? !m : m;
    }
    case Node::Kind::In: {
        const QVariant v = eval(*n.args[0], fv, ci);
        if (!v.isValid())
            return {};
        bool found = false;
        for (std::size_t i = 1; i < n.args.size() && !found; ++i) {
            const QVariant c = eval(*n.args[i], fv, ci);
            // A NULL candidate is passed over, and the search ends at the first equal one.
            found = c.isValid() && compareValues(v, c, ci) == 0;
        }
        return n.negate ? !found : found;
    }
    case Node::Kind::Unary: {
        const QVariant v = eval(*n.args[0], fv, ci);
        if (!v.isValid())
            return {};
        if (n.op == QLatin1String("NOT"))
            return !truth(v);
        return -number(v);
    }
    case Node::Kind::Binary: {
        // Three-valued AND and OR over all terms: a deciding term ends the walk.
        const bool isAnd = n.op == QLatin1String("AND");
        if (isAnd || n.op == QLatin1String("OR")) {
            bool unknown = false;
            for (const auto& arg : n.args) {
                const QVariant a = eval(*arg, fv, ci);
                if (!a.isValid())
                    unknown = true;
                else if (truth(a) != isAnd)
                    return !isAnd;
            }
            return unknown ? QVariant() : QVariant(isAnd);
        }
        const QVariant a = eval(*n.args[0], fv, ci);
        const QVariant b = eval(*n.args[1], fv, ci);
        if (!a.isValid() || !b.isValid())
            return {};
        if (n.op == QLatin1String("||"))
            return a.toString() + b.toString();
        if (n.op == QLatin1String("+")) {
            // With text on either side, plus joins: '1' + 2 gives "12", while 1 + 2 gives 3.
            if (a.metaType().id() == QMetaType::QString || b.metaType().id() == QMetaType::QString)
                return a.toString() + b.toString();
            return number(a) + number(b);
        }
        if (n.op == QLatin1String("-"))
            return number(a) - number(b);
        if (n.op == QLatin1String("*"))
            return number(a) * number(b);
        // Division by zero yields unknown instead of an infinity, so a comparison with it does not
        // select the row.
        if (n.op == QLatin1String("/"))
            return number(b) == 0 ? QVariant() : QVariant(number(a) / number(b));
        QVariant x = a, y = b;
        // A number compared with text compares as a number when the text is one.
        const bool xs = x.metaType().id() == QMetaType::QString;
        const bool ys = y.metaType().id() == QMetaType::QString;
        // Only mixed pairs are converted: '10' > 9 compares 10 with 9 and holds, whereas '10' and
        // '9' are both text and go to compareValues unchanged.
        if (xs != ys) {
            bool ok = false;
            const double d = (xs ? x : y).toString().toDouble(&ok);
            if (ok)
                (xs ? x : y) = d;
        }
        const int c = compareValues(x, y, ci);
        if (n.op == QLatin1String("="))
            return c == 0;
        if (n.op == QLatin1String("<>"))
            return c != 0;
        if (n.op == QLatin1String("<"))
            return c < 0;
        if (n.op == QLatin1String(">"))
            return c > 0;
        if (n.op == QLatin1String("<="))
            return c <= 0;
        // Of the operators comparisonOperator returns, only >= is left here.
        return c >= 0;
    }
    }
    return {};
}

} // namespace

// The parser is a temporary; only the tree it returns is kept, and a fault in the text throws
// before an object exists. Parsing and evaluation must use the same case setting, because fixed
// LIKE patterns are already folded in the tree.
FilterExpression::FilterExpression(const QString& text, bool caseInsensitive)
    : root_(Parser(text, caseInsensitive).parse())
    , caseInsensitive_(caseInsensitive)
{}

// Defined here because destroying the unique_ptr needs the complete Node, which the header only
// declares.
FilterExpression::~FilterExpression() = default;

bool FilterExpression::matches(const FieldValue& value) const
{
    return truth(eval(*root_, value, caseInsensitive_));
}

} // namespace db
