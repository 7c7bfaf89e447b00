// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/Layout.h"

#include <QFile>
#include <QStringList>

#include "platform/report/Error.h"
#include "platform/report/Expression.h"

namespace report {

// Reads files under a size limit, turns paper settings into a page size, and walks a layout's tree
// of bands. bands() flattens that tree into one list, which the two find methods search and
// usedDatasets scans. To learn which datasets are read, usedDatasets compiles the expressions it
// finds against a resolver that accepts any name and notes it; the compiled results are thrown
// away.
QByteArray readLimitedFile(QFile& file, const QString& what)
{
    const auto tooLarge = [&] {
        return Error(QStringLiteral("The %1 %2 is larger than %3 MB")
                         .arg(what, file.fileName())
                         .arg(kMaxFileSize / (1024 * 1024)));
    };
    if (file.size() > kMaxFileSize)
        throw tooLarge();
    // A pipe or device tells no size: read one byte past the limit to know.
    QByteArray data = file.read(kMaxFileSize + 1);
    if (data.size() > kMaxFileSize)
        throw tooLarge();
    return data;
}

ReportObject::~ReportObject() = default;

bool ImageObject::embedFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Reading comes before the assignment, so when the file is too large and this throws, the
    // former picture and source stay as they were.
    data = readLimitedFile(file, QStringLiteral("picture"));
    source = ImageSource::Embedded;
    return true;
}

QSizeF PageSetup::size() const
{
    QSizeF s;
    switch (paper) {
    case Paper::A4:
        s = QSizeF(210, 297);
        break;
    case Paper::A5:
        s = QSizeF(148, 210);
        break;
    case Paper::Letter:
        s = QSizeF(215.9, 279.4);
        break;
    case Paper::Legal:
        s = QSizeF(215.9, 355.6);
        break;
    case Paper::Custom:
        s = customSize;
        break;
    }
    // The sizes above are portrait, and a custom size is turned as well: A4 in landscape gives 297
    // by 210.
    return landscape ? s.transposed() : s;
}

Layout::Layout() = default;
Layout::~Layout() = default;
// Moving hands over the pointers, not the bands, so a Band or ReportObject address taken earlier
// stays valid and belongs to the new layout.
Layout::Layout(Layout&&) noexcept = default;
Layout& Layout::operator=(Layout&&) noexcept = default;

namespace {

// Adds a band before what hangs from it: its details with their own subtrees, then its child band.
// Null is accepted, so callers pass optional bands unchecked.
void collectBand(Band* band, std::vector<Band*>& out)
{
    if (!band)
        return;
    out.push_back(band);
    for (const auto& d : band->details)
        collectBand(d.get(), out);
    collectBand(band->child.get(), out);
}

void collectSection(const Section& s, std::vector<Band*>& out)
{
    if (s.group) {
        collectBand(s.group->header.get(), out);
        collectSection(s.group->body, out);
        collectBand(s.group->footer.get(), out);
    }
    collectBand(s.data.get(), out);
}

// Accepts every name and records the datasets it is asked about.
class CollectingResolver : public Resolver {
public:
    QStringList datasets;
    int dataset(const QString& name) override
    {
        // Names differing only in case count as one dataset and the first spelling is kept:
        // "Orders" then "orders" leaves one entry.
        if (!datasets.contains(name, Qt::CaseInsensitive))
            datasets << name;
        return 0;
    }
    int field(int, const QString&) override { return 0; }
    int variable(const QString&) override { return 0; }
    int aggregate(AggregateKind, std::unique_ptr<Expression>, const QString&) override { return 0; }
};

// Compiling is done for its calls to the resolver; names noted before a broken expression throws
// stay in the list.
void scanExpression(const QString& text, CollectingResolver& r)
{
    if (text.trimmed().isEmpty())
        return;
    try {
        Expression::compile(text, QString(), r);
    } catch (const Error&) {
        // A broken expression is reported when the report is prepared, with its object's name.
    }
}

void scanTemplate(const QString& text, CollectingResolver& r)
{
    try {
        // The split alternates plain text and expressions, so the expressions sit at 1, 3, 5 and
        // so on.
        const QStringList parts = TextTemplate::split(text, QString());
        for (qsizetype i = 1; i < parts.size(); i += 2)
            scanExpression(parts[i], r);
    } catch (const Error&) {
    }
}

// Covers only what belongs to groups; the bands inside them are reached through bands() in
// usedDatasets.
void scanSection(const Section& s, CollectingResolver& r)
{
    if (s.group) {
        scanExpression(s.group->condition, r);
        scanExpression(s.group->startNewPageIf, r);
        scanSection(s.group->body, r);
    }
}

} // namespace

std::vector<Band*> Layout::bands() const
{
    std::vector<Band*> out;
    collectBand(reportTitle.get(), out);
    collectBand(pageHeader.get(), out);
    collectBand(columnHeader.get(), out);
    for (const Section& s : body)
        collectSection(s, out);
    collectBand(columnFooter.get(), out);
    collectBand(reportSummary.get(), out);
    collectBand(pageFooter.get(), out);
    return out;
}

// The first match in printing order wins, ignoring case. The object stays owned by its band, and
// null means no match.
ReportObject* Layout::findObject(const QString& objectName) const
{
    for (Band* band : bands())
        for (const auto& o : band->objects)
            if (o->name().compare(objectName, Qt::CaseInsensitive) == 0)
                return o.get();
    return nullptr;
}

Band* Layout::findBand(const QString& bandName) const
{
    for (Band* band : bands())
        if (band->name.compare(bandName, Qt::CaseInsensitive) == 0)
            return band;
    return nullptr;
}

QStringList Layout::usedDatasets() const
{
    CollectingResolver r;
    // Group conditions belong to no band, so the loop over bands() below would miss them.
    for (const Section& s : body)
        scanSection(s, r);
    for (Band* band : bands()) {
        if (!band->dataset.isEmpty())
            r.dataset(band->dataset);
        scanExpression(band->visibleIf, r);
        for (const auto& o : band->objects) {
            scanExpression(o->visibleIf(), r);
            switch (o->kind()) {
            case ObjectKind::Text:
                scanTemplate(static_cast<TextObject&>(*o).text, r);
                break;
            case ObjectKind::Image:
                scanExpression(static_cast<ImageObject&>(*o).field, r);
                break;
            case ObjectKind::Chart: {
                const auto& chart = static_cast<ChartObject&>(*o);
                if (!chart.dataset.isEmpty())
                    r.dataset(chart.dataset);
                scanExpression(chart.labels, r);
                scanTemplate(chart.title, r);
                for (const auto& s : chart.series) {
                    scanTemplate(s.title, r);
                    scanExpression(s.values, r);
                }
                break;
            }
            case ObjectKind::Line:
            case ObjectKind::Rectangle:
                break;
            }
        }
    }
    return r.datasets;
}

} // namespace report
