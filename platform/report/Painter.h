// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <vector>

#include <QFont>
#include <QPainter>

#include "platform/report/Prepared.h"

namespace report {

// Draws prepared pages on any QPainter: the one paint path of preview, printer and PDF.
class PagePainter {
public:
    PagePainter() = default;

    // Paints the page with its top-left corner at the painter's origin; pxPerMm is the number of
    // device pixels in a millimetre (the zoom of a preview, the resolution of a printer).
    void paint(QPainter& painter, const PreparedPage& page, double pxPerMm);

private:
    std::size_t fontIndex(const FontStyle& style, double scale);
    const QFont& font(const FontStyle& style, double scale)
    {
        return fonts_[fontIndex(style, scale)].font;
    }
    void paintText(QPainter& p, const PreparedItem& item, const QRectF& r, double pxPerMm);
    void paintImage(QPainter& p, const PreparedItem& item, const QRectF& r);
    void paintChart(QPainter& p, const ChartData& chart, const QRectF& r, double pxPerMm);
    void paintFrame(QPainter& p, const Frame& frame, const QRectF& r, double pxPerMm);

    struct CachedFont {
        FontStyle style;
        double scale;
        QFont font;
    };
    std::vector<CachedFont> fonts_; // a report uses a handful of fonts
    std::size_t current_ = 0; // the painter's font as an index into fonts_; none when past the end
    double fontScale_ = 1.0;
};

} // namespace report
