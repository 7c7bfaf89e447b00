// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UDocLayoutAdaptation.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/report/Layout.h"

namespace {

using report::ReportObject;

struct Column {
    const char* caption;
    const char* value;
    ReportObject* captionObject = nullptr;
    ReportObject* valueObject = nullptr;
    bool visible = true;

    bool present() const { return captionObject || valueObject; }
    double width() const
    {
        return valueObject ? valueObject->width() : captionObject ? captionObject->width() : 0;
    }
    double left() const
    {
        return valueObject ? valueObject->left() : captionObject ? captionObject->left() : 0;
    }
    void setVisible(bool on)
    {
        visible = on;
        for (ReportObject* o : {captionObject, valueObject})
            if (o)
                o->setVisible(on);
    }
    void place(double left, double width)
    {
        for (ReportObject* o : {captionObject, valueObject})
            if (o) {
                o->setLeft(left);
                o->setWidth(width);
            }
    }
};

Column column(const report::Layout& layout, const char* caption, const char* value)
{
    Column c{caption, value};
    c.captionObject = layout.findObject(QLatin1String(caption));
    c.valueObject = layout.findObject(QLatin1String(value));
    return c;
}

void show(const report::Layout& layout, std::initializer_list<const char*> names, bool visible)
{
    for (const char* name : names)
        if (ReportObject* o = layout.findObject(QLatin1String(name)))
            o->setVisible(visible);
}

// The footer tops of the standard layouts were drawn in the designer's screen units, 96 to the
// inch; the rows are 22 of them apart.
constexpr double kDesignUnit = 25.4 / 96.0;
constexpr std::array<std::array<int, 3>, 6> kFooterTops = {{
    {10, 54, 80},   // after tax: T = 0, 1, 2
    {32, 76, 102},  // amount paid
    {54, 98, 124},  // amount due
    {76, 120, 146}, // exchange rate
    {98, 142, 168}, // total in foreign currency
    {120, 164, 190} // balance in foreign currency
}};

// The shaded box behind number, date and references closes under the last of its rows that
// prints, so the rows switched off leave no empty end.
void fitDetailsBox(const report::Layout& layout)
{
    ReportObject* box = layout.findObject(QStringLiteral("rctDetails"));
    if (!box)
        return;
    for (const report::Band* band : layout.bands()) {
        const auto& objects = band->objects;
        if (std::none_of(objects.begin(), objects.end(),
                         [box](const auto& o) { return o.get() == box; }))
            continue;
        double bottom = -1;
        for (const auto& o : objects)
            if (o.get() != box && o->isVisible() && box->geometry().contains(o->geometry()))
                bottom = std::max(bottom, o->top() + o->height());
        if (bottom > box->top())
            box->setHeight(bottom + 1 - box->top());
        return;
    }
}

} // namespace

double FooterRowTop(int row, int taxType)
{
    const int t = std::clamp(taxType, 0, 2);
    return kFooterTops.at(std::size_t(row)).at(std::size_t(t)) * kDesignUnit;
}

void AdaptStandardLayout(report::Layout& layout, const TDocLayoutSettings& settings)
{
    const int taxType = settings.TaxType;
    const auto enabled = [&](const char* name) {
        return !settings.ColumnEnabled || settings.ColumnEnabled(QLatin1String(name));
    };

    // 1. Ship-to block.
    show(layout,
         {"fldShipToName", "fldShipToAddress", "lblBillTo", "lblShipTo", "fldShipToAttnTo",
          "fldShipToTel"},
         settings.ShowShipTo);

    // The company's own header and footer fields, caption and value.
    show(layout, {"lblHMemo1", "txtHMemo1"}, settings.HeaderMemo1);
    show(layout, {"lblHMemo2", "txtHMemo2"}, settings.HeaderMemo2);
    show(layout, {"lblFMemo1", "txtFMemo1"}, settings.FooterMemo1);
    show(layout, {"lblFMemo2", "txtFMemo2"}, settings.FooterMemo2);

    fitDetailsBox(layout);

    // 2. Line columns: serial number and product ID from the left, the others from the right
    // edge inwards, and the description between them.
    Column serial = column(layout, "lblSNo", "DocBodySerialNo");
    Column product = column(layout, "lblProductID", "DocBodyProductID");
    Column description = column(layout, "lblDescription", "DocBodyDescription");
    Column qty = column(layout, "lblQty", "DocBodyQty");
    Column um = column(layout, "UM", "DocBodyUM");
    Column price = column(layout, "lblUnitPrice", "DocBodyUnitPrice");
    // The discount columns, between the amount and the unit price, print only where the
    // company has switched them on.
    Column discountAmt = column(layout, "lblDiscountAmt", "DocBodyDiscountAmt");
    Column discount = column(layout, "lblDiscount", "DocBodyDiscount");
    Column amount = column(layout, "lblAmount", "DocBodyAmount");
    Column tax1 = column(layout, "lblTax1", "DocBodyTax1");
    Column tax2 = column(layout, "lblTax2", "DocBodyTax2");

    const double bandWidth = std::max(0.0, layout.page.size().width() - layout.page.marginLeft -
                                               layout.page.marginRight);

    serial.setVisible(enabled("SerialNo"));
    product.setVisible(enabled("ProductID"));
    tax2.setVisible(taxType == 2);
    tax1.setVisible(taxType > 0);
    amount.setVisible(true);
    discountAmt.setVisible(enabled("DiscountAmt"));
    discount.setVisible(enabled("Discount"));
    price.setVisible(enabled("UnitPrice"));
    um.setVisible(enabled("UI"));
    qty.setVisible(enabled("Qty"));
    description.setVisible(true);

    // The right edge the columns are set against: the second tax column's right edge (it is
    // placed there itself when it prints); a layout without that column keeps the right edge of
    // its other line columns, and one with none of them the band's.
    double right = 0;
    if (tax2.present()) {
        right = tax2.left() + tax2.width();
    } else {
        bool any = false;
        for (const Column* c : {&tax1, &amount, &discountAmt, &discount, &price, &um, &qty})
            if (c->present()) {
                right = std::max(right, c->left() + c->width());
                any = true;
            }
        if (!any)
            right = bandWidth;
    }
    right = std::clamp(right, 0.0, bandWidth);

    std::vector<Column*> fromLeft;
    for (Column* c : {&serial, &product})
        if (c->present() && c->visible)
            fromLeft.push_back(c);
    std::vector<Column*> fromRight;
    for (Column* c : {&tax2, &tax1, &amount, &discountAmt, &discount, &price, &um, &qty})
        if (c->present() && c->visible)
            fromRight.push_back(c);

    double fixed = 0;
    for (const Column* c : fromLeft)
        fixed += c->width();
    for (const Column* c : fromRight)
        fixed += c->width();
    // When the columns leave the description less than its readable width, they all give up
    // the same share of theirs, so nothing is pushed out of the band.
    const double minDescription = std::min(kMinDescriptionWidth, right / 2);
    const double scale = fixed > 0 && right - fixed < minDescription
                             ? std::max(0.0, right - minDescription) / fixed
                             : 1.0;

    double x = 0;
    for (Column* c : fromLeft) {
        const double w = c->width() * scale;
        c->place(x, w);
        x += w;
    }
    for (Column* c : fromRight) {
        const double w = c->width() * scale;
        c->place(right - w, w);
        right -= w;
    }
    if (description.present())
        description.place(x, std::max(0.0, right - x));

    // 3. Footer rows of the tax type.
    show(layout, {"lblAmountTax2", "DocMainAmountTax2"}, taxType == 2);
    show(layout,
         {"lblAmountTax", "DocMainAmountTax", "lblAmountBeforeTax", "DocMainAmountBeforeTax"},
         taxType > 0);
    const std::array<std::vector<const char*>, 6> rows = {{
        {"lblAmountAfterTax", "DocMainAmountAfterTax"},
        {"lblAmountPaid", "DocMainAmountPaid"},
        {"lblAmountDue", "DocMainAmountDue"},
        {"lblFCurrXRate"},
        {"lblFTotAftTaxFCurr", "FTotAftTaxFCurr"},
        {"lblBalDueFCurr", "FBalDueFCurr"},
    }};
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (const char* name : rows[row])
            if (ReportObject* o = layout.findObject(QLatin1String(name)))
                o->setTop(FooterRowTop(int(row), taxType));
}
