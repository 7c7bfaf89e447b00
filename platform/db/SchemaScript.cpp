// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/db/SchemaScript.h"

#include <QDate>
#include <QDateTime>

#include "platform/db/Currency.h"
#include "platform/db/EngineError.h"
#include "platform/db/SqlText.h"

namespace db {

namespace {

// Turns a schema script into a list of statements that Session::runSchemaScript carries out.
// parseSchemaScript cuts the script at its semicolons and gives each piece a Parser of its own,
// which reads CREATE TABLE and CREATE INDEX by recursive descent and hands other statements back
// as text. The parser holds its tokens and a position: peek looks without moving, the take
// functions move on a match, and the expect functions call fail, which throws, when the match is
// missing. Nothing is executed here, so a mistake found by the parser stops the script before any
// of it has run.
class Parser {
public:
    Parser(const QString& text, int lineOffset)
        : tokens_(tokenize(text))
        , lineOffset_(lineOffset)
    {}

    // Past the end this gives the last token again, so lookahead needs no bounds checks; atEnd
    // relies on that token being End.
    const Token& peek(int ahead = 0) const
    {
        const std::size_t k = pos_ + ahead;
        return k < tokens_.size() ? tokens_[k] : tokens_.back();
    }
    // Stays on the last token instead of moving beyond it, so pos_ remains a valid index.
    const Token& take() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
    bool takeWord(const char* w)
    {
        if (peek().isWord(w)) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool takeSymbol(char c)
    {
        if (peek().isSymbol(c)) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Reports the token at pos_. lineOffset_ turns a line within the piece into a line within the
    // script.
    [[noreturn]] void fail(const QString& what) const
    {
        const Token& t = peek();
        throw EngineError(err::SqlError, QStringLiteral("Schema script: %1 at line %2, column %3")
                                             .arg(what)
                                             .arg(t.line + lineOffset_)
                                             .arg(t.column));
    }
    void expectWord(const char* w)
    {
        if (!takeWord(w))
            fail(QStringLiteral("expected %1").arg(QLatin1String(w)));
    }
    void expectSymbol(char c)
    {
        if (!takeSymbol(c))
            fail(QStringLiteral("expected \"%1\"").arg(QLatin1Char(c)));
    }
    QString name()
    {
        const Token& t = peek();
        if (t.kind != TokenKind::QuotedName && t.kind != TokenKind::Word)
            fail(QStringLiteral("expected a name"));
        ++pos_;
        return t.text;
    }
    // The minus sign is a token of its own, so -5 is read as "-" and 5 and negated here. A
    // fraction or a number beyond 64 bits makes toLongLong fail.
    qint64 integer()
    {
        bool negative = takeSymbol('-');
        const Token& t = peek();
        bool ok = false;
        const qint64 v = t.text.toLongLong(&ok);
        if (t.kind != TokenKind::Number || !ok)
            fail(QStringLiteral("expected a whole number"));
        ++pos_;
        return negative ? -v : v;
    }
    bool atEnd() const { return peek().kind == TokenKind::End; }

    // Looks ahead with k and moves pos_ once the statement is known to be a table or an index. For
    // CREATE UNIQUE NOCASE INDEX, k stops at 3 and pos_ moves by 4, to the token after INDEX.
    // Other forms, such as CREATE VIEW or CREATE UNIQUE TABLE, come back as PlainSql.
    ScriptStatement statement(const QString& text)
    {
        if (peek().isWord("CREATE")) {
            int k = 1;
            bool unique = false;
            bool nocase = false;
            for (;; ++k) {
                if (peek(k).isWord("UNIQUE"))
                    unique = true;
                else if (peek(k).isWord("NOCASE"))
                    nocase = true;
                else
                    break;
            }
            if (peek(k).isWord("TABLE") && !unique && !nocase) {
                pos_ += k + 1;
                return createTable();
            }
            if (peek(k).isWord("INDEX")) {
                pos_ += k + 1;
                return createIndex(unique, nocase);
            }
        }
        return PlainSql{text};
    }

private:
    bool ifNotExists()
    {
        if (peek().isWord("IF")) {
            ++pos_;
            expectWord("NOT");
            expectWord("EXISTS");
            return true;
        }
        return false;
    }

    // Picks the C++ type of the value by the column's type, because defaultToJson later converts
    // it by that type.
    QVariant literal(const ColumnDef& c)
    {
        if (takeWord("NULL"))
            return {};
        if (takeWord("TRUE"))
            return true;
        if (takeWord("FALSE"))
            return false;
        const bool negative = takeSymbol('-');
        const Token t = take();
        if (t.kind == TokenKind::String) {
            switch (c.type) {
            case FieldType::Date:
                return QDate::fromString(t.text, Qt::ISODate);
            case FieldType::Timestamp:
                return QDateTime::fromString(t.text, Qt::ISODate);
            default:
                return t.text;
            }
        }
        if (t.kind != TokenKind::Number) {
            --pos_;
            fail(QStringLiteral("expected a default value"));
        }
        // Kept as text until the type is known, so that a Money default reaches Currency without
        // passing through a double. DEFAULT 0 gives "0" in a VARCHAR and false in a BOOLEAN.
        const QString num = negative ? QLatin1Char('-') + t.text : t.text;
        switch (c.type) {
        case FieldType::Float:
            return num.toDouble();
        case FieldType::Money:
            return QVariant::fromValue(Currency::fromString(num));
        case FieldType::Boolean:
            return num.toInt() != 0;
        case FieldType::Char:
        case FieldType::VarChar:
        case FieldType::Memo:
            return num;
        default:
            return num.toInt();
        }
    }

    ColumnDef column()
    {
        ColumnDef c;
        c.name = name();
        const Token typeTok = peek();
        QString typeName = name();
        // Mapped here because kTypeNames has one name for each type and also supplies the stored
        // spelling.
        if (typeName.compare(QLatin1String("CHARACTER"), Qt::CaseInsensitive) == 0)
            typeName = QStringLiteral("CHAR");
        const auto type = fieldTypeFromName(typeName);
        if (!type) {
            // name() has moved past the type; stepping back makes fail point at it.
            --pos_;
            fail(QStringLiteral("unknown column type %1").arg(typeTok.text));
        }
        c.type = *type;
        if (takeSymbol('(')) {
            c.size = static_cast<int>(integer());
            expectSymbol(')');
        }
        // c.size is 0 when no parentheses follow, so one test covers a missing size, CHAR(0) and a
        // negative size.
        if ((c.type == FieldType::Char || c.type == FieldType::VarChar) && c.size <= 0)
            fail(QStringLiteral("column %1 needs a size").arg(c.name));
        // Options may come in any order, and a second DEFAULT replaces the first. NOT NULL, NULL
        // and DESCRIPTION are read past, as ColumnDef has no field for them.
        for (;;) {
            if (takeWord("DEFAULT")) {
                c.defaultValue = literal(c);
            } else if (takeWord("NOT")) {
                expectWord("NULL");
            } else if (takeWord("NULL")) {
            } else if (takeWord("DESCRIPTION")) {
                take();
            } else {
                break;
            }
        }
        return c;
    }

    // The compression word is checked and then dropped; neither TableDef nor IndexDef has a place
    // for it.
    void compression()
    {
        if (takeWord("COMPRESS")) {
            if (!(takeWord("NONE") || takeWord("FULL") || takeWord("TRAILBYTE") ||
                  takeWord("DUPBYTE")))
                fail(QStringLiteral("expected NONE, FULL, DUPBYTE or TRAILBYTE"));
        }
    }

    QStringList columnList()
    {
        QStringList cols;
        expectSymbol('(');
        do {
            cols.append(name());
            // The direction is accepted and dropped. The || stops after ASC, so at most one
            // direction word is taken for a column.
            takeWord("ASC") || takeWord("DESC");
        } while (takeSymbol(','));
        expectSymbol(')');
        return cols;
    }

    CreateTable createTable()
    {
        CreateTable ct;
        ct.ifNotExists = ifNotExists();
        ct.table.name = name();
        expectSymbol('(');
        // PRIMARY KEY may stand anywhere in the list, even before the columns it names.
        do {
            if (takeWord("PRIMARY")) {
                expectWord("KEY");
                ct.table.primaryKey = columnList();
                compression();
            } else {
                ct.table.columns.append(column());
            }
        } while (takeSymbol(','));
        expectSymbol(')');
        for (;;) {
            if (takeWord("DESCRIPTION")) {
                const Token t = take();
                if (t.kind != TokenKind::String)
                    fail(QStringLiteral("expected a description"));
                ct.table.description = t.text;
            } else if (takeWord("USER")) {
                if (takeWord("MAJOR")) {
                    expectWord("VERSION");
                    ct.table.userMajor = static_cast<int>(integer());
                } else {
                    expectWord("MINOR");
                    expectWord("VERSION");
                    ct.table.userMinor = static_cast<int>(integer());
                }
            } else if (takeWord("LAST")) {
                expectWord("AUTOINC");
                ct.table.lastAutoInc = integer();
            } else if (takeWord("LOCALE")) {
                expectWord("CODE");
                integer();
            } else if (takeWord("ENCRYPTED")) {
                // Single tables are not encrypted by either engine; the option is accepted so
                // that scripts keep their shape.
                expectWord("WITH");
                take();
            } else {
                break;
            }
        }
        if (!atEnd())
            fail(QStringLiteral("unexpected text"));
        // Done after the whole list is read, because the key clause may come first. RecordID
        // passes undeclared, being the engine's own row number.
        for (const QString& k : ct.table.primaryKey)
            if (k != kRecordIdColumn && !ct.table.column(k))
                fail(QStringLiteral("key column %1 is not a column of %2").arg(k, ct.table.name));
        return ct;
    }

    // Whether the table and columns exist is left to Session::createIndex, since the table may
    // already be in the database or come from an earlier statement.
    CreateIndex createIndex(bool unique, bool nocase)
    {
        CreateIndex ci;
        ci.index.unique = unique;
        ci.index.caseInsensitive = nocase;
        ci.ifNotExists = ifNotExists();
        ci.index.name = name();
        expectWord("ON");
        ci.table = name();
        ci.index.columns = columnList();
        compression();
        if (!atEnd())
            fail(QStringLiteral("unexpected text"));
        return ci;
    }

    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    int lineOffset_;
};

} // namespace

std::vector<ScriptStatement> parseSchemaScript(const QString& script)
{
    std::vector<ScriptStatement> out;
    int start = 0;
    // Splitting on tokens keeps a semicolon inside a quoted string from ending a statement. The
    // End token closes the last piece, so a final ";" is optional.
    for (const Token& t : tokenize(script)) {
        if (t.kind != TokenKind::End && !t.isSymbol(';'))
            continue;
        const QString text = script.mid(start, t.begin - start);
        // Counts the line breaks before the piece. "A;\nB;\nC" gives the pieces "A", "\nB" and
        // "\nC" with offsets 0, 0 and 1: C has one break inside its piece and one before it, which
        // makes the two that precede it in the script.
        const int lineOffset = static_cast<int>(script.left(start).count(QLatin1Char('\n')));
        start = t.end;
        if (text.trimmed().isEmpty())
            continue;
        // The parser gets the untrimmed text, because leading line breaks count towards the line
        // numbers; PlainSql carries the trimmed one.
        Parser p(text, lineOffset);
        out.push_back(p.statement(text.trimmed()));
    }
    return out;
}

} // namespace db
