// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Texts in the report files and the XHTML export. XML 1.0 cannot hold most control characters
// (a vertical tab from a pasted line break, a bell, a form feed), not even as character
// references, and a reader turns a carriage return into a line feed. The report files write
// such characters as escapes and read them back unchanged; the XHTML export drops them.
#pragma once

#include <QString>

namespace report::xmltext {

// Characters XML 1.0 allows, a surrogate pair counted as the one character it stands for.
inline bool allowed(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Calls `f(codePoint, begin, length)` for each character; a lone surrogate is its own value.
template <class F> void forEachCharacter(const QString& text, F f)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            f(QChar::surrogateToUcs4(c, text[i + 1]), i, 2);
            ++i;
        } else {
            f(char32_t(c.unicode()), i, 1);
        }
    }
}

// Whether a report file must write the text escaped: it holds a character XML cannot keep as
// it is.
inline bool needsEscape(const QString& text)
{
    bool needed = false;
    forEachCharacter(text, [&](char32_t c, qsizetype, qsizetype) {
        needed = needed || c == 0xD || !allowed(c);
    });
    return needed;
}

// "\" becomes "\\" and every character XML cannot keep (and the carriage return) "\u{hex}".
inline QString escape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    forEachCharacter(text, [&](char32_t c, qsizetype begin, qsizetype length) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == 0xD || !allowed(c))
            out += QStringLiteral("\\u{%1}").arg(uint(c), 0, 16);
        else
            out += text.mid(begin, length);
    });
    return out;
}

inline QString unescape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 >= text.size()) {
            out += text[i];
        } else if (text[i + 1] == u'\\') {
            out += u'\\';
            ++i;
        } else if (text[i + 1] == u'u' && i + 2 < text.size() && text[i + 2] == u'{') {
            const qsizetype end = text.indexOf(u'}', i + 3);
            bool ok = false;
            const uint code = end < 0 ? 0 : text.mid(i + 3, end - i - 3).toUInt(&ok, 16);
            if (!ok || code > 0x10FFFF) {
                out += text[i];
                continue;
            }
            if (code > 0xFFFF)
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            else
                out += QChar(char16_t(code));
            i = end;
        } else {
            out += text[i];
        }
    }
    return out;
}

// For the XHTML export: a vertical tab or form feed (a pasted line or page break) becomes a
// line break, any other character XML cannot hold is left out.
inline QString forHtml(const QString& text)
{
    if (!needsEscape(text))
        return text;
    QString out;
    out.reserve(text.size());
    forEachCharacter(text, [&](char32_t c, qsizetype begin, qsizetype length) {
        if (c == 0xB || c == 0xC)
            out += u'\n';
        else if (allowed(c))
            out += text.mid(begin, length);
    });
    return out;
}

} // namespace report::xmltext
