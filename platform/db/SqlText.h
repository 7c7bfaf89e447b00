// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Lexing of the program's SQL text: splitting scripts into statements and turning the
// parameters (":Name" and "?") into the placeholders of each engine.
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

namespace db {

enum class TokenKind { Word, QuotedName, String, Number, Parameter, Symbol, End };

struct Token {
    TokenKind kind = TokenKind::End;
    QString text; // unquoted value for QuotedName and String; name without ':' for Parameter
    int line = 1;
    int column = 1;
    int begin = 0; // offsets into the source
    int end = 0;

    bool isWord(const char* w) const
    {
        return kind == TokenKind::Word && text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(char c) const { return kind == TokenKind::Symbol && text == QLatin1Char(c); }
};

// Tokens of `sql`, comments and white space dropped. Throws db::EngineError (SqlError) on an
// unterminated literal or quoted name, naming line and column.
std::vector<Token> tokenize(const QString& sql);

// The statements of a script separated by ";" outside literals, names and comments; empty ones
// are dropped.
QStringList splitStatements(const QString& script);

enum class PlaceholderStyle { Sqlite, Postgres };

struct PreparedText {
    QString sql;           // with engine placeholders (?N or $N)
    QStringList slotNames; // per placeholder number (1-based index - 1); empty for "?"
};

// Rewrites ":Name" and "?" into numbered placeholders; the same name shares one number.
PreparedText prepareText(const QString& sql, PlaceholderStyle style);

// "name" with embedded quotes doubled: the one quoting rule of every hand-written statement.
QString quoteIdentifier(const QString& name);
// 'text' with embedded quotes doubled.
QString quoteString(const QString& text);
// A user's text for LIKE with %, _ and the escape character '\' made literal.
QString escapeLike(const QString& text);
// The position after the character at `i` (two UTF-16 units for a surrogate pair).
qsizetype nextCharacter(QStringView text, qsizetype i);
// Characters as a column size counts them (an emoji is one, not two UTF-16 units).
qsizetype characterCount(QStringView text);
// The first `characters` characters of `text`, never half of a surrogate pair.
QString leftCharacters(const QString& text, qsizetype characters);

} // namespace db
