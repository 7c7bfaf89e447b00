// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QFile;

namespace report {

// Layout, prepared report and picture files larger than this are refused before they are read:
// no real one comes near it, and each is read whole and stored in the database.
inline constexpr qint64 kMaxFileSize = 32 * 1024 * 1024;

// The bytes of an open file of at most kMaxFileSize; a larger one throws Error saying so, with
// what names the kind of file ("layout file"). Devices and pipes are held to the same size.
QByteArray readLimitedFile(QFile& file, const QString& what);

// What a layout says to draw: page, bands and named objects, in millimetres. It holds no code;
// every value that varies is an expression over the datasets and variables the program publishes.

enum class ObjectKind { Text, Image, Line, Rectangle, Chart };
enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };
// None keeps the designed height; Grow lets a text take the height its lines need and its band
// grow with it; Band makes the object as tall as its band once the band has grown.
enum class Stretch { None, Grow, Band };
enum class ImageSource { None, Field, Embedded };
enum class ImageFit { Stretch, KeepAspect, Original };
enum class LineStyle { Solid, Dash, Dot };
enum class ChartKind { HorizontalBar, VerticalBar, Pie };
enum class DisplayKind { None, Number, DateTime };

struct Frame {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 0.2;
    QColor color = Qt::black;
    bool any() const { return left || top || right || bottom; }
};

struct FontStyle {
    QString family = QStringLiteral("Arial");
    double size = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

class ReportObject {
public:
    virtual ~ReportObject();
    ReportObject(const ReportObject&) = delete;
    ReportObject& operator=(const ReportObject&) = delete;

    ObjectKind kind() const { return kind_; }
    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    double left() const { return geometry_.left(); }
    double top() const { return geometry_.top(); }
    double width() const { return geometry_.width(); }
    double height() const { return geometry_.height(); }
    QRectF geometry() const { return geometry_; }
    void setLeft(double mm) { geometry_.moveLeft(mm); }
    void setTop(double mm) { geometry_.moveTop(mm); }
    void setWidth(double mm) { geometry_.setWidth(mm); }
    void setHeight(double mm) { geometry_.setHeight(mm); }
    void setGeometry(const QRectF& mm) { geometry_ = mm; }

    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    // Printed only when this expression is true; empty means always.
    QString visibleIf() const { return visibleIf_; }
    void setVisibleIf(const QString& expression) { visibleIf_ = expression; }

    Stretch stretch() const { return stretch_; }
    void setStretch(Stretch s) { stretch_ = s; }

protected:
    explicit ReportObject(ObjectKind kind)
        : kind_(kind)
    {}

private:
    ObjectKind kind_;
    QString name_;
    QRectF geometry_;
    bool visible_ = true;
    QString visibleIf_;
    Stretch stretch_ = Stretch::None;
};

class TextObject : public ReportObject {
public:
    TextObject()
        : ReportObject(ObjectKind::Text)
    {}
    QString text;
    FontStyle font;
    QColor color = Qt::black;
    QColor fill; // invalid: transparent
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    double padding = 0.5;
    Frame frame;
    DisplayKind displayKind = DisplayKind::None;
    QString displayMask;
};

class ImageObject : public ReportObject {
public:
    ImageObject()
        : ReportObject(ObjectKind::Image)
    {}
    ImageSource source = ImageSource::None;
    QString field;   // expression giving the image bytes, e.g. "Own Company"."Logo"
    QByteArray data; // embedded picture (PNG, JPEG...)
    ImageFit fit = ImageFit::KeepAspect;
    Frame frame;
    // Embeds a picture file; layouts never name files, so the engine reads none while printing.
    // False when it cannot be opened; a file past kMaxFileSize throws Error.
    bool embedFile(const QString& path);
};

// Drawn from (left, top) to (left + width, top + height): height 0 is horizontal.
class LineObject : public ReportObject {
public:
    LineObject()
        : ReportObject(ObjectKind::Line)
    {}
    double penWidth = 0.2;
    QColor color = Qt::black;
    LineStyle style = LineStyle::Solid;
};

class RectangleObject : public ReportObject {
public:
    RectangleObject()
        : ReportObject(ObjectKind::Rectangle)
    {}
    double penWidth = 0.2;
    QColor color = Qt::black;
    QColor fill;
    double cornerRadius = 0.0;
};

class ChartObject : public ReportObject {
public:
    static constexpr int MaxSeries = 4;
    struct Series {
        QString title;  // text with bracketed expressions
        QString values; // expression evaluated on each row of the chart's dataset
        QColor color;
    };
    ChartObject()
        : ReportObject(ObjectKind::Chart)
    {}
    ChartKind chartKind = ChartKind::VerticalBar;
    QString dataset;
    QString labels; // expression giving each row's category label
    QString title;
    bool legend = true;
    // Bar charts: the value scale with its figures, rules across the plot at each step, and the
    // captions of the two axes (text with bracketed expressions).
    bool valueAxis = true;
    bool gridLines = true;
    QString labelsTitle;
    QString valuesTitle;
    // Each bar or slice carries its figure, through valueMask (FormatFloat's; empty: "#,##0.##").
    bool showValues = false;
    QString valueMask;
    std::vector<Series> series;
};

enum class BandKind {
    ReportTitle,
    PageHeader,
    ColumnHeader,
    MasterData,
    DetailData,
    GroupHeader,
    GroupFooter,
    Child,
    ColumnFooter,
    ReportSummary,
    PageFooter
};

class Band {
public:
    explicit Band(BandKind kind)
        : kind_(kind)
    {}
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandKind kind() const { return kind_; }
    bool isData() const { return kind_ == BandKind::MasterData || kind_ == BandKind::DetailData; }

    QString name;
    double height = 5.0;
    bool visible = true;
    QString visibleIf;
    // Grows to hold objects that stretch; otherwise the designed height is kept.
    bool stretch = false;
    // Ends under its lowest printed object, so that objects hidden at the bottom leave no gap.
    bool shrink = false;
    bool printOnFirstPage = true; // page header and footer
    bool printOnLastPage = true;
    // Report summary: printed on the bottom of the last page, above the page footer.
    bool printAtBottom = false;
    // Master data band: rows side by side in this many columns across the page, then down (address
    // labels); columnWidth 0 shares the printable width out. A row is as tall as its tallest label.
    int columns = 1;
    double columnWidth = 0;
    double columnGap = 0;
    std::vector<std::unique_ptr<ReportObject>> objects;
    std::unique_ptr<Band> child;
    // Data bands: the dataset's user name, and for a detail band either the key pair that ties it
    // to its master's current row or the dataset's own master-changed hook.
    QString dataset;
    QString masterField;
    QString detailField;
    std::vector<std::unique_ptr<Band>> details;

private:
    BandKind kind_;
};

class Group;

// One entry of the report body: a group or a master data band.
struct Section {
    std::unique_ptr<Group> group;
    std::unique_ptr<Band> data;
};

class Group {
public:
    QString name;
    QString condition;
    bool startNewPage = false;
    QString startNewPageIf;
    bool resetPageNumber = false;
    std::unique_ptr<Band> header;
    std::unique_ptr<Band> footer;
    Section body;
};

struct PageSetup {
    enum class Paper { A4, A5, Letter, Legal, Custom };
    Paper paper = Paper::A4;
    bool landscape = false;
    QSizeF customSize = QSizeF(210, 297); // portrait width and height for Custom
    double marginLeft = 10;
    double marginTop = 10;
    double marginRight = 10;
    double marginBottom = 10;
    // Size as printed, orientation applied.
    QSizeF size() const;
};

class Layout {
public:
    static constexpr int FormatVersion = 1;

    Layout();
    ~Layout();
    Layout(Layout&&) noexcept;
    Layout& operator=(Layout&&) noexcept;

    // Throw LayoutError naming line and column; a file of another format is refused as such.
    static Layout loadFromFile(const QString& path);
    static Layout loadFromData(const QByteArray& data);
    QByteArray saveToData() const;
    void saveToFile(const QString& path) const;

    QString name;
    PageSetup page;
    std::unique_ptr<Band> reportTitle;
    std::unique_ptr<Band> pageHeader;
    std::unique_ptr<Band> columnHeader;
    std::vector<Section> body;
    std::unique_ptr<Band> columnFooter;
    std::unique_ptr<Band> reportSummary;
    std::unique_ptr<Band> pageFooter;

    ReportObject* findObject(const QString& name) const;
    Band* findBand(const QString& name) const;
    // Every band, parents before children, in printing order.
    std::vector<Band*> bands() const;
    // User names of the datasets that bands, charts and expressions read.
    QStringList usedDatasets() const;
};

} // namespace report
