// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/Painter.h"

#include <algorithm>
#include <cmath>

#include <QPaintDevice>

#include "platform/report/Fonts.h"

namespace report {

namespace {

QColor seriesColor(const QColor& chosen, std::size_t index)
{
    static const QColor palette[] = {QColor(0x44, 0x72, 0xc4), QColor(0xed, 0x7d, 0x31),
                                     QColor(0xa5, 0xa5, 0xa5), QColor(0xff, 0xc0, 0x00),
                                     QColor(0x5b, 0x9b, 0xd5), QColor(0x70, 0xad, 0x47),
                                     QColor(0x26, 0x44, 0x78), QColor(0x9e, 0x48, 0x0e)};
    if (chosen.isValid())
        return chosen;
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
    fontScale_ = pxPerMm * 25.4 / double(dpi);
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
            QPen pen(item.color, std::max(1.0, item.penWidth * pxPerMm), penStyle(item.lineStyle));
            p.setPen(pen);
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case ObjectKind::Rectangle: {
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
            current_ = std::size_t(-1);
            break;
        }
    }
    p.restore();
}

void PagePainter::paintText(QPainter& p, const PreparedItem& item, const QRectF& r, double pxPerMm)
{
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
    if (item.image.isNull() || r.isEmpty())
        return;
    const QSizeF source = item.image.size();
    switch (item.fit) {
    case ImageFit::Stretch:
        p.drawImage(r, item.image);
        break;
    case ImageFit::KeepAspect: {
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
        p.setClipRect(r);
        p.drawImage(QRectF(r.topLeft(), source * scale), item.image);
        p.restore();
        break;
    }
    }
}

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
    p.setPen(Qt::black);
    if (!chart.title.isEmpty()) {
        p.setFont(font(heading, fontScale_));
        const double h = p.fontMetrics().height() * 1.3;
        p.drawText(QRectF(area.x(), area.y(), area.width(), h), Qt::AlignCenter, chart.title);
        area.setTop(area.top() + h);
    }
    p.setFont(font(small, fontScale_));
    const double lineH = p.fontMetrics().height();
    const bool pie = chart.kind == ChartKind::Pie;

    // Legend along the bottom: series of a bar chart, slices of a pie.
    QStringList legendNames;
    std::vector<QColor> legendColors;
    if (pie) {
        for (qsizetype i = 0; i < chart.labels.size(); ++i) {
            legendNames << chart.labels[i];
            legendColors.push_back(seriesColor(QColor(), std::size_t(i)));
        }
    } else {
        for (std::size_t i = 0; i < chart.series.size(); ++i) {
            legendNames << chart.series[i].title;
            legendColors.push_back(seriesColor(chart.series[i].color, i));
        }
    }
    if (chart.legend && !legendNames.isEmpty()) {
        const double h = lineH * 1.4;
        double x = area.x();
        const double y = area.bottom() - h;
        for (qsizetype i = 0; i < legendNames.size(); ++i) {
            p.fillRect(QRectF(x, y + h * 0.25, lineH * 0.8, lineH * 0.8),
                       legendColors[std::size_t(i)]);
            x += lineH;
            const double w = p.fontMetrics().horizontalAdvance(legendNames[i]) + lineH;
            p.drawText(QRectF(x, y, w, h), Qt::AlignLeft | Qt::AlignVCenter, legendNames[i]);
            x += w;
        }
        area.setBottom(y);
    }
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
            double angle = 90.0 * 16;
            for (std::size_t i = 0; i < s.values.size(); ++i) {
                const double v = std::isnan(s.values[i]) || s.values[i] < 0 ? 0 : s.values[i];
                const double span = -v / total * 360.0 * 16;
                p.setPen(QPen(Qt::white, std::max(1.0, 0.2 * pxPerMm)));
                p.setBrush(seriesColor(QColor(), i));
                p.drawPie(circle, int(std::lround(angle)), int(std::lround(span)));
                angle += span;
            }
        }
        p.restore();
        return;
    }

    double lo = 0, hi = 0;
    for (const auto& s : chart.series)
        for (double v : s.values)
            if (!std::isnan(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
    if (hi == lo)
        hi = lo + 1;
    const bool vertical = chart.kind == ChartKind::VerticalBar;
    const std::size_t nLabels = std::size_t(chart.labels.size());
    const std::size_t nSeries = chart.series.size();
    QRectF plot = area;
    if (vertical)
        plot.setBottom(plot.bottom() - lineH * 1.3);
    else
        plot.setLeft(plot.left() + std::min(area.width() / 3, lineH * 8));
    const double slot = (vertical ? plot.width() : plot.height()) / double(nLabels);
    const double barSize = slot * 0.8 / double(nSeries);
    auto scale = [&](double v) {
        return vertical ? plot.bottom() - (v - lo) / (hi - lo) * plot.height()
                        : plot.left() + (v - lo) / (hi - lo) * plot.width();
    };
    const double zero = scale(0);
    p.setPen(Qt::NoPen);
    for (std::size_t l = 0; l < nLabels; ++l) {
        for (std::size_t s = 0; s < nSeries; ++s) {
            const double v = chart.series[s].values[l];
            if (std::isnan(v))
                continue;
            const double start =
                (vertical ? plot.left() : plot.top()) + l * slot + slot * 0.1 + double(s) * barSize;
            const double end = scale(v);
            const QRectF bar = vertical ? QRectF(QPointF(start, std::min(zero, end)),
                                                 QPointF(start + barSize, std::max(zero, end)))
                                        : QRectF(QPointF(std::min(zero, end), start),
                                                 QPointF(std::max(zero, end), start + barSize));
            p.fillRect(bar, seriesColor(chart.series[s].color, s));
        }
        p.setPen(Qt::black);
        const QString label = chart.labels[qsizetype(l)];
        if (vertical)
            p.drawText(QRectF(plot.left() + l * slot, plot.bottom(), slot, lineH * 1.3),
                       Qt::AlignCenter, label);
        else
            p.drawText(QRectF(area.left(), plot.top() + l * slot,
                              plot.left() - area.left() - lineH * 0.3, slot),
                       Qt::AlignRight | Qt::AlignVCenter, label);
        p.setPen(Qt::NoPen);
    }
    p.setPen(QPen(Qt::black, std::max(1.0, 0.2 * pxPerMm)));
    if (vertical)
        p.drawLine(QPointF(plot.left(), zero), QPointF(plot.right(), zero));
    else
        p.drawLine(QPointF(zero, plot.top()), QPointF(zero, plot.bottom()));
    p.restore();
}

} // namespace report
