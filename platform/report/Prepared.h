// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include "platform/report/Format.h"
#include "platform/report/Layout.h"

namespace report {

// Data a chart draws, gathered when its band was printed; series without any value are left out.
struct ChartData {
    struct Series {
        QString title;
        QColor color;
        std::vector<double> values; // one per label
    };
    ChartKind kind = ChartKind::VerticalBar;
    QString title;
    bool legend = true;
    bool valueAxis = true;
    bool gridLines = true;
    bool showValues = false;
    QString labelsTitle;
    QString valuesTitle;
    QString valueMask;
    // The company's separators and symbol, so that the figures read as the report's other amounts.
    FormatSettings format;
    QStringList labels;
    std::vector<Series> series;
};

// One drawn thing on a prepared page, in millimetres from the page's top-left corner. Preview,
// printer, PDF and the exporters all read these; nothing here depends on a device.
struct PreparedItem {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QString band;
    BandKind bandKind = BandKind::MasterData;
    QRectF rect;

    QString text;
    // A text that prints one number holds its value too, and the mask it printed with (empty:
    // the plain number), so that spreadsheets get the number rather than its text.
    std::optional<double> number;
    QString numberMask;
    FontStyle font;
    QColor color = Qt::black;
    QColor fill;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    double padding = 0.0;
    Frame frame;

    QImage image;
    ImageFit fit = ImageFit::KeepAspect;

    double penWidth = 0.2;
    LineStyle lineStyle = LineStyle::Solid;
    double cornerRadius = 0.0;

    std::shared_ptr<const ChartData> chart;
};

// An item for an object with the object's drawing style (font, colours, alignment, frame,
// pen, fit); what it shows (text, picture, chart) is for the caller to fill in.
PreparedItem styledItem(const ReportObject& object);

struct PreparedPage {
    QSizeF size;    // millimetres
    int number = 1; // as printed by Page; groups may restart it
    int total = 1;  // pages of its numbering run, as printed by TotalPages
    std::vector<PreparedItem> items;

    // Texts of the page in the order they were laid out.
    QStringList texts() const;
    const PreparedItem* find(const QString& name, int occurrence = 0) const;
    std::vector<const PreparedItem*> findAll(const QString& name) const;
};

struct PreparedReport {
    QString name;
    // The company's date format the pages print dates with, so that a spreadsheet gets dates
    // rather than their text; empty: dates stay text.
    QString dateFormat;
    std::vector<PreparedPage> pages;
    int pageCount() const { return int(pages.size()); }
};

} // namespace report
