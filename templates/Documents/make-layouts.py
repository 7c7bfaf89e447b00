#!/usr/bin/env python3
# SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
"""Writes the document layouts: Standard/ (adapted to the company when they load) and Custom/
(printed as they are, so they hide by their own expressions what the company has switched off).

Every priced document shares one letterhead, recipient, details, line table and totals design;
the other kinds (deliveries, letters, faxes, job sheets, vouchers) share the letterhead and the
page footer. Run it again after changing the design: python3 make-layouts.py
"""
import os
from xml.sax.saxutils import escape, quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))

ACCENT = "#1f3a5f"
SHADE = "#eef2f7"
RULE = "#c9d2dc"
MUTED = "#555555"
WIDTH = 180.0  # A4 less 15 mm margins on each side

# Footer rows in the designer's units (96 to the inch), as the adaptation step places them.
UNIT = 25.4 / 96.0

# True while the Custom set is written: its files are printed without adaptation.
CUSTOM = False
TAX_TYPE = '"Own Company"."TaxTypeID"'


def u(units):
    return round(units * UNIT, 2)


def num(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def text(name, left, top, width, height, content, **attrs):
    a = {"name": name, "left": num(left), "top": num(top), "width": num(width),
         "height": num(height)}
    a.update({k: str(v) for k, v in attrs.items()})
    return "    <text %s>%s</text>" % (
        " ".join("%s=%s" % (k, quoteattr(v)) for k, v in a.items()), escape(content))


def element(kind, name, left, top, width, height, **attrs):
    a = {"name": name, "left": num(left), "top": num(top), "width": num(width),
         "height": num(height)}
    a.update({k: str(v) for k, v in attrs.items()})
    return "    <%s %s/>" % (kind, " ".join("%s=%s" % (k, quoteattr(v)) for k, v in a.items()))


def band(kind, name, height, objects, extra="", children=""):
    return '  <band kind="%s" name="%s" height="%s"%s>\n%s%s\n  </band>' % (
        kind, name, num(height), extra, "\n".join(objects), children)


COMPANY = '"Own Company"'


def letterhead(title_expr, prefix=""):
    """Company name, letterhead, tax number and logo, and the document's title under them."""
    return [
        text(prefix + "txtCompanyName", 0, 0, 125, 8, "[%s.\"Name\"]" % COMPANY, size=16,
             bold="true", color=ACCENT),
        # The tax number follows the letterhead's own lines, however many it has, unless the
        # letterhead holds it already.
        text(prefix + "txtLetterhead", 0, 8.5, 125, 19,
             "[%s.\"Letter head\"]\n[IIF((Trim(%s.\"Tax Reg#\") <> '') AND "
             "(Pos(Trim(%s.\"Tax Reg#\"), %s.\"Letter head\") = 0), 'Tax Reg# ' & "
             "%s.\"Tax Reg#\", '')]" % (COMPANY, COMPANY, COMPANY, COMPANY, COMPANY), size=8.5,
             color=MUTED),
        element("image", prefix + "imgLogo", 130, 0, 50, 24, source="field",
                field="%s.\"Logo\"" % COMPANY, fit="keepAspect"),
        text(prefix + "txtDocTitle", 0, 29, WIDTH, 11, title_expr, size=20, bold="true",
             color=ACCENT),
        element("line", prefix + "linTitle", 0, 41, WIDTH, 0, penWidth=0.5, color=ACCENT),
    ]


def page_footer(doc_expr):
    return band("pageFooter", "PageFooter", 8, [
        element("line", "linFooter", 0, 1, WIDTH, 0, penWidth=0.2, color=RULE),
        text("txtFooterLeft", 0, 2, 130, 5, "[%s.\"Name\"]   %s" % (COMPANY, doc_expr),
             size=7.5, color=MUTED),
        text("txtPageNo", 130, 2, 50, 5, "Page [Page] of [TotalPages]", size=7.5,
             color=MUTED, hAlign="right"),
    ])


def continued_header(doc_expr):
    return band("pageHeader", "PageHeader", 11, [
        text("txtPHCompany", 0, 0, 90, 6, "[%s.\"Name\"]" % COMPANY, size=9, bold="true",
             color=ACCENT),
        text("txtPHDocument", 90, 0, 90, 6, doc_expr + " (continued)", size=9,
             hAlign="right"),
        element("line", "linPageHeader", 0, 7, WIDTH, 0, penWidth=0.3, color=RULE),
    ], extra=' printOnFirstPage="false"')


def details(rows, top=46.5, pitch=5.0):
    """The box of number, date and references at the right of the recipient.

    A row named "=X" gives its objects the names lblX and txtX, for the adaptation to find."""
    # Printed unadapted, the custom set shades the rows that always print; the company's own
    # header fields follow under them where it fills them in.
    shaded = [r for r in rows if not (CUSTOM and r[0].startswith("=HMemo"))]
    objs = [element("rectangle", "rctDetails", 121, top, 59, 2 + pitch * len(shaded),
                    penWidth=0, color=SHADE, fill=SHADE)]
    for i, (name, label, value) in enumerate(rows):
        y = top + 1 + pitch * i
        lbl, txt = ("lbl" + name[1:], "txt" + name[1:]) if name.startswith("=") else \
            ("lblDoc" + name, "txtDoc" + name)
        extra = {}
        if CUSTOM and name.startswith("=HMemo"):
            # Printed unadapted: an own header field the company leaves empty takes no row.
            extra["visibleIf"] = "Trim(Document.%s) <> ''" % name[1:]
        objs.append(text(lbl, 123, y, 24, pitch, label, size=8, color=MUTED, **extra))
        objs.append(text(txt, 147, y, 32, pitch, value, size=8.5,
                         bold="true" if i == 0 else "false", **extra))
    return objs


DOC_DETAILS = [
    ("Number", "Number", "[Document.HDocNo]"),
    ("Date", "[lhDate]", "[DateToStr(Document.HDocDate)]"),
    ("YourRef", "[lhYourRef]", "[Document.HCustVendRef]"),
    ("OurRef", "[lhOurRef]", "[Document.HOwnRef]"),
    ("Terms", "[lhTerms]", "[Document.RCreditTermsText]"),
    ("SalesPerson", "[lhSalesPerson]", "[Document.HSalespersonName]"),
    ("JobCode", "[lhJobCode]", "[Document.HJobNo]"),
    # The company's own header fields; the adaptation hides those it has switched off.
    ("=HMemo1", "[lhMemo1]", "[Document.HMemo1]"),
    ("=HMemo2", "[lhMemo2]", "[Document.HMemo2]"),
]
DOC_DETAILS_PITCH = 4.6


def recipient_blocks(bill_label, ship_label, up=0.0):
    # The attention and telephone lines hold their own captions ("Attention : ", "Tel : ").
    attn = "[%s]"
    return [shifted(o, up) for o in [
        text("lblBillTo", 0, 47, 60, 4.5, bill_label, size=7.5, bold="true", color=MUTED),
        text("txtRName", 0, 52, 60, 5, "[Document.RName]", size=10, bold="true"),
        text("txtRAddress", 0, 57, 60, 18, "[Document.RAddress]", size=9),
        text("txtRAttention", 0, 75.5, 60, 4.5, attn % "Document.HAttentionTo", size=8.5),
        text("lblShipTo", 62, 47, 57, 4.5, ship_label, size=7.5, bold="true", color=MUTED),
        text("fldShipToName", 62, 52, 57, 5, "[Document.RShipToName]", size=10, bold="true"),
        text("fldShipToAddress", 62, 57, 57, 18, "[Document.RShipToAddress]", size=9),
        text("fldShipToAttnTo", 62, 75.5, 57, 4.5, attn % "Document.RShipToAttnTo", size=8.5),
        text("fldShipToTel", 62, 80, 57, 4.5,
             "[Document.RShipToTel]",
             size=8.5),
    ]]


def shifted(obj, up):
    """The object's XML with its top moved up by `up` millimetres."""
    if not up:
        return obj
    import re
    return re.sub(r' top="([\d.]+)"', lambda m: ' top="%s"' % num(float(m.group(1)) - up), obj,
                  count=1)


DOC_NAME = "[Document.HDocTypeName] [Document.HDocNo]"
MONEY = "#,##0.00;-#,##0.00"

# Line columns: (caption name, value name, width, caption, value, align, mask[, "hidden"]).
# The widths leave the description room for a short line on one row with two taxes; a column
# too narrow for its figure prints it smaller, never cut.
PRICED_COLUMNS = [
    ("lblSNo", "DocBodySerialNo", 8, "[lbSerialNo]", "[Document.BdySN]", "center", None),
    ("lblProductID", "DocBodyProductID", 20, "[lbProductID]", "[Document.BdyProductID]", "left",
     None),
    ("lblDescription", "DocBodyDescription", None, "[lbDescription]",
     "[Document.BdyDescription]", "left", None),
    ("lblQty", "DocBodyQty", 13, "[lbQty]", "[Document.BdyQty]", "right", "#,##0.###"),
    ("UM", "DocBodyUM", 10, "[lbUM]", "[Document.BdyUM]", "center", None),
    ("lblUnitPrice", "DocBodyUnitPrice", 21, "[lbUnitPrice]", "[Document.BdyUnitPrice]",
     "right", MONEY),
    # Off in the files: the adaptation shows them where the company has switched them on.
    ("lblDiscount", "DocBodyDiscount", 14, "[\"lbDiscount%\"]", "[Document.BdyDiscountRate]",
     "right", "#,##0.##", "hidden"),
    ("lblDiscountAmt", "DocBodyDiscountAmt", 16, "[\"lbDiscount$\"]",
     "[Document.BdyDiscountAmt]", "right", MONEY, "hidden"),
    ("lblAmount", "DocBodyAmount", 24, "[lbAmount]", "[Document.BdyAmount]", "right", MONEY),
    ("lblTax1", "DocBodyTax1", 17, "[%s.\"Tax1Acronym\"]" % COMPANY, "[Document.BdyTaxAmt]",
     "right", MONEY),
    ("lblTax2", "DocBodyTax2", 17, "[%s.\"Tax2Acronym\"]" % COMPANY, "[Document.BdyTax2Amt]",
     "right", MONEY),
]

# Printed unadapted, the custom set shows a tax column only where the company has that tax.
CUSTOM_VISIBLE = {
    "lblTax1": TAX_TYPE + " > 0", "DocBodyTax1": TAX_TYPE + " > 0",
    "lblTax2": TAX_TYPE + " = 2", "DocBodyTax2": TAX_TYPE + " = 2",
}

QUANTITY_COLUMNS = [
    ("lblSNo", "DocBodySerialNo", 10, "[lbSerialNo]", "[Document.BdySN]", "center", None),
    ("lblProductID", "DocBodyProductID", 32, "[lbProductID]", "[Document.BdyProductID]", "left",
     None),
    ("lblDescription", "DocBodyDescription", None, "[lbDescription]",
     "[Document.BdyDescription]", "left", None),
    ("lblQty", "DocBodyQty", 20, "[lbQty]", "[Document.BdyQty]", "right", "#,##0.###"),
    ("UM", "DocBodyUM", 18, "[lbUM]", "[Document.BdyUM]", "center", None),
]


def line_table(columns):
    if CUSTOM:
        # No adaptation places the discount columns: the custom set explains a line's discount
        # under its description instead, where the line has one.
        columns = [c for c in columns if len(c) < 8]
    # Side by side, the hidden columns too, so that the designer shows each where it can be
    # told apart; the adaptation places them all again.
    fixed = sum(c[2] for c in columns if c[2])
    x = 0.0
    captions, values = [], []
    for cap, val, w, cap_text, val_text, align, mask, *hidden in columns:
        w = w if w else WIDTH - fixed
        off = {"visible": "false"} if hidden else {}
        if CUSTOM and cap in CUSTOM_VISIBLE:
            off = {"visibleIf": CUSTOM_VISIBLE[cap]}
        # A caption stays on its one line; one wider than its column prints smaller.
        captions.append(text(cap, x, 0, w, 7, cap_text, size=8.5, bold="true",
                             color="#ffffff", fill=ACCENT, hAlign=align, vAlign="center",
                             padding=1.2, wordWrap="false", **off))
        extra = dict(off)
        if CUSTOM and val in CUSTOM_VISIBLE:
            extra = {"visibleIf": CUSTOM_VISIBLE[val]}
        if mask:
            extra.update({"display": "number", "mask": mask})
        values.append(text(val, x, 0, w, 6, val_text, size=9, hAlign=align, padding=1.2,
                           frame="bottom", frameColor=RULE, frameWidth=0.2,
                           stretch="grow" if val == "DocBodyDescription" else "band", **extra))
        if CUSTOM and val == "DocBodyDescription" and any(c[0] == "lblAmount" for c in columns):
            values.append(text(
                "txtLineDiscount", x, 6, w, 4.3,
                "[\"lbDiscount%%\"] [FormatFloat('#,##0.##', Document.BdyDiscountRate)]   "
                "[\"lbDiscount$\"] [FormatFloat('%s', Document.BdyDiscountAmt)]" % MONEY,
                size=7.5, color=MUTED, padding=1.2,
                visibleIf="Document.BdyDiscountRate <> 0"))
        x += w
    header = band("columnHeader", "LineCaptions", 7.5, captions)
    if CUSTOM:
        # The whole width is ruled, so that a column the company has not switched on leaves
        # no break in the caption bar.
        header = band("columnHeader", "LineCaptions", 7.5, [
            element("rectangle", "rctLineCaptions", 0, 0, WIDTH, 7, penWidth=0, color=ACCENT,
                    fill=ACCENT)] + captions)
    lines = band("masterData", "Lines", 6, values, extra=' dataset="Document" stretch="true"')
    if CUSTOM and any(c[0] == "lblAmount" for c in columns):
        # A line ends under its description, or under its discount where it has one.
        lines = band("masterData", "Lines", 10.3, values,
                     extra=' dataset="Document" stretch="true" shrink="true"')
    return header, lines


def total_row(name_label, name_value, units, label, value, bold=False, shade=False,
              visible_if=None, label_left=105, label_width=47):
    top = u(units)
    a = {"size": 9}
    if bold:
        a["bold"] = "true"
    if shade:
        a["fill"] = SHADE
    if visible_if:
        a["visibleIf"] = visible_if
    objs = [text(name_label, label_left, top, label_width, 5.3, label, hAlign="right",
                 vAlign="center", padding=1.2, **a)]
    if name_value:
        objs.append(text(name_value, 152, top, 28, 5.3, value, hAlign="right", vAlign="center",
                         padding=1.2, display="number", mask=MONEY, **a))
    return objs


FOREIGN = "Document.UseFCurr"


def totals(paid_rows=True):
    objs = []
    taxed = TAX_TYPE + " > 0" if CUSTOM else None
    objs += total_row("lblAmountBeforeTax", "DocMainAmountBeforeTax", 10, "[lfTotBefTax]",
                      "[Document.FTotBefTax]", visible_if=taxed)
    objs += total_row("lblAmountTax", "DocMainAmountTax", 32, "[lfTotTax]", "[Document.FTotTax]",
                      visible_if=taxed)
    objs += total_row("lblAmountTax2", "DocMainAmountTax2", 54, "[lfTotTax2]",
                      "[Document.FTotTax2]", visible_if=TAX_TYPE + " = 2" if CUSTOM else None)
    objs += total_row("lblAmountAfterTax", "DocMainAmountAfterTax", 80, "[lfTotAftTax]",
                      "[Document.FTotAftTax]", bold=True, shade=True)
    if paid_rows:
        objs += total_row("lblAmountPaid", "DocMainAmountPaid", 102, "[lfAmtPaid]",
                          "[Document.FTotReceived]")
        objs += total_row("lblAmountDue", "DocMainAmountDue", 124, "[lfBalDue]",
                          "[Document.FBalDue]", bold=True, shade=True)
    objs += total_row("lblFCurrXRate", None, 146,
                      "Exchange rate: 1 [%s.\"BaseCurrCode\"] = [Document.FCurrXRate] "
                      "[Document.FCurrCode]" % COMPANY, None, visible_if=FOREIGN,
                      label_left=80, label_width=100)
    objs += total_row("lblFTotAftTaxFCurr", "FTotAftTaxFCurr", 168,
                      "[lfTotAftTax] ([Document.FCurrCode])", "[Document.FTotAftTaxFCurr]",
                      visible_if=FOREIGN)
    if paid_rows:
        objs += total_row("lblBalDueFCurr", "FBalDueFCurr", 190,
                          "[lfBalDue] ([Document.FCurrCode])", "[Document.FBalDueFCurr]",
                          bold=True, visible_if=FOREIGN)
    return objs


def remarks_block(width=100):
    """Message, the company's own footer fields and the type's terms, left of the totals."""
    not_empty = "Trim(%s) <> ''"
    objs = [
        text("txtCommentsCaption", 0, 3, width, 5, "[lfComments]", size=8.5, bold="true",
             color=ACCENT, visibleIf=not_empty % "Document.FMessageText"),
        text("txtMessage", 0, 8, width, 18, "[Document.FMessageText]", size=8.5,
             visibleIf=not_empty % "Document.FMessageText"),
    ]
    # The adaptation hides the footer fields the company has switched off; an empty one is
    # left out.
    for i, memo in enumerate(("FMemo1", "FMemo2")):
        y = 27 + 5 * i
        field = "Document." + memo
        objs.append(text("lbl" + memo, 0, y, 28, 5, "[lf%s]" % memo[1:], size=8.5, bold="true",
                         color=MUTED, visibleIf=not_empty % field))
        objs.append(text("txt" + memo, 28, y, width - 28, 5, "[%s]" % field, size=8.5,
                         visibleIf=not_empty % field))
    return objs


def tax_rounding_notes(width=100):
    """Each tax is worked out on the document's total: where the lines' rounded taxes add to
    another figure, say so, so that the printed columns and the total agree on paper."""
    objs = []
    for i, (acronym, line, total, caption, taxed) in enumerate((
            ("Tax1Acronym", "BdyTaxAmt", "FTotTax", "lfTotTax", " > 0"),
            ("Tax2Acronym", "BdyTax2Amt", "FTotTax2", "lfTotTax2", " = 2"))):
        # What the printed column adds to: each line's tax as printed, to the cent.
        lines = "Sum(Round(Document.%s, 2))" % line
        objs.append(text(
            "txtTaxRounding%d" % (i + 1), 0, 38 + 4.5 * i, width, 4.5,
            "[%s.\"%s\"] on the lines adds to [FormatFloat('%s', %s)]; [%s] is worked out on "
            "the total: [FormatFloat('%s', Document.%s)]" % (COMPANY, acronym, MONEY, lines,
                                                             caption, MONEY, total),
            size=7.5, color=MUTED,
            visibleIf="(%s%s) AND (%s <> Round(Document.%s, 2))" % (TAX_TYPE, taxed, lines,
                                                                  total)))
    return objs


def terms_band(children=""):
    """The type's terms across the page under the totals, as long as they are; a type without
    terms leaves no room for them."""
    terms = "Trim(Document.FTermsNConditions)"
    not_empty = terms + " <> ''"
    # Terms that open with a heading line of their own ("TERMS & CONDITIONS") print that line
    # as the heading, in place of the layout's.
    own_heading = ("(Pos('TERMS', UpperCase(Copy(%s, 1, 24))) > 0) AND (Pos('\n', %s) > 0)"
                   % (terms, terms))
    heading = "[IIF(%s, Trim(Copy(%s, 1, Pos('\n', %s) - 1)), 'Terms and Conditions')]" % (
        own_heading, terms, terms)
    body = "[IIF(%s, Trim(Copy(%s, Pos('\n', %s) + 1, Length(%s))), %s)]" % (
        own_heading, terms, terms, terms, terms)
    return band("child", "Terms", 14, [
        text("txtTermsCaption", 0, 3, WIDTH, 5, heading, size=8.5, bold="true",
             color=ACCENT, visibleIf=not_empty),
        text("txtTerms", 0, 8, WIDTH, 5, body, size=7.5,
             color=MUTED, stretch="grow", visibleIf=not_empty),
    ], extra=' stretch="true" shrink="true"', children=children)


def payment_advice():
    rows = [
        ("Customer", "[Document.RName]"),
        ("[Document.HDocTypeName] No#", "[Document.HDocNo]"),
        ("[lhDate]", "[DateToStr(Document.HDocDate)]"),
        ("[lfBalDue]", "[FormatFloat('%s', Document.FBalDue)]" % MONEY),
        ("Amount Enclosed", "________________"),
    ]
    objs = [
        element("line", "linAdviceCut", 0, 2, WIDTH, 0, penWidth=0.3, color=MUTED, style="dash"),
        text("txtAdviceTitle", 0, 4, 100, 6, "PAYMENT ADVICE", size=11, bold="true",
             color=ACCENT),
        text("txtAdviceHint", 0, 10, 100, 5,
             "Please detach and return this part with your payment.", size=8, color=MUTED),
        text("txtAdviceTo", 0, 17, 100, 5, "To: [%s.\"Name\"]" % COMPANY, size=9, bold="true"),
        text("txtAdviceAddress", 0, 22, 100, 16, "[%s.\"Letter head\"]" % COMPANY, size=8.5,
             color=MUTED),
        element("rectangle", "rctAdvice", 105, 4, 75, 32, penWidth=0.2, color=RULE),
    ]
    for i, (label, value) in enumerate(rows):
        y = 6 + 6 * i
        objs.append(text("lblAdvice%d" % i, 107, y, 33, 5.5, label, size=8.5, color=MUTED))
        objs.append(text("txtAdvice%d" % i, 140, y, 38, 5.5, value, size=9, bold="true",
                         hAlign="right"))
    return band("child", "PaymentAdvice", 39, objs, extra=' visibleIf="ShowPymtAdvice"')


def document_title(bill_label, ship_label):
    """Letterhead, recipient and details; the band ends under what prints, so a document
    without description or own header fields wastes no room above its lines."""
    not_empty = "Trim(Document.HDescription) <> ''"
    # Closer under the title than the vouchers, so that a page holds a dozen lines, the totals
    # and the payment advice.
    return band("reportTitle", "Title", 92,
                letterhead("[UpperCase(Document.HDocTypeName)]") +
                recipient_blocks(bill_label, ship_label, up=3) +
                details(DOC_DETAILS, top=43.5, pitch=DOC_DETAILS_PITCH) +
                [text("txtTitleSpace", 0, 81.5, WIDTH, 2.5, ""),
                 text("txtHDescription", 0, 86.5, WIDTH, 5, "[Document.HDescription]", size=9,
                      italic="true", visibleIf=not_empty)],
                extra=' shrink="true"')


def priced_layout(name, bill_label="BILL TO", ship_label="SHIP TO", paid_rows=True,
                  advice=False):
    title = document_title(bill_label, ship_label)
    header, lines = line_table(PRICED_COLUMNS)
    summary = band("reportSummary", "Totals", 62,
                   remarks_block() + tax_rounding_notes() + totals(paid_rows),
                   extra=' stretch="true" shrink="true"',
                   children="\n" + terms_band("\n" + payment_advice() if advice else ""))
    return layout(name, [title, continued_header(DOC_NAME), header, lines, summary,
                         page_footer(DOC_NAME)])


def quantity_layout(name, bill_label, ship_label, sign_caption):
    title = document_title(bill_label, ship_label)
    header, lines = line_table(QUANTITY_COLUMNS)
    objs = remarks_block(110) + [
        text("txtItemCount", 115, 3, 65, 5,
             "Lines: [Count(Lines)]   Total quantity: [FormatFloat('#,##0.###', "
             "Sum(Document.BdyQty))]", size=8.5, hAlign="right"),
        text("txtSignCaption", 115, 30, 65, 5, sign_caption, size=8.5, bold="true",
             color=ACCENT),
        element("line", "linSignName", 115, 44, 65, 0, penWidth=0.3, color=MUTED),
        text("txtSignName", 115, 45, 65, 4.5, "Name and signature", size=7.5, color=MUTED),
        element("line", "linSignDate", 115, 54, 65, 0, penWidth=0.3, color=MUTED),
        text("txtSignDate", 115, 55, 65, 4.5, "Date", size=7.5, color=MUTED),
    ]
    summary = band("reportSummary", "Totals", 62, objs, extra=' stretch="true" shrink="true"',
                   children="\n" + terms_band())
    return layout(name, [title, continued_header(DOC_NAME), header, lines, summary,
                         page_footer(DOC_NAME)])


def letter_layout(name, fax):
    objs = letterhead("[UpperCase(Document.HDocTypeName)]" if fax else "")
    if not fax:
        # A letter has no title of its own: the letterhead rule sits under the company.
        objs = [o for o in objs if "txtDocTitle" not in o and "linTitle" not in o]
        objs.append(element("line", "linTitle", 0, 30, WIDTH, 0, penWidth=0.5, color=ACCENT))
        objs += [
            text("txtLetterDate", 120, 34, 60, 5, "[DateToStr(Document.HDocDate)]", size=10,
                 hAlign="right"),
            text("txtLetterRef", 120, 39, 60, 5,
                 "[IIF(Trim(Document.HOwnRef) <> '', lhOurRef & ' ' & Document.HOwnRef, '')]",
                 size=8.5, hAlign="right", color=MUTED),
            text("txtRName", 0, 38, 100, 5, "[Document.RName]", size=10, bold="true"),
            text("txtRAddress", 0, 43, 100, 20, "[Document.RAddress]", size=10),
            text("txtRAttention", 0, 64, 100, 5,
                 "[Document.HAttentionTo]",
                 size=10),
            text("txtSubject", 0, 74, WIDTH, 6, "[Document.HDescription]", size=11,
                 bold="true"),
            text("txtNumber", 0, 80, WIDTH, 5, "Our reference: [Document.HDocNo]", size=8.5,
                 color=MUTED),
        ]
        height = 88
    else:
        rows = [("To", "[Document.RName]"), ("Attention", "[Document.HAttentionTo]"),
                ("Fax", "[Document.RFax]"), ("Tel", "[Document.RTel]"),
                ("From", "[%s.\"Name\"]" % COMPANY), ("Our Fax", "[%s.\"Fax\"]" % COMPANY),
                ("Date", "[DateToStr(Document.HDocDate)]"), ("Number", "[Document.HDocNo]"),
                ("Pages", "[TotalPages] (including this page)"),
                ("Subject", "[Document.HDescription]")]
        objs.append(element("rectangle", "rctFax", 0, 47, WIDTH, 4 + 6 * len(rows),
                            penWidth=0, color=SHADE, fill=SHADE))
        for i, (label, value) in enumerate(rows):
            y = 49 + 6 * i
            objs.append(text("lblFax%d" % i, 3, y, 30, 6, label, size=9.5, bold="true",
                             color=MUTED))
            objs.append(text("txtFax%d" % i, 33, y, 145, 6, value, size=10))
        height = 55 + 6 * len(rows)
    title = band("reportTitle", "Title", height, objs)
    body = band("reportSummary", "Body", 40, [
        text("txtDear", 0, 0, WIDTH, 6,
             "[IIF(Trim(Document.ContactName) <> '', 'Dear ' & Trim(Document.ContactSal & ' ' & "
             "Document.ContactName) & ',', 'Dear Sir or Madam,')]", size=10),
        text("txtMessage", 0, 8, WIDTH, 12, "[Document.FMessageText]", size=10,
             stretch="grow"),
        text("txtClosing", 0, 24, WIDTH, 6, "Yours sincerely,", size=10),
        text("txtSender", 0, 34, WIDTH, 6,
             "[IIF(Trim(Document.HSalespersonName) <> '', Document.HSalespersonName, "
             "%s.\"Name\")]" % COMPANY, size=10, bold="true"),
    ], extra=' stretch="true"')
    return layout(name, [title, continued_header(DOC_NAME), body, page_footer(DOC_NAME)])


def job_sheet_layout():
    jobs = "Jobs"
    objs = letterhead("JOB SHEET") + [
        text("lblCustomer", 0, 47, 60, 4.5, "CUSTOMER", size=7.5, bold="true", color=MUTED),
        text("txtRName", 0, 52, 60, 5, "[Jobs.RName]", size=10, bold="true"),
        text("txtRAddress", 0, 57, 60, 18, "[Jobs.RAddress]", size=9),
        text("txtRTel", 0, 75.5, 60, 4.5,
             "[IIF(Trim(Jobs.RTel) <> '', 'Tel: ' & Jobs.RTel, '')]", size=8.5),
        text("lblSite", 62, 47, 57, 4.5, "SITE / SHIP TO", size=7.5, bold="true", color=MUTED),
        text("txtShipToName", 62, 52, 57, 5, "[Jobs.RShipToName]", size=10, bold="true"),
        text("txtShipToAddress", 62, 57, 57, 18, "[Jobs.RShipToAddress]", size=9),
        text("txtShipToTel", 62, 75.5, 57, 4.5,
             "[IIF(Trim(Jobs.RShipToTel) <> '', 'Tel: ' & Jobs.RShipToTel, '')]", size=8.5),
    ] + details([
        ("JobNo", "Job No#", "[Jobs.JobNo]"),
        ("JobName", "Job", "[Jobs.JobName]"),
        ("ContractDate", "Contract Date", "[DateToStr(Jobs.JobContractDate)]"),
        ("DueDate", "Due Date", "[DateToStr(Jobs.JobDueDate)]"),
        ("ContractPrice", "Contract Price",
         "[FormatFloat('%s', Jobs.JobContractPrice)]" % MONEY),
        ("Terms", "Terms", "[Jobs.RCreditTermsText]"),
        ("Status", "Status",
         "[IIF(Jobs.JobCompleted, 'Completed ' & DateToStr(Jobs.JobCompletionDate), "
         "'In Progress')]"),
    ])
    title = band("reportTitle", "Title", 88, objs)
    body = [
        text("lblJobDescription", 0, 0, WIDTH, 6, "Description of Work", size=9, bold="true",
             color="#ffffff", fill=ACCENT, vAlign="center", padding=1.2),
        text("txtJobDescription", 0, 7, WIDTH, 20, "[Jobs.JobDescription]", size=9.5,
             stretch="grow"),
    ]
    description = band("reportSummary", "Work", 100, body + [
        text("lblWorkDone", 0, 30, WIDTH, 6, "Work Carried Out / Materials Used", size=9,
             bold="true", color="#ffffff", fill=ACCENT, vAlign="center", padding=1.2),
    ] + [element("line", "linWork%d" % i, 0, 44 + 7 * i, WIDTH, 0, penWidth=0.2, color=RULE)
         for i in range(5)] + [
        element("line", "linTechnician", 0, 92, 80, 0, penWidth=0.3, color=MUTED),
        text("txtTechnician", 0, 93, 80, 5, "Technician / Date", size=7.5, color=MUTED),
        element("line", "linCustomerSign", 100, 92, 80, 0, penWidth=0.3, color=MUTED),
        text("txtCustomerSign", 100, 93, 80, 5, "Customer acceptance / Date", size=7.5,
             color=MUTED),
    ], extra=' stretch="true"')
    return layout("Job Sheet", [title, description, page_footer("Job Sheet [Jobs.JobNo]")])


def voucher_layout(payment):
    ds = "PaymentVouchers" if payment else "ReceiptVouchers"
    party = "Vendor" if payment else "Customer"
    title_text = "PAYMENT VOUCHER" if payment else "RECEIPT VOUCHER"
    objs = letterhead(title_text) + [
        text("lblParty", 0, 47, 100, 4.5, "PAID TO" if payment else "RECEIVED FROM", size=7.5,
             bold="true", color=MUTED),
        text("txtParty", 0, 52, 100, 5, "[%s.%s]" % (ds, party), size=10, bold="true"),
        text("txtPartyAddress", 0, 57, 100, 18, "[%s.Address]" % ds, size=9),
    ] + details([
        ("RefNo", "Ref No#", "[%s.RefNo]" % ds),
        ("VoucherDate", "Date", "[DateToStr(%s.Date)]" % ds),
        ("PymtMode", "Paid By", "[%s.PymtMode]" % ds),
        ("ChqNo", "Cheque No#", "[%s.ChqNo]" % ds),
    ])
    title = band("reportTitle", "Title", 80, objs)
    columns = [("lblPaidFor", "txtPaidFor", 0, 40, "Document No#", "[%s.PaidFor]" % ds, "left",
                None),
               ("lblDocDate", "txtDocDate", 40, 28, "Document Date",
                "[DateToStr(%s.DocDate)]" % ds, "left", None),
               ("lblDescription", "txtDescription", 68, 82, "Description",
                "[%s.Description]" % ds, "left", None),
               ("lblAmount", "txtAmount", 150, 30, "Amount", "[%s.Amount]" % ds, "right",
                MONEY)]
    caps, vals = [], []
    for cap, val, left, w, cap_text, val_text, align, mask in columns:
        caps.append(text(cap, left, 0, w, 7, cap_text, size=8.5, bold="true", color="#ffffff",
                         fill=ACCENT, hAlign=align, vAlign="center", padding=1.2))
        extra = {"display": "number", "mask": mask} if mask else {}
        vals.append(text(val, left, 0, w, 6, val_text, size=9, hAlign=align, padding=1.2,
                         frame="bottom", frameColor=RULE, stretch="band", **extra))
    header = band("columnHeader", "Captions", 7.5, caps)
    rows = band("masterData", "Rows", 6, vals, extra=' dataset="%s" stretch="true"' % ds)
    summary = band("reportSummary", "Total", 40, [
        text("lblTotal", 100, 1, 50, 6, "Total", size=9.5, bold="true", hAlign="right",
             vAlign="center", padding=1.2, fill=SHADE),
        text("txtTotal", 150, 1, 30, 6, "[Sum(%s.Amount)]" % ds, size=9.5, bold="true",
             hAlign="right", vAlign="center", padding=1.2, fill=SHADE, display="number",
             mask=MONEY),
        text("txtThanks", 0, 10, 100, 6,
             "Paid with thanks." if payment else "Received with thanks.", size=9.5,
             italic="true"),
        element("line", "linPreparedBy", 0, 32, 70, 0, penWidth=0.3, color=MUTED),
        text("txtPreparedBy", 0, 33, 70, 5, "Prepared by", size=7.5, color=MUTED),
        element("line", "linSignedBy", 110, 32, 70, 0, penWidth=0.3, color=MUTED),
        text("txtSignedBy", 110, 33, 70, 5, "Received by" if payment else "Authorised by",
             size=7.5, color=MUTED),
    ])
    name = "Payment Voucher" if payment else "Receipt Voucher"
    return layout(name, [title, header, rows, summary,
                         page_footer("%s [%s.RefNo]" % (name, ds))])


def layout(name, bands):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<zolvoReport version="1" name=%s>\n'
            '  <page paper="A4" orientation="portrait" marginLeft="15" marginTop="12" '
            'marginRight="15" marginBottom="12"/>\n%s\n</zolvoReport>\n'
            % (quoteattr(name), "\n".join(bands)))


def layouts():
    return {
    "Invoice.fr3": priced_layout("Invoice", advice=True),
    "Credit-Note.fr3": priced_layout("Credit Note", bill_label="CREDIT TO"),
    "Debit-Note.fr3": priced_layout("Debit Note", advice=True),
    "Proforma-Invoice.fr3": priced_layout("Proforma Invoice"),
    "Quotation.fr3": priced_layout("Quotation", bill_label="QUOTED TO", paid_rows=False),
    "Purchase-Order.fr3": priced_layout("Purchase Order", bill_label="VENDOR",
                                        ship_label="DELIVER TO", paid_rows=False),
    "Delivery-Order.fr3": quantity_layout("Delivery Order", "CUSTOMER", "DELIVER TO",
                                          "Goods received in good order by"),
    "Packing-List.fr3": quantity_layout("Packing List", "CUSTOMER", "SHIP TO", "Packed by"),
    "Stock-Receipt.fr3": quantity_layout("Stock Receipt", "VENDOR", "RECEIVED AT",
                                         "Goods checked in by"),
    "Quick-Letter.fr3": letter_layout("Quick Letter", fax=False),
    "Quick-Fax.fr3": letter_layout("Quick Fax", fax=True),
    "Job-Sheet.fr3": job_sheet_layout(),
    "Receipt-Voucher.fr3": voucher_layout(False),
    "Payment-Voucher.fr3": voucher_layout(True),
}

if __name__ == "__main__":
    for folder in ("Standard", "Custom"):
        CUSTOM = folder == "Custom"
        os.makedirs(os.path.join(HERE, folder), exist_ok=True)
        for file, xml in layouts().items():
            with open(os.path.join(HERE, folder, file), "w", encoding="utf-8") as f:
                f.write(xml)
