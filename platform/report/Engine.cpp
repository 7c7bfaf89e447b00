// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/Engine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>

#include <QHash>
#include <QLocale>
#include <QScopeGuard>

#include "platform/report/Error.h"
#include "platform/report/Expression.h"
#include "platform/report/Fonts.h"

namespace report {

// Lays out a report: reads the rows of its datasets and places bands on pages. Engine::prepare
// opens the datasets, lets a Builder compile the layout and then runs it, a second time when a
// text needs the total page count. While compiling, the Builder turns names into indexes of its
// tables; while running, it answers for the values behind those indexes, so compile() must come
// before run(). Rows the cursor has left are read from a snapshot per dataset, chosen by the
// frozen flags. The Builder refers to the layout and variables without copying them, so they must
// stay unchanged meanwhile.
QString Variables::quoted(const QString& text)
{
    QString inner = text;
    // Doubling the inner quotes keeps the text one literal: it's becomes 'it''s'.
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

void Variables::clear()
{
    categories_.clear();
    variables_.clear();
}

void Variables::addCategory(const QString& category)
{
    if (!categories_.contains(category))
        categories_ << category;
}

// A name is unique over the whole set, not per category: setting it again under another category
// moves the variable there and keeps its place in the order.
void Variables::set(const QString& category, const QString& name, const QString& expression)
{
    addCategory(category);
    for (Variable& v : variables_) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
            v = {category, name, expression};
            return;
        }
    }
    variables_.push_back({category, name, expression});
}

bool Variables::contains(const QString& name) const
{
    return std::any_of(variables_.begin(), variables_.end(), [&](const Variable& v) {
        return v.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// An unknown name gives an empty text, as does a variable whose expression is empty; contains()
// tells the two apart.
QString Variables::expression(const QString& name) const
{
    for (const Variable& v : variables_)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return v.expression;
    return {};
}

QStringList Variables::names(const QString& category) const
{
    QStringList out;
    for (const Variable& v : variables_)
        if (v.category == category)
            out << v.name;
    return out;
}

namespace {

// Decides whether a group goes on and whether a detail row belongs to its master. Two nulls are
// equal, a null and a value are not. The listed number types compare as doubles, so an int 5
// equals a double 5.0; other values of different types compare as text, so 5 equals "5". keyText()
// must follow the same rules, or the index would find other rows than the scan.
bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    const bool aNum = a.typeId() == QMetaType::Double || a.typeId() == QMetaType::Int ||
                      a.typeId() == QMetaType::LongLong;
    const bool bNum = b.typeId() == QMetaType::Double || b.typeId() == QMetaType::Int ||
                      b.typeId() == QMetaType::LongLong;
    if (aNum && bNum)
        return a.toDouble() == b.toDouble();
    if (a.typeId() == b.typeId())
        return a == b;
    return a.toString() == b.toString();
}

enum class Scope { Report, Page, Group };

struct Aggregator {
    AggregateKind kind = AggregateKind::Sum;
    std::unique_ptr<Expression> argument;
    double sum = 0;
    double min = 0;
    double max = 0;
    int count = 0;

    void reset()
    {
        sum = min = max = 0;
        count = 0;
    }

    void add(EvalContext& c)
    {
        // Count takes each row without looking at the argument, nulls included; the other kinds
        // leave nulls out, so 10, null, 20 gives an average of 15 and not 10.
        if (kind == AggregateKind::Count) {
            ++count;
            return;
        }
        const QVariant v = argument->evaluate(c);
        if (!v.isValid() || v.isNull())
            return;
        const double d = v.toDouble();
        sum += d;
        // The first value sets both ends, since the 0 they start with would otherwise win: the
        // minimum of 5 and 8 would be 0.
        min = count == 0 ? d : std::min(min, d);
        max = count == 0 ? d : std::max(max, d);
        ++count;
    }

    QVariant value() const
    {
        switch (kind) {
        case AggregateKind::Sum:
            return sum;
        case AggregateKind::Count:
            return double(count);
        case AggregateKind::Avg:
            // Without values the average is 0, while minimum and maximum are null.
            return count ? QVariant(sum / count) : QVariant(0.0);
        case AggregateKind::Min:
            return count ? QVariant(min) : QVariant();
        case AggregateKind::Max:
            return count ? QVariant(max) : QVariant();
        }
        return {};
    }
};

// A layout object with its texts and expressions bound. Which members are filled depends on the
// kind of object, and a null visibleIf means no condition. The object itself still belongs to the
// layout.
struct CompiledObject {
    ReportObject* object = nullptr;
    std::unique_ptr<Expression> visibleIf;
    std::unique_ptr<TextTemplate> text;
    TextTemplate::Display display;
    std::unique_ptr<Expression> imageField;
    QImage embedded;
    int chartDataset = -1;
    std::unique_ptr<Expression> chartLabels;
    std::unique_ptr<TextTemplate> chartTitle;
    std::unique_ptr<TextTemplate> chartLabelsTitle;
    std::unique_ptr<TextTemplate> chartValuesTitle;
    std::vector<std::unique_ptr<TextTemplate>> seriesTitles;
    std::vector<std::unique_ptr<Expression>> seriesValues;
};

struct CompiledBand {
    std::unique_ptr<Expression> visibleIf;
    std::vector<CompiledObject> objects;
    int dataset = -1;
    // Index in the master's dataset, while detailField is one in this band's own; -1 means the
    // rows are not matched by key.
    int masterField = -1;
    int detailField = -1;
    std::vector<int> aggregators; // totals fed by each row this band prints
    // Row number within the list, or within the innermost group when there are groups; printRow()
    // counts it up.
    int line = 0;
};

struct CompiledGroup {
    std::unique_ptr<Expression> condition;
    std::unique_ptr<Expression> newPageIf;
    std::vector<int> aggregators; // totals that restart with the group
};

// A band laid out but not yet placed: item positions count from its own top left corner until
// append() moves them.
struct RenderedBand {
    double height = 0;
    std::vector<PreparedItem> items;
};

// Groups are nested one in another, so the rows that feed a group's totals sit in the band at the
// innermost level.
const Band* firstDataBand(const Section& s)
{
    const Section* cur = &s;
    while (cur->group)
        cur = &cur->group->body;
    return cur->data.get();
}

// Bands and groups are looked up by their address in the layout, and datasets, variables and
// totals by index. What compile() has bound serves each run, while run() resets the values
// gathered in it, so it can be called again.
class Builder : public EvalContext, public Resolver {
public:
    Builder(const Layout& layout, const std::vector<DataSource*>& sources,
            const Variables& variables, const FormatSettings& settings)
        : layout_(layout)
        , available_(sources)
        , variables_(variables)
        , settings_(settings)
    {}

    void compile()
    {
        // Totals without a band name in titles, page bands and column bands are fed by the first
        // list of the report.
        const Band* firstData = nullptr;
        for (const Section& s : layout_.body)
            if (!firstData)
                firstData = firstDataBand(s);
        compileBand(layout_.reportTitle.get(), Scope::Report, nullptr, firstData);
        compileBand(layout_.pageHeader.get(), Scope::Page, nullptr, firstData);
        compileBand(layout_.columnHeader.get(), Scope::Page, nullptr, firstData);
        for (const Section& s : layout_.body)
            compileSection(s);
        compileBand(layout_.columnFooter.get(), Scope::Page, nullptr, firstData);
        compileBand(layout_.reportSummary.get(), Scope::Report, nullptr, firstData);
        compileBand(layout_.pageFooter.get(), Scope::Page, nullptr, firstData);
    }

    bool usesTotalPages() const { return usesTotalPages_; }
    const std::vector<DataSource*>& boundSources() const { return src_; }

    // Prints the whole report from the first row and may be repeated: what the former pass left in
    // totals, line numbers, snapshots, indexes and cursors is reset first. knownTotals holds the
    // total for each page index, and is empty on the first pass.
    std::vector<PreparedPage> run(const std::vector<int>& knownTotals)
    {
        knownTotals_ = knownTotals;
        pages_.clear();
        for (Aggregator& a : aggs_)
            a.reset();
        for (auto& [band, cb] : bands_)
            cb.line = 0;
        resetPending_ = false;
        line_ = 0;
        detailIndex_.clear();
        for (std::size_t i = 0; i < src_.size(); ++i) {
            frozen_[i] = false;
            hasSnapshot_[i] = false;
            std::fill(snapshots_[i].begin(), snapshots_[i].end(), QVariant());
            // The title and the first page header read the first rows, also on the second pass
            // that the first one left at the ends of the datasets.
            src_[i]->first();
        }
        startPage();
        for (const Section& s : layout_.body)
            runSection(s);
        if (layout_.reportSummary) {
            inSummary_ = true;
            const auto done = qScopeGuard([this] { inSummary_ = false; });
            if (layout_.reportSummary->printAtBottom)
                moveToBottomFor(*layout_.reportSummary);
            printBand(*layout_.reportSummary, true);
        }
        // A list without rows still shows its captions under the title.
        if (pages_.size() == 1)
            printPendingColumnHeader();
        endPage(true);
        return std::move(pages_);
    }

    // EvalContext
    QVariant fieldValue(int ds, int field) const override
    {
        // Snapshots have a slot for each field, but just those that field() has handed out are
        // filled.
        if (frozen_[std::size_t(ds)])
            return snapshots_[std::size_t(ds)][std::size_t(field)];
        return src_[std::size_t(ds)]->value(field);
    }

    QVariant variableValue(int variable) override
    {
        // A variable is evaluated at each use, so it follows the current row, page and totals.
        return vars_[std::size_t(variable)].expr->evaluate(*this);
    }

    QVariant aggregateValue(int aggregate) const override
    {
        return aggs_[std::size_t(aggregate)].value();
    }

    int pageNumber() const override { return pages_.empty() ? 1 : pages_.back().number; }

    int totalPages() const override
    {
        // Looks up by page position, not by page number, because numbers can restart. Without a
        // known total, as on the first pass, the current page number stands in.
        const std::size_t index = pages_.empty() ? 0 : pages_.size() - 1;
        if (index < knownTotals_.size())
            return knownTotals_[index];
        return pageNumber();
    }

    int lineNumber() const override { return line_; }
    const FormatSettings& settings() const override { return settings_; }

    // Resolver
    int dataset(const QString& name) override
    {
        for (std::size_t i = 0; i < src_.size(); ++i)
            if (src_[i]->userName().compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        for (DataSource* s : available_) {
            if (s->userName().compare(name, Qt::CaseInsensitive) == 0) {
                // The five per-dataset lists grow together, so one index serves them all. The
                // width of the snapshot is taken from the field list now, so the dataset must know
                // its fields by this time.
                src_.push_back(s);
                frozen_.push_back(false);
                hasSnapshot_.push_back(false);
                snapshots_.emplace_back(std::size_t(s->fieldNames().size()));
                usedFields_.emplace_back();
                return int(src_.size() - 1);
            }
        }
        return -1;
    }

    int field(int ds, const QString& name) override
    {
        const int f = src_[std::size_t(ds)]->fieldIndex(name);
        auto& used = usedFields_[std::size_t(ds)];
        // Each index is noted once. snapshot() and detailIndex() copy these fields and no others,
        // so a field read without going through here would come out null from a snapshot.
        if (f >= 0 && std::find(used.begin(), used.end(), f) == used.end())
            used.push_back(f);
        return f;
    }

    int variable(const QString& name) override
    {
        for (std::size_t i = 0; i < vars_.size(); ++i) {
            if (vars_[i].name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // An entry without an expression is still being compiled further up the call stack.
            // With A = B and B = A, compiling A starts B, which asks for A again and ends here
            // instead of recursing for ever.
            if (!vars_[i].expr)
                throw ExpressionError(name, variables_.expression(name),
                                      QStringLiteral("the variable refers to itself"));
            return int(i);
        }
        if (!variables_.contains(name))
            return -1;
        vars_.push_back({name, nullptr});
        // Compiling may add more variables and move the vector's storage, so the entry is reached
        // by index afterwards, not by a reference.
        const std::size_t index = vars_.size() - 1;
        auto expr = Expression::compile(variables_.expression(name), name, *this);
        usesTotalPages_ = usesTotalPages_ || expr->usesTotalPages();
        vars_[index].expr = std::move(expr);
        return int(index);
    }

    int aggregate(AggregateKind kind, std::unique_ptr<Expression> argument,
                  const QString& bandName) override
    {
        // A total without a band name takes the default list of the place that uses it; a name
        // that is no data band gives -1. A total inside a variable is bound where the variable is
        // used first, since later uses get the same compiled variable.
        const Band* data = hostDefaultData_;
        if (!bandName.isEmpty()) {
            data = layout_.findBand(bandName);
            if (data && !data->isData())
                data = nullptr;
        }
        if (!data)
            return -1;
        Aggregator a;
        a.kind = kind;
        a.argument = std::move(argument);
        aggs_.push_back(std::move(a));
        const int index = int(aggs_.size() - 1);
        pendingFeeds_.emplace_back(data, index);
        // Report totals go into neither list, so nothing but the start of a run clears them.
        if (hostScope_ == Scope::Page)
            pageAggs_.push_back(index);
        else if (hostScope_ == Scope::Group && hostGroup_)
            groupResets_[hostGroup_].push_back(index);
        return index;
    }

private:
    struct Var {
        QString name;
        std::unique_ptr<Expression> expr;
    };

    std::unique_ptr<Expression> compileExpr(const QString& text, const QString& owner)
    {
        // A blank text gives null, which bandVisible() and render() take as no condition.
        if (text.trimmed().isEmpty())
            return nullptr;
        auto e = Expression::compile(text, owner, *this);
        usesTotalPages_ = usesTotalPages_ || e->usesTotalPages();
        return e;
    }

    std::unique_ptr<TextTemplate> compileTemplate(const QString& text, const QString& owner)
    {
        auto t = TextTemplate::compile(text, owner, *this);
        usesTotalPages_ = usesTotalPages_ || t->usesTotalPages();
        return t;
    }

    int requireDataset(const QString& name, const QString& owner)
    {
        const int ds = dataset(name);
        if (ds < 0)
            throw Error(QStringLiteral("\"%1\" reads the dataset \"%2\", which is not published "
                                       "to reports")
                            .arg(owner, name));
        return ds;
    }

    void compileSection(const Section& s)
    {
        if (s.data) {
            compileBand(s.data.get(), Scope::Report, nullptr, s.data.get());
            return;
        }
        const Group& g = *s.group;
        // References into these hash maps stay valid while the nested calls add entries, which a
        // vector would not allow.
        CompiledGroup& cg = groups_[&g];
        // The group's conditions belong to no band, so the host is set here by hand for totals
        // used in them.
        hostScope_ = Scope::Report;
        hostGroup_ = nullptr;
        hostDefaultData_ = firstDataBand(s);
        cg.condition = compileExpr(g.condition, g.name);
        cg.newPageIf = compileExpr(g.startNewPageIf, g.name);
        compileBand(g.header.get(), Scope::Group, &g, firstDataBand(s));
        compileSection(g.body);
        compileBand(g.footer.get(), Scope::Group, &g, firstDataBand(s));
    }

    // Compiles a band, then its child with the same scope, then its details as lists of their own.
    // A missing band is accepted, so callers pass optional bands as they are.
    void compileBand(const Band* band, Scope scope, const Group* group, const Band* defaultData)
    {
        if (!band)
            return;
        CompiledBand& cb = bands_[band];
        hostScope_ = scope;
        hostGroup_ = group;
        // A data band feeds the totals in its own texts; other bands take the list they were
        // given.
        hostDefaultData_ = band->isData() ? band : defaultData;
        if (band->isData()) {
            cb.dataset = requireDataset(band->dataset, band->name);
            if (!band->detailField.isEmpty()) {
                cb.detailField = field(cb.dataset, band->detailField);
                if (cb.detailField < 0)
                    throw Error(
                        QStringLiteral("Band \"%1\": the dataset \"%2\" has no field \"%3\"")
                            .arg(band->name, band->dataset, band->detailField));
            }
        }
        cb.visibleIf = compileExpr(band->visibleIf, band->name);
        for (const auto& o : band->objects) {
            CompiledObject co;
            co.object = o.get();
            co.visibleIf = compileExpr(o->visibleIf(), o->name());
            switch (o->kind()) {
            case ObjectKind::Text: {
                const auto& t = static_cast<const TextObject&>(*o);
                co.text = compileTemplate(t.text, t.name());
                co.display.kind = t.displayKind == DisplayKind::Number
                                      ? TextTemplate::Display::Kind::Number
                                      : (t.displayKind == DisplayKind::DateTime
                                             ? TextTemplate::Display::Kind::DateTime
                                             : TextTemplate::Display::Kind::None);
                co.display.mask = t.displayMask;
                break;
            }
            case ObjectKind::Image: {
                const auto& img = static_cast<const ImageObject&>(*o);
                // An embedded picture is decoded once here and reused for each print, while a
                // field is evaluated anew each time.
                if (img.source == ImageSource::Field)
                    co.imageField = compileExpr(img.field, img.name());
                else if (img.source == ImageSource::Embedded)
                    co.embedded = QImage::fromData(img.data);
                break;
            }
            case ObjectKind::Chart: {
                const auto& chart = static_cast<const ChartObject&>(*o);
                co.chartDataset = requireDataset(chart.dataset, chart.name());
                co.chartLabels = compileExpr(chart.labels, chart.name());
                co.chartTitle = compileTemplate(chart.title, chart.name());
                co.chartLabelsTitle = compileTemplate(chart.labelsTitle, chart.name());
                co.chartValuesTitle = compileTemplate(chart.valuesTitle, chart.name());
                for (const auto& s : chart.series) {
                    co.seriesTitles.push_back(compileTemplate(s.title, chart.name()));
                    co.seriesValues.push_back(compileExpr(s.values, chart.name()));
                }
                break;
            }
            case ObjectKind::Line:
            case ObjectKind::Rectangle:
                break;
            }
            cb.objects.push_back(std::move(co));
        }
        for (const auto& [data, index] : pendingFeeds_)
            bands_[data].aggregators.push_back(index);
        pendingFeeds_.clear();
        compileBand(band->child.get(), scope, group, defaultData);
        for (const auto& d : band->details) {
            compileBand(d.get(), Scope::Report, nullptr, d.get());
            if (!d->masterField.isEmpty()) {
                CompiledBand& dc = bands_[d.get()];
                // Resolved against the parent's dataset, not the detail's own. Going through
                // field() also puts the key into the parent's snapshots, from which a detail of a
                // detail reads it.
                dc.masterField = field(cb.dataset, d->masterField);
                if (dc.masterField < 0)
                    throw Error(
                        QStringLiteral("Band \"%1\": the dataset \"%2\" has no field \"%3\"")
                            .arg(d->name, band->dataset, d->masterField));
            }
        }
    }

    // Pages

    double pageHeight() const { return layout_.page.size().height(); }

    // Opens a page in a fixed order: page totals are cleared before the page header can show them,
    // and the limit for body bands is known before the first one prints. The title comes above the
    // page header, on the first page alone.
    void startPage()
    {
        PreparedPage page;
        page.size = layout_.page.size();
        // The first page and one after a requested restart get 1; resetPending_ has to be set
        // before this call.
        page.number = (pages_.empty() || resetPending_) ? 1 : pages_.back().number + 1;
        resetPending_ = false;
        pages_.push_back(std::move(page));
        y_ = layout_.page.marginTop;
        labels_.band = nullptr;
        hasContent_ = false;
        for (int a : pageAggs_)
            aggs_[std::size_t(a)].reset();
        double reserved = 0;
        if (layout_.pageFooter)
            reserved += layout_.pageFooter->height;
        if (layout_.columnFooter)
            reserved += layout_.columnFooter->height;
        // Both footers keep their room on each page, shown or not. With a page height of 297, a
        // margin of 10 and footers of 15 and 5, body bands end at 267.
        bottom_ = pageHeight() - layout_.page.marginBottom - reserved;
        if (pages_.size() == 1 && layout_.reportTitle)
            printBand(*layout_.reportTitle, false);
        if (layout_.pageHeader && (pages_.size() > 1 || layout_.pageHeader->printOnFirstPage))
            printBand(*layout_.pageHeader, false);
        // The column captions wait for the first list band of the page, so that a page holding
        // only the summary shows no empty table.
        columnHeaderPending_ = layout_.columnHeader != nullptr;
        pageHasList_ = false;
    }

    // Whether a body band printed now brings the column captions with it: every list band does,
    // and the summary on the first page, which captions an empty list.
    bool wantsColumnHeader() const
    {
        return columnHeaderPending_ && (!inSummary_ || pages_.size() == 1);
    }

    double pendingColumnHeaderHeight()
    {
        const Band& header = *layout_.columnHeader;
        CompiledBand& cb = bands_[&header];
        // Rendering just to measure leaves the totals as they are, since printBand() is what feeds
        // them.
        return bandVisible(header, cb) ? render(header, cb).height : 0.0;
    }

    void printPendingColumnHeader()
    {
        if (!columnHeaderPending_)
            return;
        columnHeaderPending_ = false;
        printBand(*layout_.columnHeader, false);
    }

    // Lowers the flow so that the band (with its children) ends on the bottom of the printable
    // area, on a new page when it does not fit below what is printed already.
    void moveToBottomFor(const Band& band)
    {
        const auto heightOf = [this](const Band& first) {
            double h = 0;
            for (const Band* b = &first; b; b = b->child.get()) {
                CompiledBand& cb = bands_[b];
                if (!bandVisible(*b, cb))
                    break;
                h += render(*b, cb).height;
            }
            return h;
        };
        const double height = heightOf(band);
        if (height <= 0)
            return;
        // The captions have to print before the flow is lowered, or printBand() would put them
        // down there too.
        if (wantsColumnHeader())
            printPendingColumnHeader();
        if (hasContent_ && y_ + height > bottom_ + 1e-6) {
            endPage(false);
            startPage();
        }
        // With the limit at 267 and a height of 20 the band starts at 247. One taller than the
        // space left keeps its place and is split by printBand().
        if (y_ + height <= bottom_ + 1e-6)
            y_ = bottom_ - height;
    }

    // Prints the footers at their fixed places on the current page. It has to run before
    // startPage(), because items go to the last page in the list.
    void endPage(bool last)
    {
        // The footer belongs to the rows of its page: when the page ends because the next row
        // (or the next group) does not fit, the datasets already stand on that row.
        const std::vector<bool> frozen = frozen_;
        for (std::size_t i = 0; i < src_.size(); ++i)
            if (hasSnapshot_[i])
                frozen_[i] = true;
        // Put back before startPage() runs, so the header of the next page reads the row that is
        // about to print.
        const auto restore = qScopeGuard([&] { frozen_ = frozen; });
        double y = pageHeight() - layout_.page.marginBottom;
        const Band* footer = layout_.pageFooter.get();
        // Hiding the page footer does not move the column footer down, since the room is taken off
        // either way.
        const bool footerShown = footer && (pages_.size() > 1 || footer->printOnFirstPage) &&
                                 (!last || footer->printOnLastPage);
        if (footer)
            y -= footer->height;
        // The column footer closes the table, so it stays off a page that holds no list.
        if (layout_.columnFooter && (pageHasList_ || pages_.size() == 1))
            printBandAt(*layout_.columnFooter, y - layout_.columnFooter->height);
        if (footerShown)
            printBandAt(*footer, y);
    }

    bool bandVisible(const Band& band, CompiledBand& cb)
    {
        return band.visible && (!cb.visibleIf || cb.visibleIf->evaluateBool(*this));
    }

    void append(RenderedBand& r, double y, double indent = 0)
    {
        // Moves the items out, so a rendered band can be placed once; its height stays readable.
        auto& items = pages_.back().items;
        const double x = layout_.page.marginLeft + indent;
        for (PreparedItem& item : r.items) {
            item.rect.translate(x, y);
            items.push_back(std::move(item));
        }
    }

    // Prints a band in the flow, moving to a new page when it does not fit together with the
    // room that keepWith asks for below it.
    bool printBand(const Band& band, bool body, double keepWith = 0)
    {
        CompiledBand& cb = bands_[&band];
        if (!bandVisible(band, cb))
            return false;
        RenderedBand r = render(band, cb);
        const bool columned = body && band.columns > 1;
        // With three columns the first label opens a row, the second and third land here, and the
        // fourth opens the next row. The flow goes on below the tallest label.
        if (columned && labels_.band == &band && labels_.column < band.columns) {
            // The next label of the row, beside the last one.
            append(r, labels_.top, labels_.column * columnPitch(band));
            ++labels_.column;
            labels_.height = std::max(labels_.height, r.height);
            y_ = labels_.top + labels_.height;
        } else {
            labels_.band = nullptr;
            const double header = body && wantsColumnHeader() ? pendingColumnHeaderHeight() : 0.0;
            // A page without body bands is not left even when the band is too tall for it, as
            // moving on would only leave it empty. Example: at 250 with a height of 12, a keepWith
            // of 10 and a limit of 267, the band needs 272 and moves to a new page.
            if (body && hasContent_ && y_ + header + r.height + keepWith > bottom_ + 1e-6) {
                endPage(false);
                startPage();
            }
            // Asked again, because a page begun just above has captions of its own waiting.
            if (body && wantsColumnHeader())
                printPendingColumnHeader();
            if (body && !inSummary_)
                pageHasList_ = true;
            if (body && y_ + r.height > bottom_ + 1e-6)
                splitOverPages(r);
            if (columned)
                labels_ = {&band, 1, y_, r.height};
            append(r, y_);
            y_ += r.height;
        }
        if (body)
            hasContent_ = true;
        // Fed after a possible page break, which clears the page totals, so the row counts on the
        // page where it ends. A hidden band has returned above and feeds nothing.
        for (int a : cb.aggregators)
            aggs_[std::size_t(a)].add(*this);
        if (band.child)
            printBand(*band.child, body);
        return true;
    }

    // A memo that goes on over the next pages: its text laid out once, and the first line
    // still to print.
    struct MemoRest {
        // Shared with the parts that follow; the line starts are positions in this text, so the
        // two stay together.
        std::shared_ptr<const QString> text;
        std::shared_ptr<const TextLines> lines;
        std::size_t next = 0;

        QString remaining() const
        {
            return next < lines->count() ? text->mid(lines->starts[next]) : QString();
        }
    };

    // A band taller than a whole page: its memos go on over the next pages, anything else is cut
    // at the page footer. Leaves the last part in r for the caller to place.
    void splitOverPages(RenderedBand& r)
    {
        // Parallel to r.items; an entry is empty until its item's text has been cut for the first
        // time.
        std::vector<std::optional<MemoRest>> memos(r.items.size());
        const auto finish = [&] {
            for (std::size_t i = 0; i < r.items.size(); ++i)
                if (memos[i])
                    r.items[i].text = memos[i]->remaining();
        };
        for (;;) {
            // The height left on the current page. A round either finds that the band fits into
            // it, or fills it and goes on with the rest on a new page.
            const double room = std::max(0.0, bottom_ - y_);
            if (r.height <= room + 1e-6) {
                finish();
                return;
            }
            RenderedBand rest;
            std::vector<std::optional<MemoRest>> restMemos;
            std::vector<PreparedItem> kept;
            std::vector<std::size_t> toBandBottom;
            bool progress = false;
            for (std::size_t i = 0; i < r.items.size(); ++i) {
                PreparedItem& item = r.items[i];
                std::optional<MemoRest>& memo = memos[i];
                // Starts below the cut, so it moves on whole: with room 200, a top of 230 becomes
                // 30 on the next page.
                if (item.rect.top() >= room) {
                    item.rect.translate(0, -room);
                    rest.items.push_back(std::move(item));
                    restMemos.push_back(std::move(memo));
                    continue;
                }
                if (item.rect.bottom() > room + 1e-6 && item.kind == ObjectKind::Text &&
                    (memo || !item.text.isEmpty())) {
                    const double width = std::max(0.1, item.rect.width() - 2 * item.padding);
                    if (!memo) {
                        auto text = std::make_shared<const QString>(std::move(item.text));
                        memo = MemoRest{text,
                                        std::make_shared<const TextLines>(
                                            layoutLines(*text, item.font, width, item.wordWrap)),
                                        0};
                    }
                    const TextLines& lines = *memo->lines;
                    const double height = room - item.rect.top() - 2 * item.padding;
                    // Counts whole lines, bounded by the lines the memo has left. A height that
                    // the padding uses up gives none.
                    const std::size_t fits =
                        height > 0 ? std::min(lines.fitting(height), lines.count() - memo->next)
                                   : 0;
                    const std::size_t end = memo->next + fits;
                    // The part runs from the start of its first line to the start of the first
                    // line that does not fit. With starts 0, 40, 85 and two lines fitting, that is
                    // characters 0 to 84.
                    const qsizetype from = lines.starts[memo->next];
                    const qsizetype to =
                        end < lines.count() ? lines.starts[end] : memo->text->size();
                    item.text = memo->text->mid(from, to - from);
                    // Blanks and a line break at the cut belong to no visible line, so they do not
                    // end this part.
                    while (!item.text.isEmpty() && item.text.back().isSpace())
                        item.text.chop(1);
                    progress = progress || fits > 0;
                    if (end < lines.count()) {
                        // The rest carries no text of its own yet; a later round or finish() takes
                        // it from its MemoRest. Its height is what the remaining lines need.
                        PreparedItem tail = item;
                        tail.text.clear();
                        tail.rect = QRectF(item.rect.left(), 0, item.rect.width(),
                                           lines.height(lines.count() - end) + 2 * tail.padding);
                        rest.items.push_back(std::move(tail));
                        restMemos.push_back(MemoRest{memo->text, memo->lines, end});
                    }
                    // Cleared so that the check further down does not put the whole remaining text
                    // back into this part.
                    memo.reset();
                }
                if (item.rect.bottom() > room + 1e-6 &&
                    (item.kind == ObjectKind::Line || item.kind == ObjectKind::Rectangle)) {
                    // Rules and boxes that run down the band go on beside the memo.
                    PreparedItem tail = item;
                    tail.rect =
                        QRectF(item.rect.left(), 0, item.rect.width(), item.rect.bottom() - room);
                    // A rule or box that ended with the band gets its new height after the rest
                    // has been measured, and must not take part in the measuring.
                    if (std::abs(item.rect.bottom() - r.height) < 1e-6)
                        toBandBottom.push_back(rest.items.size());
                    rest.items.push_back(std::move(tail));
                    restMemos.emplace_back();
                }
                if (item.rect.bottom() > room)
                    item.rect.setBottom(room);
                if (memo) // a memo's last part that fits whole on this page
                    item.text = memo->remaining();
                kept.push_back(std::move(item));
            }
            if (!progress) {
                // Nothing moves on (not even one line fits): cut rather than loop for ever.
                r.items = std::move(kept);
                r.height = room;
                return;
            }
            r.items = std::move(kept);
            r.height = room;
            append(r, y_);
            endPage(false);
            startPage();
            // Captions go on each page the list reaches, but not above a summary that is split.
            if (!inSummary_) {
                printPendingColumnHeader();
                pageHasList_ = true;
            }
            for (std::size_t i = 0; i < rest.items.size(); ++i)
                if (std::find(toBandBottom.begin(), toBandBottom.end(), i) == toBandBottom.end())
                    rest.height = std::max(rest.height, rest.items[i].rect.bottom());
            for (std::size_t i : toBandBottom)
                rest.items[i].rect.setHeight(rest.height);
            // Items and memos are replaced together to keep them parallel.
            r = std::move(rest);
            memos = std::move(restMemos);
        }
    }

    // From the left of one label column to the next.
    double columnPitch(const Band& band) const
    {
        // An explicit column width wins; otherwise the gaps are taken off and the rest shared out.
        // A printable width of 190 with three columns and gaps of 5 gives columns of 60 and a
        // pitch of 65.
        const double printable =
            layout_.page.size().width() - layout_.page.marginLeft - layout_.page.marginRight;
        const double width =
            band.columnWidth > 0
                ? band.columnWidth
                : (printable - band.columnGap * (band.columns - 1)) / double(band.columns);
        return width + band.columnGap;
    }

    // Prints outside the flow at a given height, for the footers. It neither breaks the page nor
    // moves y_ nor feeds totals.
    void printBandAt(const Band& band, double y)
    {
        CompiledBand& cb = bands_[&band];
        if (!bandVisible(band, cb))
            return;
        RenderedBand r = render(band, cb);
        append(r, y);
        if (band.child) {
            CompiledBand& cc = bands_[band.child.get()];
            if (bandVisible(*band.child, cc)) {
                RenderedBand rc = render(*band.child, cc);
                append(rc, y + r.height);
            }
        }
    }

    // No text loses a character at the edge of its box: a text without a blank (a number, a
    // caption such as "Discount%") is one word that never wraps, and a word wider than the box
    // (a line, for a text that does not wrap) prints in the size at which it fits.
    static void fitWords(PreparedItem& item, double width)
    {
        if (item.text.isEmpty())
            return;
        if (item.number ||
            std::none_of(item.text.begin(), item.text.end(), [](QChar c) { return c.isSpace(); }))
            item.wordWrap = false;
        item.font.size = fittingPointSize(item.text, item.font,
                                          std::max(0.0, width - 2 * item.padding), item.wordWrap);
    }

    // Lays out a band for the current row without placing it. The order matters: texts grow first,
    // then the objects below shift, then the band's height follows, and at the end the objects
    // that span the band take that height.
    RenderedBand render(const Band& band, CompiledBand& cb)
    {
        RenderedBand out;
        std::vector<double> deltas;
        // Geometry before any growth, parallel to the items; later steps compare these positions,
        // so the order of the objects does not change the result.
        std::vector<QRectF> design;
        std::vector<const ReportObject*> shown;
        out.items.reserve(cb.objects.size());
        for (CompiledObject& co : cb.objects) {
            const ReportObject& o = *co.object;
            // A hidden object leaves no item, so it neither pushes others down nor holds a
            // shrinking band open.
            if (!o.isVisible() || (co.visibleIf && !co.visibleIf->evaluateBool(*this)))
                continue;
            PreparedItem item = styledItem(o);
            item.band = band.name;
            item.bandKind = band.kind();
            item.rect = o.geometry();
            double delta = 0;
            switch (o.kind()) {
            case ObjectKind::Text: {
                const auto& t = static_cast<const TextObject&>(o);
                item.text = co.text->evaluate(*this, co.display, &item.number);
                if (item.number && co.display.kind == TextTemplate::Display::Kind::Number)
                    item.numberMask = co.display.mask;
                // Comes before the height is measured, since it can change the font size and the
                // wrapping.
                fitWords(item, o.width());
                if (o.stretch() == Stretch::Grow) {
                    const double needed =
                        textHeight(item.text, item.font, std::max(0.1, o.width() - 2 * t.padding),
                                   item.wordWrap) +
                        2 * t.padding;
                    // A text that needs 14 in a box of 5 grows by 9; one that needs less keeps its
                    // designed height.
                    if (needed > o.height()) {
                        delta = needed - o.height();
                        item.rect.setHeight(needed);
                    }
                }
                break;
            }
            case ObjectKind::Image: {
                if (co.imageField) {
                    const QVariant v = co.imageField->evaluate(*this);
                    // A field may give a ready picture or the bytes of an encoded one; other
                    // values leave the item without a picture.
                    if (v.typeId() == QMetaType::QImage)
                        item.image = v.value<QImage>();
                    else if (v.typeId() == QMetaType::QByteArray)
                        item.image = QImage::fromData(v.toByteArray());
                } else {
                    item.image = co.embedded;
                }
                break;
            }
            case ObjectKind::Line:
            case ObjectKind::Rectangle:
                break;
            case ObjectKind::Chart:
                item.chart = gatherChart(static_cast<const ChartObject&>(o), co);
                break;
            }
            deltas.push_back(delta);
            design.push_back(o.geometry());
            shown.push_back(&o);
            out.items.push_back(std::move(item));
        }

        // Objects below a grown text move down with it.
        const std::size_t n = out.items.size();
        const bool anyGrowth =
            std::any_of(deltas.begin(), deltas.end(), [](double d) { return d > 0; });
        if (anyGrowth) {
            for (std::size_t i = 0; i < n; ++i) {
                double shift = 0;
                // The largest growth counts: two texts side by side that grow by 9 and 4 push an
                // object below both down by 9.
                for (std::size_t j = 0; j < n; ++j)
                    if (j != i && deltas[j] > 0 && design[j].bottom() <= design[i].top() + 1e-6)
                        shift = std::max(shift, deltas[j]);
                out.items[i].rect.translate(0, shift);
            }
        }
        out.height = band.height;
        if (band.stretch && anyGrowth) {
            double designBottom = 0, bottom = 0;
            for (std::size_t i = 0; i < n; ++i) {
                designBottom = std::max(designBottom, design[i].bottom());
                bottom = std::max(bottom, out.items[i].rect.bottom());
            }
            // Keeps the blank strip the design has under its lowest object: a band of 20 whose
            // objects end at 18, grown to 27, becomes 29.
            out.height = std::max(band.height, bottom + std::max(0.0, band.height - designBottom));
        }
        if (band.shrink) {
            // Ends under the lowest object that printed; those as tall as the band follow it.
            double bottom = 0;
            for (std::size_t i = 0; i < n; ++i)
                if (shown[i]->stretch() != Stretch::Band)
                    bottom = std::max(bottom, out.items[i].rect.bottom());
            // Shrinking can lower the height but not raise it; with nothing printed it is 0.
            out.height = std::min(out.height, bottom);
        }
        for (std::size_t i = 0; i < n; ++i) {
            PreparedItem& item = out.items[i];
            if (shown[i]->stretch() == Stretch::Band)
                item.rect.setHeight(std::max(0.0, out.height - item.rect.top()));
        }
        return out;
    }

    // Reads the whole dataset into plain values, so the prepared chart no longer needs the source.
    // The cursor is left at the end.
    std::shared_ptr<const ChartData> gatherChart(const ChartObject& chart, CompiledObject& co)
    {
        auto data = std::make_shared<ChartData>();
        data->kind = chart.chartKind;
        data->legend = chart.legend;
        data->title = co.chartTitle->evaluate(*this, {});
        data->labelsTitle = co.chartLabelsTitle->evaluate(*this, {});
        data->valuesTitle = co.chartValuesTitle->evaluate(*this, {});
        data->valueAxis = chart.valueAxis;
        data->gridLines = chart.gridLines;
        data->showValues = chart.showValues;
        data->valueMask = chart.valueMask;
        data->format = settings_;
        DataSource* src = src_[std::size_t(co.chartDataset)];
        // The chart reads its dataset afresh, even when a finished list holds its last row.
        const bool frozen = frozen_[std::size_t(co.chartDataset)];
        frozen_[std::size_t(co.chartDataset)] = false;
        const double missing = std::numeric_limits<double>::quiet_NaN();
        std::vector<ChartData::Series> series(chart.series.size());
        std::vector<bool> hasValue(chart.series.size(), false);
        for (src->first(); !src->eof(); src->next()) {
            data->labels << (co.chartLabels
                                 ? valueToText(co.chartLabels->evaluate(*this), settings_)
                                 : QString::number(data->labels.size() + 1));
            for (std::size_t i = 0; i < series.size(); ++i) {
                const QVariant v = co.seriesValues[i]->evaluate(*this);
                const bool empty = !v.isValid() || v.isNull();
                // NaN keeps the place of a missing value, so the values stay level with the
                // labels.
                series[i].values.push_back(empty ? missing : v.toDouble());
                hasValue[i] = hasValue[i] || !empty;
            }
        }
        frozen_[std::size_t(co.chartDataset)] = frozen;
        for (std::size_t i = 0; i < series.size(); ++i) {
            // A series without a single value is dropped; the others take title and colour by
            // their place in the layout.
            if (!hasValue[i])
                continue;
            series[i].title = co.seriesTitles[i]->evaluate(*this, {});
            series[i].color = chart.series[i].color;
            data->series.push_back(std::move(series[i]));
        }
        return data;
    }

    // Body

    void runSection(const Section& s)
    {
        if (s.data) {
            runData(*s.data);
            return;
        }
        // From the outermost group to the innermost; the position in this list is the group's
        // level from here on.
        std::vector<const Group*> groups;
        const Section* cur = &s;
        while (cur->group) {
            groups.push_back(cur->group.get());
            cur = &cur->group->body;
        }
        runGrouped(groups, *cur->data);
    }

    void printRow(const Band& band, CompiledBand& cb)
    {
        // Counted before the band is tested, so a row with a hidden band uses up a number too.
        line_ = ++cb.line;
        if (!printBand(band, true))
            return;
        // Taken after printing and not before: when the band causes a page break, endPage() must
        // still find the former row here. It also has to be done before the details, whose page
        // breaks show this row.
        snapshot(cb.dataset);
        for (const auto& d : band.details)
            runDetail(*d, cb);
        line_ = cb.line;
    }

    void runData(const Band& band)
    {
        CompiledBand& cb = bands_[&band];
        DataSource* src = src_[std::size_t(cb.dataset)];
        cb.line = 0;
        // An earlier list over the same dataset may have left it frozen.
        frozen_[std::size_t(cb.dataset)] = false;
        for (src->first(); !src->eof(); src->next())
            printRow(band, cb);
        keepLastRow(cb.dataset);
    }

    // Bands after a master list (summary, last page footer) still read its last row.
    void keepLastRow(int ds) { frozen_[std::size_t(ds)] = true; }

    void runDetail(const Band& detail, CompiledBand& master)
    {
        CompiledBand& dc = bands_[&detail];
        const std::size_t ds = std::size_t(dc.dataset);
        DataSource* src = src_[ds];
        const DataSource* masterSrc = src_[std::size_t(master.dataset)];
        // Read through fieldValue(), since a master that is itself a detail may live in the
        // snapshot and not under the cursor.
        const QVariant key =
            dc.masterField >= 0 ? fieldValue(master.dataset, dc.masterField) : QVariant();
        dc.line = 0;
        // A masterChanged hook may filter the dataset anew for each master, which an index read
        // once could not follow; such datasets take the scan below, as do details without a master
        // field.
        if (dc.masterField >= 0 && !src->masterChanged()) {
            // Rows are found by key in an index of the detail rows read once per run, so a
            // register of many masters costs no more per master than its own lines.
            const DetailIndex& index = detailIndex(detail, dc);
            const auto found = index.rows.find(keyText(key));
            if (found == index.rows.end())
                return;
            const bool wasFrozen = frozen_[ds];
            const bool hadSnapshot = hasSnapshot_[ds];
            // Set aside and put back at the end, so that outside this loop the dataset reads as it
            // did before.
            const std::vector<QVariant> saved = snapshots_[ds];
            for (std::size_t row : *found) {
                // The indexed row takes the place of the cursor: with the flag set, fieldValue()
                // reads from here, and snapshot() leaves it as it is.
                snapshots_[ds] = index.values[row];
                frozen_[ds] = true;
                hasSnapshot_[ds] = true;
                printRow(detail, dc);
            }
            snapshots_[ds] = saved;
            frozen_[ds] = wasFrozen;
            hasSnapshot_[ds] = hadSnapshot;
            return;
        }
        if (src->masterChanged())
            src->masterChanged()(*src, *masterSrc);
        for (src->first(); !src->eof(); src->next()) {
            // The hook may have done all the matching or none, so the key is compared here as well
            // when a master field is set.
            if (dc.masterField >= 0 && !sameValue(src->value(dc.detailField), key))
                continue;
            printRow(detail, dc);
        }
    }

    // Positions under a key follow the order of the dataset, so details print in the order a scan
    // would give. Each row is as wide as a snapshot, so it can be assigned to one whole.
    struct DetailIndex {
        std::vector<std::vector<QVariant>> values; // the used fields of each row
        QHash<QString, std::vector<std::size_t>> rows;
    };

    // Keys equal as sameValue sees them give the same text.
    static QString keyText(const QVariant& v)
    {
        if (!v.isValid() || v.isNull())
            return QStringLiteral("\uFFFFnull");
        const int t = v.typeId();
        // An int 7 and a double 7.0 both become "7".
        if (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong)
            return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        return v.toString();
    }

    const DetailIndex& detailIndex(const Band& detail, const CompiledBand& dc)
    {
        // Kept per band and not per dataset, as two bands can match the same dataset by different
        // fields; run() empties it, so each pass reads afresh.
        auto found = detailIndex_.find(&detail);
        if (found != detailIndex_.end())
            return found->second;
        DetailIndex& index = detailIndex_[&detail];
        const std::size_t ds = std::size_t(dc.dataset);
        DataSource* src = src_[ds];
        const auto& used = usedFields_[ds];
        // Reads the cursor directly, whatever the frozen flag says, and leaves it at the end.
        for (src->first(); !src->eof(); src->next()) {
            std::vector<QVariant> row(snapshots_[ds].size());
            for (int f : used)
                row[std::size_t(f)] = src->value(f);
            index.rows[keyText(src->value(dc.detailField))].push_back(index.values.size());
            index.values.push_back(std::move(row));
        }
        return index;
    }

    void snapshot(int ds)
    {
        const std::size_t i = std::size_t(ds);
        hasSnapshot_[i] = true;
        if (frozen_[i])
            return; // already holds the row being printed
        const DataSource* src = src_[i];
        auto& snap = snapshots_[i];
        for (int f : usedFields_[i])
            snap[std::size_t(f)] = src->value(f);
    }

    void closeGroups(const std::vector<const Group*>& groups, std::size_t from)
    {
        // From the innermost group outwards: with three groups and from = 1, the footers of levels
        // 2 and 1 print.
        for (std::size_t i = groups.size(); i-- > from;)
            if (groups[i]->footer)
                printBand(*groups[i]->footer, true);
    }

    // Opens the groups from the outermost changed level inwards, each with its page break, cleared
    // totals and header, while the dataset stands on the first row of the new group.
    void openGroups(const std::vector<const Group*>& groups, std::size_t from, const Band& band,
                    CompiledBand& data)
    {
        for (std::size_t i = from; i < groups.size(); ++i) {
            const Group& g = *groups[i];
            CompiledGroup& cg = groups_[&g];
            const bool newPage =
                g.startNewPage || (cg.newPageIf && cg.newPageIf->evaluateBool(*this));
            // A page without body bands is used as it is, so the first group does not leave an
            // empty page before it.
            if (newPage && hasContent_) {
                resetPending_ = g.resetPageNumber;
                endPage(false);
                startPage();
            } else if (g.resetPageNumber && !hasContent_) {
                pages_.back().number = 1;
            }
            // Cleared after the page break, because the footer of the ended page may still show
            // the old totals.
            for (int a : groupResets_[&g])
                aggs_[std::size_t(a)].reset();
            data.line = 0;
            // A group header does not stay alone at the foot of a page: it needs the inner
            // headers and one row below it.
            double keepWith = band.height;
            // With a row of 5 and an inner header of 6, the outer header asks for 11 below it and
            // the inner one for 5.
            for (std::size_t j = i + 1; j < groups.size(); ++j)
                keepWith += groups[j]->header ? groups[j]->header->height : 0.0;
            if (g.header)
                printBand(*g.header, true, keepWith);
        }
    }

    // Groups break where neighbouring rows differ, so a value that comes back later opens a new
    // group; the dataset has to arrive in group order. With no rows, neither headers nor footers
    // print.
    void runGrouped(const std::vector<const Group*>& groups, const Band& band)
    {
        CompiledBand& cb = bands_[&band];
        DataSource* src = src_[std::size_t(cb.dataset)];
        const std::size_t ds = std::size_t(cb.dataset);
        std::vector<QVariant> current(groups.size());
        std::vector<QVariant> values(groups.size());
        bool open = false;
        cb.line = 0;
        frozen_[ds] = false;
        for (src->first(); !src->eof(); src->next()) {
            for (std::size_t i = 0; i < groups.size(); ++i)
                values[i] = groups_[groups[i]].condition->evaluate(*this);
            // The outermost level whose value differs; groups.size() stands for none. It and the
            // levels inside it start anew, so with region and city a new region reopens the city
            // even when its name is the same.
            std::size_t changed = groups.size();
            if (!open)
                changed = 0;
            else
                for (std::size_t i = 0; i < groups.size() && changed == groups.size(); ++i)
                    if (!sameValue(values[i], current[i]))
                        changed = i;
            if (changed < groups.size()) {
                if (open) {
                    // Footers print the group's last row, which the cursor has already left.
                    frozen_[ds] = true;
                    closeGroups(groups, changed);
                    frozen_[ds] = false;
                }
                openGroups(groups, changed, band, cb);
                current = values;
                open = true;
            }
            printRow(band, cb);
        }
        if (open) {
            // Stays set after the last footers, so the summary and the last page footer read the
            // last row too.
            frozen_[ds] = true;
            closeGroups(groups, 0);
        }
    }

    const Layout& layout_;
    const std::vector<DataSource*>& available_;
    const Variables& variables_;
    const FormatSettings& settings_;

    std::vector<DataSource*> src_;
    std::vector<bool> frozen_;
    std::vector<bool> hasSnapshot_; // a row of the dataset has been printed
    std::unordered_map<const Band*, DetailIndex> detailIndex_;
    std::vector<std::vector<QVariant>> snapshots_;
    std::vector<std::vector<int>> usedFields_;
    std::vector<Var> vars_;
    std::vector<Aggregator> aggs_;
    std::vector<int> pageAggs_;
    std::unordered_map<const Group*, std::vector<int>> groupResets_;
    std::vector<std::pair<const Band*, int>> pendingFeeds_;
    std::unordered_map<const Band*, CompiledBand> bands_;
    std::unordered_map<const Group*, CompiledGroup> groups_;
    bool usesTotalPages_ = false;

    // These three describe the place being compiled; aggregate() reads them to bind a total.
    Scope hostScope_ = Scope::Report;
    const Group* hostGroup_ = nullptr;
    const Band* hostDefaultData_ = nullptr;

    std::vector<PreparedPage> pages_;
    std::vector<int> knownTotals_;
    // Where the next band goes, counted from the top of the page; bottom_ is the limit for body
    // bands on it.
    double y_ = 0;
    double bottom_ = 0;
    bool hasContent_ = false;
    bool resetPending_ = false;
    // The row of labels being filled across the page: its band, the next column, its top and
    // the height of its tallest label so far.
    struct LabelRow {
        const Band* band = nullptr;
        int column = 0;
        double top = 0;
        double height = 0;
    } labels_;
    bool inSummary_ = false;           // printing the report summary and its children
    bool columnHeaderPending_ = false; // the page has not printed its column captions yet
    bool pageHasList_ = false;         // the page holds bands of the list
    int line_ = 0;
};

// Gives each page the total of its own numbering run, where a new run begins at a page numbered 1:
// numbers 1, 2, 3, 1, 2 give 3, 3, 3, 2, 2. No pages give an empty list.
std::vector<int> numberingTotals(const std::vector<PreparedPage>& pages)
{
    std::vector<int> totals(pages.size(), 0);
    std::size_t start = 0;
    for (std::size_t i = 1; i <= pages.size(); ++i) {
        if (i == pages.size() || pages[i].number == 1) {
            for (std::size_t j = start; j < i; ++j)
                totals[j] = int(i - start) + pages[start].number - 1;
            start = i;
        }
    }
    return totals;
}

} // namespace

Engine::Engine() = default;
Engine::~Engine() = default;

void Engine::setLayout(Layout layout)
{
    layout_ = std::move(layout);
}

void Engine::loadFromFile(const QString& path)
{
    layout_ = Layout::loadFromFile(path);
}

void Engine::loadFromData(const QByteArray& data)
{
    layout_ = Layout::loadFromData(data);
}

QString Engine::reportName() const
{
    return reportName_.isEmpty() ? layout_.name : reportName_;
}

// Keeps a pointer, so the source must outlive its registration; a source already there under the
// same name, case ignored, is replaced.
void Engine::addDataSource(DataSource& source)
{
    removeDataSource(source.userName());
    sources_.push_back(&source);
}

void Engine::removeDataSource(const QString& userName)
{
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                  [&](DataSource* s) {
                                      return s->userName().compare(userName, Qt::CaseInsensitive) ==
                                             0;
                                  }),
                   sources_.end());
}

DataSource* Engine::dataSource(const QString& userName) const
{
    for (DataSource* s : sources_)
        if (s->userName().compare(userName, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

std::vector<DataSource*> Engine::usedDataSources() const
{
    std::vector<DataSource*> out;
    // A name without a source is passed over here; a band or chart that needs it fails with an
    // error in compile().
    for (const QString& name : layout_.usedDatasets())
        if (DataSource* s = dataSource(name))
            out.push_back(s);
    return out;
}

void Engine::openUsedDataSources()
{
    for (DataSource* s : usedDataSources())
        s->openForReport();
}

PreparedReport Engine::prepare()
{
    // Runs before anything is bound, so the hook can still change sources, variables or the
    // layout.
    if (beginReport_)
        beginReport_(*this);
    // Datasets open before expressions bind to their fields: a database dataset learns its
    // fields only when it opens.
    openUsedDataSources();
    Builder builder(layout_, sources_, variables_, settings_);
    builder.compile();
    // Expressions may have bound datasets beyond those opened above; for one that is open already
    // the call returns at once.
    for (DataSource* s : builder.boundSources())
        s->openForReport();
    PreparedReport report;
    report.name = reportName();
    report.dateFormat = settings_.dateFormat;
    report.pages = builder.run({});
    // The first pass supplies the totals for the second. They are worked out once more below for
    // the pages returned.
    if (builder.usesTotalPages())
        report.pages = builder.run(numberingTotals(report.pages));
    const std::vector<int> totals = numberingTotals(report.pages);
    for (std::size_t i = 0; i < report.pages.size(); ++i)
        report.pages[i].total = totals[i];
    for (DataSource* s : builder.boundSources())
        if (s->closeAfterReport())
            s->close();
    if (endReport_)
        endReport_(*this);
    return report;
}

} // namespace report
