// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/text/Delimited.h"

#include <array>

namespace text {

namespace {

// The characters of bytes 0x80 to 0x9F; 0 where the set has none.
constexpr std::array<char16_t, 32> kHigh{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

void DelimitedWriter::separate()
{
    if (recordStarted_)
        text_ += dialect_.separator;
    recordStarted_ = true;
}

void DelimitedWriter::addText(const QString& value)
{
    separate();
    const QString q(dialect_.qualifier);
    QString v = value;
    v.replace(q, q + q);
    text_ += q + v + q;
}

void DelimitedWriter::addBare(const QString& value)
{
    separate();
    text_ += value;
}

void DelimitedWriter::endRecord()
{
    text_ += dialect_.recordEnd;
    recordStarted_ = false;
}

QByteArray toWindows1252(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += static_cast<char>(u);
            continue;
        }
        char byte = '?';
        for (std::size_t i = 0; i < kHigh.size(); ++i)
            if (kHigh[i] != 0 && kHigh[i] == u) {
                byte = static_cast<char>(0x80 + i);
                break;
            }
        out += byte;
    }
    return out;
}

QString fromWindows1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u >= 0x80 && u < 0xA0)
            out += kHigh[u - 0x80] ? QChar(kHigh[u - 0x80]) : QChar(u);
        else
            out += QChar(u);
    }
    return out;
}

} // namespace text
