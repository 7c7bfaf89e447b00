// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/Painter.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPaintDevice>

#include "platform/report/Fonts.h"

namespace report {

namespace {

// Draws a prepared page on a QPainter: each item's millimetre box is scaled to device pixels and
// painted by kind, in the order the page lists them, so later items cover earlier ones. Fonts come
// from a cache keyed by style and scale, and current_ remembers which one paintText set last, so a
// run of texts in one font sets it once. paint() works out the font scale first, and the text and
// chart code depend on it. Charts are laid out from the outside in: title, legend, captions and
// scale each take a strip, and the bars or slices get what is left.
QColor seriesColor(const QColor& chosen, std::size_t index)
{
    static const QColor palette[] = {QColor(0x44, 0x72, 0xc4), QColor(0xed, 0x7d, 0x31),
                                     QColor(0xa5, 0xa5, 0xa5), QColor(0xff, 0xc0, 0x00),
                                     QColor(0x5b, 0x9b, 0xd5), QColor(0x70, 0xad, 0x47),
                                     QColor(0x26, 0x44, 0x78), QColor(0x9e, 0x48, 0x0e)};
    // An invalid colour means that none was chosen.
    if (chosen.isValid())
        return chosen;
    // The index wraps round the eight colours, so series 8 gets the colour of series 0 again.
    return palette[index % (sizeof(palette) / sizeof(palette[0]))];
}

Qt::PenStyle penStyle(LineStyle s)
{
    switch (s) {
    case LineStyle::Dash:
        return Qt::DashLine;
    case LineStyle::Dot:
        return Qt::DotLine;
    case LineStyle::Solid:
        break;
    }
    return Qt::SolidLine;
}

QRectF toDevice(const QRectF& mm, double pxPerMm)
{
    return QRectF(mm.x() * pxPerMm, mm.y() * pxPerMm, mm.width() * pxPerMm, mm.height() * pxPerMm);
}

} // namespace

// Searches the cache in order and adds the font when no entry matches. It returns an index because
// push_back may move the entries; a reference got through font() holds only until the next lookup
// that adds one. The scale is compared exactly, so another zoom makes its own entries.
std::size_t PagePainter::fontIndex(const FontStyle& style, double scale)
{
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        const CachedFont& c = fonts_[i];
        if (c.scale == scale && c.style.size == style.size && c.style.bold == style.bold &&
            c.style.italic == style.italic && c.style.underline == style.underline &&
            c.style.family == style.family)
            return i;
    }
    fonts_.push_back({style, scale, makeFont(style, style.size * scale)});
    return fonts_.size() - 1;
}

void PagePainter::paint(QPainter& p, const PreparedPage& page, double pxPerMm)
{
    // Point sizes are relative to the device's own resolution; scale them to the zoom asked for.
    const int dpi = p.device() ? p.device()->logicalDpiY() : 96;
    // A printer at 600 dpi painted with 600 / 25.4 pixels per millimetre gives 1.0, so point sizes
    // stay as they are. A 96 dpi screen zoomed to 7.56 pixels per millimetre gives about 2.0,
    // which doubles them.
    fontScale_ = pxPerMm * 25.4 / double(dpi);
    // Past the end of the cache, so the first text sets its font whatever the painter came with.
    current_ = std::size_t(-1);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PreparedItem& item : page.items) {
        const QRectF r = toDevice(item.rect, pxPerMm);
        switch (item.kind) {
        case ObjectKind::Text:
            paintText(p, item, r, pxPerMm);
            break;
        case ObjectKind::Image:
            paintImage(p, item, r);
            paintFrame(p, item.frame, r, pxPerMm);
            break;
        case ObjectKind::Line: {
            // A pen is never thinner than one device pixel, so hairlines stay visible at a small
            // zoom.
            QPen pen(item.color, std::max(1.0, item.penWidth * pxPerMm), penStyle(item.lineStyle));
            p.setPen(pen);
            // The line is the diagonal of its box: zero height makes it horizontal and zero width
            // vertical.
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case ObjectKind::Rectangle: {
            // Unlike a line, a rectangle with a pen width of 0 has no outline at all, just its
            // fill if it has one.
            p.setPen(item.penWidth > 0 ? QPen(item.color, std::max(1.0, item.penWidth * pxPerMm))
                                       : QPen(Qt::NoPen));
            p.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            const double radius = item.cornerRadius * pxPerMm;
            if (radius > 0)
                p.drawRoundedRect(r, radius, radius);
            else
                p.drawRect(r);
            p.setBrush(Qt::NoBrush);
            break;
        }
        case ObjectKind::Chart:
            if (item.chart)
                paintChart(p, *item.chart, r, pxPerMm);
            // The chart picks its fonts without updating current_, so the next text sets its own
            // again.
            current_ = std::size_t(-1);
            break;
        }
    }
    p.restore();
}

void PagePainter::paintText(QPainter& p, const PreparedItem& item, const QRectF& r, double pxPerMm)
{
    // The fill goes down first and the frame last, so the frame stays visible on top. Both are
    // drawn for an empty text too.
    if (item.fill.isValid())
        p.fillRect(r, item.fill);
    if (!item.text.isEmpty()) {
        int flags = 0;
        switch (item.hAlign) {
        case HAlign::Left:
            flags |= Qt::AlignLeft;
            break;
        case HAlign::Center:
            flags |= Qt::AlignHCenter;
            break;
        case HAlign::Right:
            flags |= Qt::AlignRight;
            break;
        case HAlign::Justify:
            flags |= Qt::AlignJustify;
            break;
        }
        switch (item.vAlign) {
        case VAlign::Top:
            flags |= Qt::AlignTop;
            break;
        case VAlign::Center:
            flags |= Qt::AlignVCenter;
            break;
        case VAlign::Bottom:
            flags |= Qt::AlignBottom;
            break;
        }
        if (item.wordWrap)
            flags |= Qt::TextWordWrap;
        // Padding moves all four edges inwards: 1 mm at 10 pixels per millimetre takes 10 pixels
        // off each side.
        const double pad = item.padding * pxPerMm;
        const std::size_t f = fontIndex(item.font, fontScale_);
        if (f != current_) {
            p.setFont(fonts_[f].font);
            current_ = f;
        }
        p.setPen(item.color);
        p.drawText(r.adjusted(pad, pad, -pad, -pad), flags, item.text);
    }
    paintFrame(p, item.frame, r, pxPerMm);
}

void PagePainter::paintFrame(QPainter& p, const Frame& frame, const QRectF& r, double pxPerMm)
{
    if (!frame.any())
        return;
    // The square cap runs half a pen width past each end, so two sides that meet fill their
    // corner.
    p.setPen(QPen(frame.color, std::max(1.0, frame.width * pxPerMm), Qt::SolidLine, Qt::SquareCap));
    if (frame.left)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (frame.top)
        p.drawLine(r.topLeft(), r.topRight());
    if (frame.right)
        p.drawLine(r.topRight(), r.bottomRight());
    if (frame.bottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

void PagePainter::paintImage(QPainter& p, const PreparedItem& item, const QRectF& r)
{
    // Without a picture or an area nothing is drawn here, but paint() still adds the frame.
    if (item.image.isNull() || r.isEmpty())
        return;
    const QSizeF source = item.image.size();
    switch (item.fit) {
    case ImageFit::Stretch:
        p.drawImage(r, item.image);
        break;
    case ImageFit::KeepAspect: {
        // The largest size of the picture's proportions that fits, centred in the box. A square
        // picture in a 40 x 20 box becomes 20 x 20 and starts 10 from the left.
        const QSizeF fitted = source.scaled(r.size(), Qt::KeepAspectRatio);
        const QRectF target(r.x() + (r.width() - fitted.width()) / 2,
                            r.y() + (r.height() - fitted.height()) / 2, fitted.width(),
                            fitted.height());
        p.drawImage(target, item.image);
        break;
    }
    case ImageFit::Original: {
        // The picture's own physical size, cut to the object's box.
        const double dpm = item.image.dotsPerMeterX() > 0 ? item.image.dotsPerMeterX() : 3780;
        const double scale = (p.device() ? p.device()->logicalDpiX() / 0.0254 : 3780) / dpm;
        p.save();
        // The clip is dropped by the restore below, so it does not cut the items that follow.
        p.setClipRect(r);
        p.drawImage(QRectF(r.topLeft(), source * scale), item.image);
        p.restore();
        break;
    }
    }
}

// Steps of 1, 2 or 5 times a power of ten, about five of them over the range.
static double niceStep(double range)
{
    // The range must be above zero for the logarithm; paintChart widens an empty one first. A
    // range of 100 gives a rough step of 20 and a power of 10, and 2 x 10 is the first candidate
    // that is large enough. The small tolerance keeps a rounding error from pushing an exact fit
    // up to the next step.
    const double rough = range / 5.0;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double m : {1.0, 2.0, 5.0})
        if (rough <= m * power + 1e-12)
            return m * power;
    // Reached when the rough step is over 5 times the power: a range of 37 gives 7.4, which
    // becomes 10.
    return 10.0 * power;
}

// The chart's own mask applies to the figures at bars and on slices; the scale's ticks use a fixed
// mask.
static QString chartFigure(const ChartData& chart, double v)
{
    return text::formatNumber(
        v, chart.valueMask.isEmpty() ? QStringLiteral("#,##0.##") : chart.valueMask, chart.format);
}

// Title and legend are drawn first and shrink the area. A pie then fills the rest and returns,
// while bar charts go on to captions, scale and bars. NaN stands for a missing value throughout.
// The painter is saved at the start, so every return has to restore it, which also lifts the clip
// to the box.
void PagePainter::paintChart(QPainter& p, const ChartData& chart, const QRectF& box, double pxPerMm)
{
    p.save();
    p.setClipRect(box);
    QRectF area = box.adjusted(2 * pxPerMm, 2 * pxPerMm, -2 * pxPerMm, -2 * pxPerMm);
    FontStyle small;
    small.size = 7;
    FontStyle heading;
    heading.size = 10;
    heading.bold = true;
    FontStyle caption = small;
    caption.bold = true;
    p.setPen(Qt::black);
    if (!chart.title.isEmpty()) {
        p.setFont(font(heading, fontScale_));
        // Measured after setFont, so it is the height of the heading font.
        const double h = p.fontMetrics().height() * 1.3;
        p.drawText(QRectF(area.x(), area.y(), area.width(), h), Qt::AlignCenter, chart.title);
        area.setTop(area.top() + h);
    }
    p.setFont(font(small, fontScale_));
    // Measures the small font. It stays in use to the end, also while a bold font is set on the
    // painter.
    const QFontMetricsF fm(p.font());
    const double lineH = fm.height();
    const bool pie = chart.kind == ChartKind::Pie;

    // Legend under the plot, in as many rows as it needs: series of a bar chart, slices of a pie
    // with their share.
    QStringList legendNames;
    std::vector<QColor> legendColors;
    if (pie && !chart.series.empty()) {
        const auto& values = chart.series.front().values;
        // Negative and missing values count as 0 here and in the slices below, so the shares match
        // the drawing. Values of 30, 10 and -5 total 40 and give 75.0%, 25.0% and 0.0%.
        double total = 0;
        for (double v : values)
            total += std::isnan(v) || v < 0 ? 0 : v;
        for (qsizetype i = 0; i < chart.labels.size(); ++i) {
            // The labels drive the legend; one without a value is still listed, with a share of 0.
            const double v = std::size_t(i) < values.size() ? values[std::size_t(i)] : 0;
            const double share = total > 0 && !std::isnan(v) && v > 0 ? v / total * 100 : 0;
            legendNames << QStringLiteral("%1 (%2%)")
                               .arg(chart.labels[i],
                                    text::formatNumber(share, QStringLiteral("0.0"), chart.format));
            // The slices take their colour from the same index and ignore the series colour too;
            // both places must agree or the legend misleads.
            legendColors.push_back(seriesColor(QColor(), std::size_t(i)));
        }
    } else if (!pie) {
        for (std::size_t i = 0; i < chart.series.size(); ++i) {
            legendNames << chart.series[i].title;
            legendColors.push_back(seriesColor(chart.series[i].color, i));
        }
    }
    if (chart.legend && !legendNames.isEmpty()) {
        const double h = lineH * 1.4;
        // Names are first sorted into rows, because the number of rows decides where the legend
        // starts.
        std::vector<std::vector<int>> rows(1);
        double x = 0;
        for (qsizetype i = 0; i < legendNames.size(); ++i) {
            // A colour square, the name and a gap. The centring and drawing below use the same
            // widths and must change together with it.
            const double w = lineH + fm.horizontalAdvance(legendNames[i]) + lineH;
            // Testing x > 0 lets a name wider than the area take a row of its own without leaving
            // an empty row before it. With an area of 100 and entries of 40 each, the third would
            // end at 120 and starts row two.
            if (x > 0 && x + w > area.width()) {
                rows.emplace_back();
                x = 0;
            }
            rows.back().push_back(int(i));
            x += w;
        }
        double y = area.bottom() - h * double(rows.size());
        // The plot now ends where the legend begins.
        area.setBottom(y);
        for (const auto& row : rows) {
            double width = 0;
            for (int i : row)
                width += lineH + fm.horizontalAdvance(legendNames[i]) + lineH;
            // Centres the row; one that is too wide starts at the left edge instead.
            x = area.x() + std::max(0.0, (area.width() - width) / 2);
            for (int i : row) {
                p.fillRect(QRectF(x, y + h * 0.25, lineH * 0.8, lineH * 0.8),
                           legendColors[std::size_t(i)]);
                x += lineH;
                const double w = fm.horizontalAdvance(legendNames[i]) + lineH;
                p.drawText(QRectF(x, y, w, h), Qt::AlignLeft | Qt::AlignVCenter, legendNames[i]);
                x += w;
            }
            y += h;
        }
    }
    // Title and legend stay even when there is nothing to plot. The code below relies on at least
    // one series and one label, as it takes the first series and divides by their counts.
    if (chart.series.empty() || chart.labels.isEmpty() || area.height() <= 0) {
        p.restore();
        return;
    }

    if (pie) {
        const ChartData::Series& s = chart.series.front();
        double total = 0;
        for (double v : s.values)
            total += std::isnan(v) || v < 0 ? 0 : v;
        const double d = std::min(area.width(), area.height());
        const QRectF circle(area.center().x() - d / 2, area.center().y() - d / 2, d, d);
        if (total > 0) {
            // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock.
            // Starting at 90 x 16 = 1440 puts the first slice at twelve o'clock, and negative
            // spans go clockwise: 25 of 100 spans -1440 and ends at three o'clock.
            double angle = 90.0 * 16;
            std::vector<std::pair<double, double>> mids; // mid angle (degrees) and value
            for (std::size_t i = 0; i < s.values.size(); ++i) {
                const double v = std::isnan(s.values[i]) || s.values[i] < 0 ? 0 : s.values[i];
                const double span = -v / total * 360.0 * 16;
                // An empty slice has no area, and the only slice no neighbour to be parted
                // from: either would leave just a white radius.
                if (v <= 0)
                    continue;
                p.setBrush(seriesColor(QColor(), i));
                if (v >= total) {
                    p.setPen(Qt::NoPen);
                    p.drawEllipse(circle);
                } else {
                    p.setPen(QPen(Qt::white, std::max(1.0, 0.2 * pxPerMm)));
                    // The angle is rounded only for drawing and kept exact in the sum, so rounding
                    // errors do not add up round the circle.
                    p.drawPie(circle, int(std::lround(angle)), int(std::lround(span)));
                }
                // Slices narrower than 12 degrees get no figure. The middle of a first quarter
                // slice is (1440 - 720) / 16 = 45 degrees.
                if (v > 0 && -span / 16 >= 12)
                    mids.emplace_back((angle + span / 2) / 16, v);
                angle += span;
            }
            // Figures wait until all slices are drawn, so that no later slice covers one.
            if (chart.showValues) {
                FontStyle onSlice = caption;
                p.setFont(font(onSlice, fontScale_));
                p.setPen(Qt::white);
                for (const auto& [mid, v] : mids) {
                    const double rad = mid * M_PI / 180;
                    // The figure sits at 0.32 of the diameter, about two thirds of the way to the
                    // rim. The sine is subtracted because device y grows downwards.
                    const QPointF c(circle.center().x() + std::cos(rad) * d * 0.32,
                                    circle.center().y() - std::sin(rad) * d * 0.32);
                    const QString t = chartFigure(chart, v);
                    // The figure is bold but measured in the plain small font, so its width gets
                    // some extra room.
                    const double w = fm.horizontalAdvance(t) * 1.3 + lineH;
                    p.drawText(QRectF(c.x() - w / 2, c.y() - lineH, w, 2 * lineH), Qt::AlignCenter,
                               t);
                }
            }
        }
        p.restore();
        return;
    }

    // Both bounds start at 0, so the scale includes zero and bars can grow from it.
    double lo = 0, hi = 0;
    for (const auto& s : chart.series)
        for (double v : s.values)
            if (!std::isnan(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
    // All values are zero or missing; a range of 1 keeps the step and the scale from dividing by
    // zero.
    if (hi == lo)
        hi = lo + 1;
    // The scale runs over whole steps, so that its first and last figures sit on the plot's edges.
    const double step = niceStep(hi - lo);
    // Values from -3 to 47 give a step of 10 and a scale from -10 to 50. The tiny offsets keep a
    // bound already on a step from moving out by a whole one.
    lo = std::floor(lo / step + 1e-9) * step;
    hi = std::ceil(hi / step - 1e-9) * step;
    if (chart.showValues && !chart.valueAxis)
        hi += step * 0.1; // room for the figure over the tallest bar
    QStringList ticks;
    // The slack keeps the last tick when the repeated addition lands slightly above hi. A value
    // that is zero but for rounding is printed as plain 0.
    for (double v = lo; v <= hi + step * 1e-6; v += step)
        ticks << text::formatNumber(std::abs(v) < step * 1e-9 ? 0.0 : v, QStringLiteral("#,##0.##"),
                                    chart.format);
    double tickWidth = 0;
    for (const QString& t : ticks)
        tickWidth = std::max(tickWidth, fm.horizontalAdvance(t));

    // Pies have returned by now, and a kind other than VerticalBar is laid out with horizontal
    // bars.
    const bool vertical = chart.kind == ChartKind::VerticalBar;
    const std::size_t nLabels = std::size_t(chart.labels.size());
    const std::size_t nSeries = chart.series.size();
    QRectF plot = area;
    p.setFont(font(caption, fontScale_));
    const double captionH = QFontMetricsF(p.font()).height() * 1.2;
    // Vertical bars: value captions rotated on the left, category names and their caption under
    // the plot. Horizontal bars: category names (and their caption, rotated) on the left, the
    // value figures and their caption under the plot.
    const QString leftCaption = vertical ? chart.valuesTitle : chart.labelsTitle;
    const QString bottomCaption = vertical ? chart.labelsTitle : chart.valuesTitle;
    if (!leftCaption.isEmpty()) {
        p.save();
        p.translate(plot.left(), plot.center().y());
        p.rotate(-90);
        // After the turn, x runs up the page and y to the right, so the rectangle's width is the
        // plot's height and the caption reads upwards.
        p.drawText(QRectF(-plot.height() / 2, 0, plot.height(), captionH), Qt::AlignCenter,
                   leftCaption);
        p.restore();
        plot.setLeft(plot.left() + captionH);
    }
    if (!bottomCaption.isEmpty()) {
        p.drawText(QRectF(plot.left(), plot.bottom() - captionH, plot.width(), captionH),
                   Qt::AlignCenter, bottomCaption);
        plot.setBottom(plot.bottom() - captionH);
    }
    p.setFont(font(small, fontScale_));
    double labelWidth = 0;
    for (const QString& l : chart.labels)
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(l));
    // Kept before the plot shrinks further: names and ticks are placed between this area's left
    // edge and the plot's.
    const QRectF labelArea = plot;
    // The widest figure printed beside a bar, on the negative and on the positive side.
    std::pair<double, double> valueRoom{0, 0};
    if (chart.showValues && !vertical)
        for (const auto& s : chart.series)
            for (double v : s.values)
                if (!std::isnan(v) && v != 0) {
                    const double w = fm.horizontalAdvance(chartFigure(chart, v)) + lineH * 0.6;
                    // Collects the width on the side the figure will stand; zero bars print none
                    // and need no room.
                    double& side = v < 0 ? valueRoom.first : valueRoom.second;
                    side = std::max(side, w);
                }
    if (vertical) {
        plot.setBottom(plot.bottom() - lineH * 1.3);
        if (chart.valueAxis)
            plot.setLeft(plot.left() + tickWidth + lineH * 0.6);
    } else {
        // Names take at most a third of the width, and longer ones are shortened when drawn.
        plot.setLeft(plot.left() + std::min(area.width() / 3, labelWidth + lineH * 0.6));
        if (chart.valueAxis)
            plot.setBottom(plot.bottom() - lineH * 1.3);
        // The longest bars end at the plot's edges, so their figures need the room beyond
        // them; the last figure of the scale needs half its width.
        plot.setRight(plot.right() - std::max(tickWidth / 2, valueRoom.second));
        plot.setLeft(plot.left() + valueRoom.first);
    }
    if (vertical && chart.showValues) {
        plot.setTop(plot.top() + lineH * 1.2);
        if (lo < 0) // under the deepest bar, above the category names
            plot.setBottom(plot.bottom() - lineH);
    }
    // The strips used up the whole box, so the chart ends without scale or bars.
    if (plot.width() <= 0 || plot.height() <= 0) {
        p.restore();
        return;
    }
    // Maps a value to a device coordinate, upwards or to the right. With a scale from -10 to 50 on
    // a plot 300 high whose bottom is at 400, 20 lands at 400 - 30 / 60 x 300 = 250. It reads plot
    // by reference, so plot must not change from here on.
    auto scale = [&](double v) {
        return vertical ? plot.bottom() - (v - lo) / (hi - lo) * plot.height()
                        : plot.left() + (v - lo) / (hi - lo) * plot.width();
    };
    const double thin = std::max(1.0, 0.15 * pxPerMm);
    // Grid and scale.
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        // Tick i belongs to lo + i x step, in the order the texts were made. Grid lines come
        // before the bars, so the bars cover them.
        const double pos = scale(lo + double(i) * step);
        if (chart.gridLines) {
            p.setPen(QPen(QColor(0xd0, 0xd0, 0xd0), thin));
            if (vertical)
                p.drawLine(QPointF(plot.left(), pos), QPointF(plot.right(), pos));
            else
                p.drawLine(QPointF(pos, plot.top()), QPointF(pos, plot.bottom()));
        }
        if (chart.valueAxis) {
            p.setPen(Qt::black);
            if (vertical)
                p.drawText(QRectF(labelArea.left(), pos - lineH / 2,
                                  plot.left() - labelArea.left() - lineH * 0.3, lineH),
                           Qt::AlignRight | Qt::AlignVCenter, ticks[i]);
            else
                p.drawText(
                    QRectF(pos - tickWidth, plot.bottom() + lineH * 0.15, 2 * tickWidth, lineH),
                    Qt::AlignCenter, ticks[i]);
        }
    }
    // Each label gets an equal slot, with 80% for its bars and 10% free on either side. A plot 300
    // wide with 3 labels and 2 series has slots of 100 and bars of 40, and the second bar of the
    // first label starts at 50.
    const double slot = (vertical ? plot.width() : plot.height()) / double(nLabels);
    const double barSize = slot * 0.8 / double(nSeries);
    const double zero = scale(std::clamp(0.0, lo, hi));
    for (std::size_t l = 0; l < nLabels; ++l) {
        for (std::size_t s = 0; s < nSeries; ++s) {
            // Read by label index without a check, so each series needs an entry for every label.
            // NaN leaves the bar's place empty and does not shift the others.
            const double v = chart.series[s].values[l];
            if (std::isnan(v))
                continue;
            const double start =
                (vertical ? plot.left() : plot.top()) + l * slot + slot * 0.1 + double(s) * barSize;
            const double end = scale(v);
            // The value may lie on either side of zero, so the corners are sorted to keep width
            // and height positive.
            const QRectF bar = vertical ? QRectF(QPointF(start, std::min(zero, end)),
                                                 QPointF(start + barSize, std::max(zero, end)))
                                        : QRectF(QPointF(std::min(zero, end), start),
                                                 QPointF(std::max(zero, end), start + barSize));
            p.fillRect(bar, seriesColor(chart.series[s].color, s));
            if (chart.showValues && v != 0) {
                const QString t = chartFigure(chart, v);
                p.setPen(Qt::black);
                // A figure over a vertical bar may be up to 15% wider than the bar's share of the
                // slot: 57.5 for a slot of 100 and two series. Beside a horizontal bar only the
                // line height counts. The bar itself is already drawn when the figure is skipped.
                const double w = fm.horizontalAdvance(t) + lineH * 0.4;
                // A figure that would run into its neighbours is left to the table.
                if (vertical ? w > slot / double(nSeries) * 1.15 : lineH > barSize * 1.6)
                    continue;
                if (vertical) {
                    // Above a positive bar and under a negative one, so the figure stays off the
                    // bar.
                    const double y = v >= 0 ? bar.top() - lineH : bar.bottom();
                    p.drawText(QRectF(bar.center().x() - w / 2, y, w, lineH), Qt::AlignCenter, t);
                } else {
                    const QRectF r =
                        v >= 0 ? QRectF(bar.right() + lineH * 0.2, bar.top(), w, bar.height())
                               : QRectF(bar.left() - w - lineH * 0.2, bar.top(), w, bar.height());
                    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, t);
                }
            }
        }
        p.setPen(Qt::black);
        // Drawn once per label, after its bars, and cut with an ellipsis when it does not fit.
        const QString label = chart.labels[qsizetype(l)];
        if (vertical)
            p.drawText(QRectF(plot.left() + l * slot, plot.bottom(), slot, lineH * 1.3),
                       Qt::AlignCenter, fm.elidedText(label, Qt::ElideRight, slot));
        else
            p.drawText(QRectF(labelArea.left(), plot.top() + l * slot,
                              plot.left() - labelArea.left() - lineH * 0.3, slot),
                       Qt::AlignRight | Qt::AlignVCenter,
                       fm.elidedText(label, Qt::ElideRight, plot.left() - labelArea.left()));
    }
    // The zero line comes last so that no bar hides it. With negative values it lies inside the
    // plot, apart from the edges.
    p.setPen(QPen(Qt::black, std::max(1.0, 0.2 * pxPerMm)));
    if (vertical) {
        p.drawLine(QPointF(plot.left(), zero), QPointF(plot.right(), zero));
        if (chart.valueAxis)
            p.drawLine(QPointF(plot.left(), plot.top()), QPointF(plot.left(), plot.bottom()));
    } else {
        p.drawLine(QPointF(zero, plot.top()), QPointF(zero, plot.bottom()));
        if (chart.valueAxis)
            p.drawLine(QPointF(plot.left(), plot.bottom()), QPointF(plot.right(), plot.bottom()));
    }
    p.restore();
}

} // namespace report
