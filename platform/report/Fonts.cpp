// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/Fonts.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

namespace report {

namespace {

// Text is measured at the resolution the PDF writer draws with.
constexpr int kMeasureDpi = 1200;
// Layout and metrics work in dots of the measuring device, while callers pass and receive
// millimetres. Widths and heights are multiplied by this factor on the way in and results divided
// by it on the way out, so 10 mm is about 472 dots.
constexpr double kDotsPerMm = kMeasureDpi / 25.4;

// The image is built on the first call and shared by every measurement afterwards. Nothing is
// drawn on it: one pixel is enough because only its resolution matters. Without it the metrics
// would follow the screen's resolution.
const QImage& measureDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(int(std::lround(kMeasureDpi / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(kMeasureDpi / 0.0254)));
        return image;
    }();
    return device;
}

} // namespace

// Matching ignores case and surrounding spaces, so " helvetica " gives Liberation Sans, as does an
// empty name. A family not listed here is returned trimmed but otherwise unchanged.
QString resolvedFamily(const QString& family)
{
    const QString f = family.trimmed();
    auto is = [&](const char* name) {
        return f.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("Arial") || is("Helvetica") || is("Sans") || is("Sans Serif") || f.isEmpty())
        return QStringLiteral("Liberation Sans");
    if (is("Times New Roman") || is("Times") || is("Serif"))
        return QStringLiteral("Liberation Serif");
    if (is("Courier New") || is("Courier") || is("Monospace"))
        return QStringLiteral("Liberation Mono");
    return f;
}

// The size comes from pointSize alone and style.size is not read, so a caller that wants the
// style's own size must pass it.
QFont makeFont(const FontStyle& style, double pointSize)
{
    QFont font(resolvedFamily(style.family));
    font.setPointSizeF(pointSize);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

double textHeight(const QString& text, const FontStyle& style, double widthMm, bool wordWrap)
{
    const QFont font = makeFont(style, style.size);
    const QFontMetricsF metrics(font, &measureDevice());
    const double lineHeight = metrics.height();
    if (text.isEmpty())
        return lineHeight / kDotsPerMm;
    QString shown = text;
    // QTextLayout breaks at a line separator, not at a newline character. With wrapping off this
    // is the only thing that starts a new line.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, font, &measureDevice());
    QTextOption option;
    option.setWrapMode(wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides how much text the line takes, so it has to be set before the next
        // createLine call.
        line.setLineWidth(widthMm * kDotsPerMm);
        ++lines;
    }
    layout.endLayout();
    // The same spacing QPainter::drawText uses between wrapped lines.
    const double leading = std::max(0.0, metrics.leading());
    lines = std::max(1, lines);
    // Leading falls only between lines: three lines take three line heights and two leadings.
    return (lines * lineHeight + (lines - 1) * leading) / kDotsPerMm;
}

double widestWordWidth(const QString& text, const FontStyle& style, bool wordWrap)
{
    const QFontMetricsF metrics(makeFont(style, style.size), &measureDevice());
    double widest = 0;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        const auto breaks = [&](QChar c) {
            // With wrapping, "Net total\nEUR" is measured as "Net", "total" and "EUR"; without it,
            // as "Net total" and "EUR".
            return wordWrap ? c.isSpace() : c == QLatin1Char('\n');
        };
        while (start < n && breaks(text.at(start)))
            ++start;
        qsizetype end = start;
        while (end < n && !breaks(text.at(end)))
            ++end;
        // Trailing separators leave an empty run, which is not measured. Text with no words at all
        // therefore gives a width of 0.
        if (end > start)
            widest = std::max(widest, metrics.horizontalAdvance(text.mid(start, end - start)));
        start = end;
    }
    return widest / kDotsPerMm;
}

double fittingPointSize(const QString& text, const FontStyle& style, double widthMm, bool wordWrap)
{
    const double widest = widestWordWidth(text, style, wordWrap);
    // A little room for the rounding of the devices that draw it.
    const double room = std::max(0.0, widthMm) * 0.98;
    // The test for zero covers empty text and keeps the division below from dividing by zero.
    if (widest <= room || widest <= 0)
        return style.size;
    // Widths of an unhinted font scale with its size; one more step catches what does not.
    double size = std::max(1.0, style.size * room / widest);
    FontStyle smaller = style;
    // Each pass measures again at the new size and shrinks in proportion if the text is still too
    // wide. Three passes bound the work.
    for (int i = 0; i < 3; ++i) {
        smaller.size = size;
        const double w = widestWordWidth(text, smaller, wordWrap);
        if (w <= room)
            break;
        size = std::max(1.0, size * room / w);
    }
    return size;
}

// Lays out lines until one passes the height limit and returns the offset where that line starts,
// which is where the next page can go on. The result is 0 when not even the first line fits.
qsizetype fittingLength(const QString& text, const FontStyle& style, double widthMm, bool wordWrap,
                        double heightMm)
{
    const QFont font = makeFont(style, style.size);
    const QFontMetricsF metrics(font, &measureDevice());
    const double leading = std::max(0.0, metrics.leading());
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, font, &measureDevice());
    QTextOption option;
    option.setWrapMode(wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const double limit = heightMm * kDotsPerMm;
    double used = 0;
    qsizetype fits = 0;
    for (int n = 0;; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            fits = text.size();
            break;
        }
        line.setLineWidth(widthMm * kDotsPerMm);
        used += (n > 0 ? leading : 0.0) + metrics.height();
        // The small tolerance keeps a line that fits exactly from being dropped through
        // floating-point rounding.
        if (used > limit + 1e-6) {
            // The newline replacement swapped one character for one, so an offset in the laid-out
            // copy is also valid in text.
            fits = line.textStart();
            break;
        }
    }
    layout.endLayout();
    return fits;
}

double TextLines::height(std::size_t n) const
{
    // Raising zero to one also keeps the unsigned n - 1 below from wrapping around.
    n = std::max<std::size_t>(1, n);
    return double(n) * lineHeight + double(n - 1) * leading;
}

std::size_t TextLines::fitting(double heightMm) const
{
    // Returning here also keeps a negative height from reaching the conversion to an unsigned
    // count.
    if (heightMm + 1e-6 < lineHeight)
        return 0;
    // Solves n * lineHeight + (n - 1) * leading <= heightMm for n. With lines of 4 mm, leading of
    // 1 mm and a height of 14 mm, (14 + 1) / 5 gives 3 lines.
    return std::size_t(std::floor((heightMm + leading + 1e-6) / (lineHeight + leading)));
}

// Starts are offsets into the whole text. When nothing wraps, "ab\n\ncd" gives 0, 3 and 4.
TextLines layoutLines(const QString& text, const FontStyle& style, double widthMm, bool wordWrap)
{
    const QFont font = makeFont(style, style.size);
    const QFontMetricsF metrics(font, &measureDevice());
    TextLines out;
    out.lineHeight = metrics.height() / kDotsPerMm;
    out.leading = std::max(0.0, metrics.leading()) / kDotsPerMm;
    QTextOption option;
    option.setWrapMode(wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    qsizetype start = 0;
    for (;;) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        // An empty paragraph still takes a line, so blank lines, a trailing newline and an empty
        // text each add one start.
        if (end == start) {
            out.starts.push_back(start);
        } else {
            QTextLayout layout(text.mid(start, end - start), font, &measureDevice());
            layout.setTextOption(option);
            layout.beginLayout();
            for (;;) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                line.setLineWidth(widthMm * kDotsPerMm);
                // The layout saw only this paragraph, so its offsets are shifted by where the
                // paragraph begins.
                out.starts.push_back(start + line.textStart());
            }
            layout.endLayout();
        }
        if (end >= text.size())
            break;
        start = end + 1;
    }
    return out;
}

} // namespace report
