// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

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
// How many characters of text fill whole lines within the given height, for a memo that goes on
// over the next page.
qsizetype fittingLength(const QString& text, const FontStyle& style, double widthMm, bool wordWrap,
                        double heightMm);

} // namespace report
