// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The words that layout and prepared report files write for enum values.
#pragma once

#include <initializer_list>
#include <optional>
#include <utility>

#include <QString>
#include <QStringList>

#include "platform/report/Layout.h"

namespace report {

// Maps enum values to the words stored in files and back, through one table per enum. wordOf turns
// a value into its word when writing, valueOf turns a word back when reading, and wordList joins a
// table's words for error messages. Because both directions use the same table, a word that is
// changed here can no longer be read from files saved with the former one.
template <typename E> using Words = std::initializer_list<std::pair<E, const char*>>;

// A kind absent from this table would be written as an empty word, so a new enum value needs its
// entry here too.
const Words<BandKind> kBandKinds = {
    {BandKind::ReportTitle, "reportTitle"},   {BandKind::PageHeader, "pageHeader"},
    {BandKind::ColumnHeader, "columnHeader"}, {BandKind::MasterData, "masterData"},
    {BandKind::DetailData, "detailData"},     {BandKind::GroupHeader, "groupHeader"},
    {BandKind::GroupFooter, "groupFooter"},   {BandKind::Child, "child"},
    {BandKind::ColumnFooter, "columnFooter"}, {BandKind::ReportSummary, "reportSummary"},
    {BandKind::PageFooter, "pageFooter"}};
const Words<HAlign> kHAligns = {{HAlign::Left, "left"},
                                {HAlign::Center, "center"},
                                {HAlign::Right, "right"},
                                {HAlign::Justify, "justify"}};
const Words<VAlign> kVAligns = {
    {VAlign::Top, "top"}, {VAlign::Center, "center"}, {VAlign::Bottom, "bottom"}};
const Words<Stretch> kStretches = {
    {Stretch::None, "none"}, {Stretch::Grow, "grow"}, {Stretch::Band, "band"}};
const Words<ImageSource> kImageSources = {{ImageSource::None, "none"},
                                          {ImageSource::Field, "field"},
                                          {ImageSource::Embedded, "embedded"}};
const Words<ImageFit> kImageFits = {{ImageFit::Stretch, "stretch"},
                                    {ImageFit::KeepAspect, "keepAspect"},
                                    {ImageFit::Original, "original"}};
const Words<LineStyle> kLineStyles = {
    {LineStyle::Solid, "solid"}, {LineStyle::Dash, "dash"}, {LineStyle::Dot, "dot"}};
const Words<ChartKind> kChartKinds = {{ChartKind::HorizontalBar, "horizontalBar"},
                                      {ChartKind::VerticalBar, "verticalBar"},
                                      {ChartKind::Pie, "pie"}};
const Words<DisplayKind> kDisplayKinds = {{DisplayKind::None, "none"},
                                          {DisplayKind::Number, "number"},
                                          {DisplayKind::DateTime, "dateTime"}};
// Case matters here: valueOf accepts "A4" and "custom" but finds nothing for "a4" or "Custom".
const Words<PageSetup::Paper> kPapers = {{PageSetup::Paper::A4, "A4"},
                                         {PageSetup::Paper::A5, "A5"},
                                         {PageSetup::Paper::Letter, "Letter"},
                                         {PageSetup::Paper::Legal, "Legal"},
                                         {PageSetup::Paper::Custom, "custom"}};

// Searches in table order and returns an empty string for a value without an entry; it reports no
// error, so the tables must cover their enums.
template <typename E> QString wordOf(const Words<E>& words, E value)
{
    for (const auto& [v, w] : words)
        if (v == value)
            return QLatin1String(w);
    return {};
}

template <typename E> QString wordList(const Words<E>& words)
{
    QStringList list;
    for (const auto& entry : words)
        list << QLatin1String(entry.second);
    return list.join(QStringLiteral(", "));
}

// The comparison is exact, and an unknown word gives nullopt, which leaves the caller to raise the
// error with its position in the file.
template <typename E> std::optional<E> valueOf(const Words<E>& words, QStringView word)
{
    for (const auto& [v, w] : words)
        if (word == QLatin1String(w))
            return v;
    return std::nullopt;
}

// Unlike the tables above, whose words a layout uses as attribute values, these are the element
// names of its objects, such as text or chart.
const Words<ObjectKind> kObjectKinds = {{ObjectKind::Text, "text"},
                                        {ObjectKind::Image, "image"},
                                        {ObjectKind::Line, "line"},
                                        {ObjectKind::Rectangle, "rectangle"},
                                        {ObjectKind::Chart, "chart"}};

} // namespace report
