// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/db/SqlText.h"

#include "platform/db/EngineError.h"

namespace db {

namespace {

// Turns SQL text into tokens in one left-to-right scan and builds the script and parameter
// handling on them. Each token carries its offsets in the source, so splitStatements and
// prepareText never reassemble SQL from tokens: they cut or copy slices of the original text, and
// a ";", ":" or "?" inside a literal, quoted name or comment cannot mislead them. The remaining
// functions stand apart from the lexer: they quote or escape values for SQL, and count or cut text
// without splitting surrogate pairs.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// Digits and "$" can continue a name but not begin one: "a$1" is one word, while "$1" lexes as a
// symbol and a number.
bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

[[noreturn]] void lexError(const char* what, int line, int column)
{
    throw EngineError(
        err::SqlError,
        QStringLiteral("%1 at line %2, column %3").arg(QLatin1String(what)).arg(line).arg(column));
}

} // namespace

std::vector<Token> tokenize(const QString& sql)
{
    std::vector<Token> out;
    int i = 0;
    int line = 1;
    int lineStart = 0;
    const int n = sql.size();
    // Must run over every stretch that can hold a newline, or later tokens report a wrong line and
    // column.
    auto advanceLines = [&](int from, int to) {
        for (int k = from; k < to; ++k)
            if (sql[k] == QLatin1Char('\n')) {
                ++line;
                lineStart = k + 1;
            }
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            advanceLines(i, i + 1);
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // Stops on the newline without consuming it, so the white space branch counts the
            // line.
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int close = sql.indexOf(QLatin1String("*/"), i + 2);
            if (close < 0)
                lexError("unterminated comment", line, i - lineStart + 1);
            advanceLines(i, close + 2);
            i = close + 2;
            continue;
        }
        Token t;
        t.line = line;
        t.column = i - lineStart + 1;
        t.begin = i;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QChar q = c;
            QString value;
            int k = i + 1;
            for (;;) {
                if (k >= n)
                    lexError(q == QLatin1Char('"') ? "unterminated quoted name"
                                                   : "unterminated string",
                             t.line, t.column);
                if (sql[k] == q) {
                    // A doubled quote stands for one quote in the value and does not end it:
                    // 'it''s' gives it's.
                    if (k + 1 < n && sql[k + 1] == q) {
                        value += q;
                        k += 2;
                        continue;
                    }
                    break;
                }
                value += sql[k++];
            }
            // Literals may span lines. The token's own line and column were taken before this, so
            // they still point at the opening quote.
            advanceLines(i, k + 1);
            t.kind = q == QLatin1Char('"') ? TokenKind::QuotedName : TokenKind::String;
            t.text = value;
            i = k + 1;
        } else if (isNameStart(c)) {
            int k = i + 1;
            while (k < n && isNamePart(sql[k]))
                ++k;
            t.kind = TokenKind::Word;
            t.text = sql.mid(i, k - i);
            i = k;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            int k = i;
            while (k < n && (sql[k].isDigit() || sql[k] == QLatin1Char('.')))
                ++k;
            if (k < n && (sql[k] == QLatin1Char('e') || sql[k] == QLatin1Char('E'))) {
                int e = k + 1;
                if (e < n && (sql[e] == QLatin1Char('+') || sql[e] == QLatin1Char('-')))
                    ++e;
                // The exponent is taken only if a digit follows it: "2e+5" is one number, but
                // "2e+" gives the number 2, the word e and the symbol +.
                if (e < n && sql[e].isDigit()) {
                    k = e;
                    while (k < n && sql[k].isDigit())
                        ++k;
                }
            }
            t.kind = TokenKind::Number;
            t.text = sql.mid(i, k - i);
            // A colon directly after another colon starts no parameter, so the cast in "x::int"
            // stays two symbols and a word.
            i = k;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql[i + 1]) &&
                   !(i > 0 && sql[i - 1] == QLatin1Char(':'))) {
            int k = i + 1;
            while (k < n && isNamePart(sql[k]))
                ++k;
            t.kind = TokenKind::Parameter;
            t.text = sql.mid(i + 1, k - i - 1);
            i = k;
        } else if (c == QLatin1Char('?')) {
            t.kind = TokenKind::Parameter;
            ++i;
        } else {
            t.kind = TokenKind::Symbol;
            t.text = c;
            ++i;
        }
        t.end = i;
        out.push_back(std::move(t));
    }
    // The closing token is empty and sits at the end of the text, so even empty input yields one
    // token.
    Token end;
    end.kind = TokenKind::End;
    end.line = line;
    end.column = n - lineStart + 1;
    end.begin = end.end = n;
    out.push_back(end);
    return out;
}

QStringList splitStatements(const QString& script)
{
    QStringList out;
    int start = 0;
    for (const Token& t : tokenize(script)) {
        // The end token closes the last statement, which therefore needs no ";".
        if (t.kind == TokenKind::End || t.isSymbol(';')) {
            const QString s = script.mid(start, t.begin - start).trimmed();
            if (!s.isEmpty())
                out.append(s);
            start = t.end;
        }
    }
    return out;
}

// For example, "a = :Id AND b = ? AND c = :ID" becomes "a = ?1 AND b = ?2 AND c = ?1" in the
// Sqlite style, with slotNames holding "Id" and an empty name.
PreparedText prepareText(const QString& sql, PlaceholderStyle style)
{
    PreparedText out;
    int copied = 0;
    for (const Token& t : tokenize(sql)) {
        if (t.kind != TokenKind::Parameter)
            continue;
        int number = -1;
        // A "?" has no name to match, so each one gets a slot of its own.
        if (!t.text.isEmpty()) {
            for (int k = 0; k < out.slotNames.size(); ++k)
                if (out.slotNames[k].compare(t.text, Qt::CaseInsensitive) == 0) {
                    number = k + 1;
                    break;
                }
        }
        if (number < 0) {
            out.slotNames.append(t.text);
            number = static_cast<int>(out.slotNames.size());
        }
        out.sql += sql.mid(copied, t.begin - copied);
        out.sql += (style == PlaceholderStyle::Postgres ? QLatin1Char('$') : QLatin1Char('?')) +
                   QString::number(number);
        copied = t.end;
    }
    // Copies what follows the last parameter, or the whole text when there is none.
    out.sql += sql.mid(copied);
    return out;
}

QString quoteIdentifier(const QString& name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString quoteString(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString escapeLike(const QString& text)
{
    QString s;
    s.reserve(text.size() + 4);
    for (const QChar c : text) {
        // The escape character is escaped too, or one in the user's text would change the meaning
        // of the character after it: 5%_a becomes 5\%\_a.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            s += QLatin1Char('\\');
        s += c;
    }
    return s;
}

// Requires i to be inside the text. A surrogate without its partner counts as one character, so a
// loop over malformed text still moves forward.
qsizetype nextCharacter(QStringView text, qsizetype i)
{
    const bool pair =
        text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    return i + (pair ? 2 : 1);
}

qsizetype characterCount(QStringView text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); i = nextCharacter(text, i))
        ++n;
    return n;
}

QString leftCharacters(const QString& text, qsizetype characters)
{
    qsizetype i = 0;
    for (qsizetype n = 0; n < characters && i < text.size(); ++n)
        i = nextCharacter(text, i);
    // Text that is already short enough comes back whole; a count of zero or less gives an empty
    // string.
    return i >= text.size() ? text : text.left(i);
}

} // namespace db
