// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <vector>

#include <QFont>
#include <QString>

#include "platform/report/Layout.h"

namespace report {

// Layouts name the usual office fonts; they print with their metric twins from
// fonts-liberation2 so that a page breaks the same way on every machine.
QString resolvedFamily(const QString& family);
// A font of the style at the given point size, without hinting so widths scale with the device.
QFont makeFont(const FontStyle& style, double pointSize);
// Height in millimetres that text needs in a box of the given width, one line when not wrapped.
double textHeight(const QString& text, const FontStyle& style, double widthMm, bool wordWrap);
// Width in millimetres of the widest word of text as it prints; with wordWrap off, of its widest
// line, which never breaks.
double widestWordWidth(const QString& text, const FontStyle& style, bool wordWrap);
// The point size at which no word (no line, with wordWrap off) of text is wider than widthMm:
// the style's own size when everything fits, else smaller, so that a number or a caption prints
// whole rather than cut at the edge of its box or split over two lines.
double fittingPointSize(const QString& text, const FontStyle& style, double widthMm, bool wordWrap);
// How many characters of text fill whole lines within the given height, for a memo that goes on
// over the next page.
qsizetype fittingLength(const QString& text, const FontStyle& style, double widthMm, bool wordWrap,
                        double heightMm);

// The lines of a text as it prints in a box of the given width: where each begins, and the
// height of a run of them. Laid out once, paragraph by paragraph, so that a memo of any length
// splits over pages in time linear in its length.
struct TextLines {
    std::vector<qsizetype> starts;
    double lineHeight = 0; // millimetres
    double leading = 0;    // between two lines, millimetres

    std::size_t count() const { return starts.size(); }
    // Height of n lines (one line's height for none, as an empty text prints).
    double height(std::size_t n) const;
    // How many whole lines fit in the height.
    std::size_t fitting(double heightMm) const;
};
TextLines layoutLines(const QString& text, const FontStyle& style, double widthMm, bool wordWrap);

} // namespace report
