#!/usr/bin/env python3
# SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
"""Writes the layouts of the seeded reports, one file per report, from a few shared designs:
a list with group headers, footers and subtotals, a summary of one line per group, address
labels, a chart over its table, a customer statement and an official receipt.

Every layout reads only the datasets and fields that the report data module publishes. Run it
again after changing a design: python3 make-reports.py
"""
import os
from xml.sax.saxutils import escape, quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))

ACCENT = "#1f3a5f"
SHADE = "#eef2f7"
RULE = "#c9d2dc"
MUTED = "#555555"
MARGIN = 10.0
PORTRAIT = 190.0   # A4 less the margins
LANDSCAPE = 277.0
MONEY = "#,##0.00;-#,##0.00"
QTY = "#,##0.##;-#,##0.##"
COMPANY = '"Own Company"'
ROW = 4.6          # height of a list row
# The second tax's columns print only for a company that has two taxes.
SECOND_TAX = '"Own Company"."TaxTypeID" = 2'
FONT = 8           # size of the list texts


def num(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def attrs(a):
    return " ".join("%s=%s" % (k, quoteattr(str(v))) for k, v in a.items())


def text(name, left, top, width, height, content, **extra):
    a = {"name": name, "left": num(left), "top": num(top), "width": num(width),
         "height": num(height)}
    a.update(extra)
    return "    <text %s>%s</text>" % (attrs(a), escape(content))


def element(kind, name, left, top, width, height, **extra):
    a = {"name": name, "left": num(left), "top": num(top), "width": num(width),
         "height": num(height)}
    a.update(extra)
    return "    <%s %s/>" % (kind, attrs(a))


def rule(name, top, width, color=RULE, pen=0.2):
    return element("line", name, 0, top, width, 0, penWidth=num(pen), color=color)


def band(kind, name, height, objects, **extra):
    head = '  <band kind="%s" name="%s" height="%s"%s>' % (
        kind, name, num(height), "".join(" %s=%s" % (k, quoteattr(str(v)))
                                        for k, v in extra.items()))
    if not objects:
        return head[:-1] + "/>"
    return "%s\n%s\n  </band>" % (head, "\n".join(objects))


def field(ds, name):
    return '"%s"."%s"' % (ds, name)


def or_zero(expr):
    return "IIF(IsNull(%s), 0, %s)" % (expr, expr)


def or_none(expr, none):
    """The text, or what stands for it when it is empty."""
    return "IIF(Trim(%s) = '', '%s', %s)" % (expr, none, expr)


class Col:
    """One column of a list: caption, expression, width (None: the rest), kind.

    Kinds: t text, m money, q quantity, d date, c centred text, box an empty box to write in."""

    def __init__(self, caption, expr, width, kind="t", total=False, shown=None):
        self.caption, self.expr, self.width, self.kind, self.total = (
            caption, expr, width, kind, total)
        self.left = 0.0
        # Printed only when this expression holds (caption, values and totals alike).
        self.shown = {"visibleIf": shown} if shown else {}

    def value(self):
        if self.kind == "d":
            return "[DateToStr(%s)]" % self.expr
        if self.kind == "box":
            return ""
        return "[%s]" % self.expr

    def style(self):
        if self.kind == "count":
            return {"hAlign": "right"}
        if self.kind in ("m", "q"):
            return {"hAlign": "right", "display": "number",
                    "mask": MONEY if self.kind == "m" else QTY}
        if self.kind in ("c", "d"):
            return {"hAlign": "center"}
        return {}


def place(cols, width):
    fixed = sum(c.width for c in cols if c.width)
    rest = [c for c in cols if not c.width]
    gap = 1.0
    share = (width - fixed - gap * (len(cols) - 1)) / max(1, len(rest))
    x = 0.0
    for c in cols:
        if not c.width:
            c.width = share
        c.left = x
        x += c.width + gap
    assert x - gap <= width + 0.01, "columns wider than the page"
    return cols


# The period is the one the report's rows were read for; a report whose datasets read none
# prints no period line.
HAS_PERIOD = "NOT IsNull(ReportData.StartDate) AND NOT IsNull(ReportData.EndDate)"
HAS_END = "NOT IsNull(ReportData.EndDate)"


def period_line(kind):
    if kind == "period":
        return ("Period: [DateToStr(ReportData.StartDate)] to "
                "[DateToStr(ReportData.EndDate)]")
    if kind == "asat":
        return "As at [DateToStr(ReportData.EndDate)]"
    return ""


def title_band(title, period, width, chart=None):
    objs = [
        text("txtCompany", 0, 0, width, 7, "[%s.\"Name\"]" % COMPANY, size=14, bold="true",
             color=ACCENT),
        text("txtTitle", 0, 7, width, 6.5, title, size=12, bold="true"),
    ]
    y = 13.5
    line = period_line(period)
    if line:
        objs.append(text("txtPeriod", 0, y, width, 4.5, line, size=8.5,
                         visibleIf=HAS_PERIOD if period == "period" else HAS_END))
        y += 4.5
    objs.append(text("txtCriteria", 0, y, width, 4.5, "[ReportData.RecordsExtracted]",
                     size=8.5, color=MUTED, visibleIf="Trim(ReportData.RecordsExtracted) <> ''"))
    y += 5
    if chart:
        objs.append(chart_object(chart, y + 1, width))
        return band("reportTitle", "ReportTitle", y + 4 + chart["height"], objs)
    return band("reportTitle", "ReportTitle", y + 1, objs, shrink="true")


def page_header(title, width):
    return band("pageHeader", "PageHeader", 7, [
        text("txtPHCompany", 0, 0, width / 2, 5, "[%s.\"Name\"]" % COMPANY, size=8,
             bold="true", color=ACCENT),
        text("txtPHTitle", width / 2, 0, width / 2, 5, title, size=8, hAlign="right"),
        rule("linPageHeader", 5.5, width),
    ], printOnFirstPage="false")


def page_footer(width, title=None):
    left = "Printed [DateToStr(Date())]"
    if title:
        left = title + "   " + left
    return band("pageFooter", "PageFooter", 7, [
        rule("linFooter", 1, width),
        text("txtPrinted", 0, 2, width / 2, 4.5, left, size=7, color=MUTED),
        text("txtPageNo", width / 2, 2, width / 2, 4.5, "Page [Page] of [TotalPages]", size=7,
             color=MUTED, hAlign="right"),
    ])


def caption_band(cols, width, name="ColumnHeader", kind="columnHeader"):
    objs = [element("rectangle", "rct" + name, 0, 0, width, 5.5, penWidth="0", color=SHADE,
                    fill=SHADE)]
    for i, c in enumerate(cols):
        style = {k: v for k, v in c.style().items() if k == "hAlign"}
        objs.append(text("lbl%s%d" % (name, i), c.left, 0.5, c.width, 4.5, c.caption, size=FONT,
                         bold="true", **style, **c.shown))
    objs.append(rule("lin" + name, 5.5, width, color=ACCENT, pen=0.3))
    return band(kind, name, 6.5, objs)


def row_band(ds, cols, name="Row", **extra):
    objs = []
    for i, c in enumerate(cols):
        if c.kind == "box":
            objs.append(element("rectangle", "box%s%d" % (name, i), c.left + 1, 0.4,
                                c.width - 2, ROW - 0.8, penWidth="0.2", color=MUTED))
            continue
        objs.append(text("fld%s%d" % (name, i), c.left, 0, c.width, ROW, c.value(), size=FONT,
                         wordWrap="false", **c.style(), **c.shown))
    return band("masterData", name, ROW, objs, dataset=ds, **extra)


def totals(cols, name, label, top, bold=True, label_width=None, scope=""):
    """The label and the sums of the columns that total, each under its column."""
    objs = []
    first = next((c for c in cols if c.total), None)
    lw = label_width or (first.left - 1 if first else PORTRAIT)
    objs.append(text("lbl" + name, 0, top, max(lw, 20), ROW, label, size=FONT,
                     bold="true" if bold else "false", wordWrap="false"))
    for i, c in enumerate(cols):
        if not c.total:
            continue
        objs.append(text("%s%d" % (name, i), c.left, top, c.width, ROW,
                         "[Sum(%s%s)]" % (c.expr, scope), size=FONT,
                         bold="true" if bold else "false", **c.style(), **c.shown))
    return objs


def layout(title, body, width, period, orientation="portrait", chart=None):
    return "\n".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<zolvoReport version="1" name=%s>' % quoteattr(title),
        '  <page paper="A4" orientation="%s" marginLeft="%s" marginTop="%s" marginRight="%s" '
        'marginBottom="%s"/>' % (orientation, num(MARGIN), num(MARGIN), num(MARGIN), num(MARGIN)),
        title_band(title, period, width, chart),
        page_header(title, width),
    ] + body + ["</zolvoReport>", ""])


# --- the shared designs -------------------------------------------------------------------------

def list_report(title, ds, cols, period="period", groups=(), landscape=False, count=None,
                filter_expr=None, grand=True, empty_note=None):
    """Rows under column captions; each group (condition, header text, footer label) gets a
    header line and a footer with its subtotals; the summary carries the grand totals."""
    width = LANDSCAPE if landscape else PORTRAIT
    place(cols, width)
    body = [caption_band(cols, width)]
    extra = {"visibleIf": filter_expr} if filter_expr else {}
    inner = row_band(ds, cols, **extra)
    opened, closed = [], []
    for depth, g in enumerate(groups):
        cond, head, foot = g[:3]
        opts = g[3] if len(g) > 3 else {}
        gname = "Group%d" % (depth + 1)
        ind = depth * 3.0
        hdr = band("groupHeader", gname + "Header", ROW + 2, [
            text("txt%sHeader" % gname, ind, 1, width - ind, ROW, head, size=FONT + 0.5,
                 bold="true", color=ACCENT, wordWrap="false")])
        ftr_objs = [rule("lin%sFooter" % gname, 0.3, width, color=RULE)] + totals(
            cols, gname + "Total", foot, 0.8)
        ftr = band("groupFooter", gname + "Footer", ROW + 2.5, ftr_objs)
        attrs_ = {"name": gname, "condition": cond}
        attrs_.update(opts)
        opened.append("  <group %s>\n%s" % (" ".join("%s=%s" % (k, quoteattr(str(v)))
                                                      for k, v in attrs_.items()), hdr))
        closed.insert(0, "%s\n  </group>" % ftr)
    body += opened + [inner] + closed
    summary = [rule("linSummary", 0.5, width, color=ACCENT, pen=0.4)]
    if grand:
        summary += totals(cols, "GrandTotal", count or "Grand Total", 1.2)
    elif count:
        summary.append(text("lblGrandTotal", 0, 1.2, width, ROW, count, size=FONT, bold="true"))
    if empty_note:
        summary.append(text("txtEmpty", 0, 1.2 + ROW, width, ROW, empty_note, size=FONT,
                            color=MUTED, visibleIf="Count() = 0"))
    body.append(band("reportSummary", "Summary", 2 + ROW * (2 if empty_note else 1), summary,
                     shrink="true" if empty_note else "false"))
    body.append(page_footer(width))
    return layout(title, body, width, period, "landscape" if landscape else "portrait")


def summary_report(title, ds, key, cols, period="period", landscape=False,
                   count_label="Grand Total"):
    """One line per group (key): the footer of each group prints its first columns from the
    group's last row and the sums of the columns that total."""
    width = LANDSCAPE if landscape else PORTRAIT
    place(cols, width)
    body = [caption_band(cols, width)]
    objs = []
    for i, c in enumerate(cols):
        if c.total:
            objs.append(text("fldSummary%d" % i, c.left, 0, c.width, ROW, "[Sum(%s)]" % c.expr,
                             size=FONT, **c.style()))
        elif c.kind == "count":
            objs.append(text("fldSummary%d" % i, c.left, 0, c.width, ROW, "[Count()]",
                             size=FONT, **c.style()))
        else:
            objs.append(text("fldSummary%d" % i, c.left, 0, c.width, ROW, c.value(), size=FONT,
                             wordWrap="false", **c.style()))
    body.append('  <group name="Group1" condition=%s>' % quoteattr(key))
    body.append(band("masterData", "Row", 0, [], dataset=ds))
    body.append(band("groupFooter", "Group1Footer", ROW, objs))
    body.append("  </group>")
    summary = [rule("linSummary", 0.5, width, color=ACCENT, pen=0.4)]
    summary += totals(cols, "GrandTotal", count_label, 1.2)
    summary.append(text("txtEmpty", 0, 1.2 + ROW, width, ROW, "Nothing to show for these criteria.",
                        size=FONT, color=MUTED, visibleIf="Count() = 0"))
    height = 2 + 2 * ROW
    body.append(band("reportSummary", "Summary", height, summary))
    body.append(page_footer(width))
    return layout(title, body, width, period, "landscape" if landscape else "portrait")


def chart_object(c, top, width):
    series = "\n".join('      <series %s/>' % attrs({"title": t, "values": v})
                       for t, v in c["series"])
    a = {"name": "chtReport", "left": "0", "top": num(top), "width": num(width),
         "height": num(c["height"]), "kind": c["kind"], "dataset": c["dataset"],
         "labels": c["labels"], "title": c["title"], "legend": "true", "valueAxis": "true",
         "gridLines": "true", "showValues": "true", "valueMask": "#,##0.00;-#,##0.00"}
    if c.get("labelsTitle"):
        a["labelsTitle"] = c["labelsTitle"]
    if c.get("valuesTitle"):
        a["valuesTitle"] = c["valuesTitle"]
    return "    <chart %s>\n%s\n    </chart>" % (attrs(a), series)


def chart_report(title, ds, chart, cols, period="period"):
    """The chart at the top of the report, its figures as a table under it."""
    width = PORTRAIT
    place(cols, width)
    body = [
        caption_band(cols, width),
        row_band(ds, cols),
        band("reportSummary", "Summary", 2 + ROW,
             [rule("linSummary", 0.5, width, color=ACCENT, pen=0.4)] +
             totals(cols, "GrandTotal", "Grand Total", 1.2)),
        page_footer(width),
    ]
    # The title carries the chart, which reads its dataset whole before the table prints.
    return layout(title, body, width, period, chart=chart)


def labels_report(title, ds):
    """Address labels, three across and seven down an A4 sheet, without a report title."""
    width = PORTRAIT
    w, h, gap = 62.0, 38.0, 2.0
    label = band("masterData", "Label", h, [
        element("rectangle", "rctLabel", 0, 0, w, h - 2, penWidth="0.1", color=RULE,
                cornerRadius="2"),
        text("txtName", 3, 3, w - 6, 5, "[%s]" % field(ds, "Name"), size=10, bold="true",
             wordWrap="false"),
        text("txtAttn", 3, 8, w - 6, 4.5,
             "[IIF(Trim(%s) <> '', 'Attn: ' & %s, '')]" % (
                 field(ds, "MainContactName"), field(ds, "MainContactName")), size=8.5,
             visibleIf="Trim(%s) <> ''" % field(ds, "MainContactName")),
        text("txtAddress", 3, 12.5, w - 6, 18, "[%s]" % field(ds, "Address"), size=9),
        text("txtTel", 3, 30.5, w - 6, 4, "[IIF(Trim(%s) <> '', 'Tel: ' & %s, '')]" % (
            field(ds, "Tel"), field(ds, "Tel")), size=7.5, color=MUTED),
    ], dataset=ds, columns="3", columnWidth=num(w), columnGap=num(gap))
    body = [label, page_footer(width, title)]
    return "\n".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<zolvoReport version="1" name=%s>' % quoteattr(title),
        '  <page paper="A4" orientation="portrait" marginLeft="%s" marginTop="12" '
        'marginRight="%s" marginBottom="8"/>' % (num(MARGIN), num(MARGIN)),
    ] + body + ["</zolvoReport>", ""])


def letterhead(width, title, top=0):
    return [
        text("txtLHCompany", 0, top, width * 0.65, 8, "[%s.\"Name\"]" % COMPANY, size=15,
             bold="true", color=ACCENT),
        text("txtLHLetterhead", 0, top + 8, width * 0.65, 16,
             "[%s.\"Letter head\"]" % COMPANY, size=8, color=MUTED),
        element("image", "imgLogo", width * 0.7, top, width * 0.3, 22, source="field",
                field="%s.\"Logo\"" % COMPANY, fit="keepAspect"),
        text("txtLHTitle", 0, top + 25, width, 9, title, size=16, bold="true", color=ACCENT),
        rule("linLHTitle", top + 35, width, color=ACCENT, pen=0.5),
    ]


def nothing_band(width, title, note):
    """What a letter-per-page report prints when it has no letter to write."""
    empty = "Count() = 0"
    return band("reportSummary", "Summary", 22, [
        text("txtNoneCompany", 0, 0, width, 8, "[%s.\"Name\"]" % COMPANY, size=14, bold="true",
             color=ACCENT, visibleIf=empty),
        text("txtNoneTitle", 0, 8, width, 7, title, size=12, bold="true", visibleIf=empty),
        text("txtNone", 0, 16, width, 5, note, size=9, color=MUTED, visibleIf=empty),
    ], shrink="true")


def statement_report(title, ds, key, name_f, address_f, cols, footer_extra=None,
                     date_line="Statement date: [DateToStr(ReportData.EndDate)]",
                     total_label="Balance Due", total_expr=None, period=False):
    """A letter to each customer on pages of its own, numbered from 1 for each: the company's
    letterhead, the customer's address, the lines and what the customer owes."""
    width = PORTRAIT
    place(cols, width)
    header = letterhead(width, title) + [
        text("lblTo", 0, 38, 100, 4.5, "To", size=7.5, bold="true", color=MUTED),
        text("txtToName", 0, 42.5, 100, 5.5, "[%s]" % name_f, size=10.5, bold="true"),
        text("txtToAddress", 0, 48, 100, 18, "[%s]" % address_f, size=9),
        text("txtDate", 110, 42.5, 80, 5, date_line, size=9, hAlign="right",
             visibleIf=HAS_END),
    ]
    if period:
        header.append(text("txtPeriod", 110, 47.5, 80, 5,
                           "Receipts from [DateToStr(ReportData.StartDate)] to "
                           "[DateToStr(ReportData.EndDate)]", size=8, hAlign="right",
                           color=MUTED, visibleIf=HAS_PERIOD))
    y = 68
    header.append(element("rectangle", "rctCaptions", 0, y, width, 5.5, penWidth="0",
                          color=SHADE, fill=SHADE))
    for i, c in enumerate(cols):
        header.append(text("lblCol%d" % i, c.left, y + 0.5, c.width, 4.5, c.caption, size=FONT,
                           bold="true",
                           **{k: v for k, v in c.style().items() if k == "hAlign"}))
    header.append(rule("linCaptions", y + 5.5, width, color=ACCENT, pen=0.3))
    footer = [rule("linTotal", 0.5, width, color=ACCENT, pen=0.4)]
    footer += totals(cols, "StatementTotal", "Total", 1.2)
    y = 1.2 + ROW + 1
    if total_expr:
        footer.append(element("rectangle", "rctDue", width - 80, y, 80, 7, penWidth="0.3",
                              color=ACCENT, fill=SHADE))
        footer.append(text("lblDue", width - 78, y + 1, 40, 5, total_label, size=10, bold="true"))
        footer.append(text("txtDue", width - 40, y + 1, 38, 5, "[Sum(%s)]" % total_expr,
                           size=10, bold="true", hAlign="right", display="number", mask=MONEY))
        y += 9
    if footer_extra:
        objs, h = footer_extra(width, y)
        footer += objs
        y += h
    body = [
        '  <group name="Customer" condition=%s startNewPage="true" resetPageNumber="true">'
        % quoteattr(key),
        band("groupHeader", "CustomerHeader", 75, header),
        row_band(ds, cols),
        band("groupFooter", "CustomerFooter", y + 2, footer),
        "  </group>",
        nothing_band(width, title, "No customer has anything outstanding."),
        page_footer(width),
    ]
    return "\n".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<zolvoReport version="1" name=%s>' % quoteattr(title),
        '  <page paper="A4" orientation="portrait" marginLeft="%s" marginTop="%s" '
        'marginRight="%s" marginBottom="%s"/>' % (num(MARGIN), num(MARGIN), num(MARGIN),
                                                   num(MARGIN)),
    ] + body + ["</zolvoReport>", ""])


def ageing_box(prefix_expr):
    names = [("Current", "Current"), ("1-30 Days", "1_30"), ("31-60 Days", "31_60"),
             ("61-90 Days", "61_90"), ("Over 90 Days", "91")]

    def build(width, y):
        w = width / 5
        objs = []
        for i, (caption, suffix) in enumerate(names):
            objs.append(element("rectangle", "rctAge%d" % i, i * w, y, w, 11, penWidth="0.2",
                                color=RULE))
            objs.append(text("lblAge%d" % i, i * w, y + 0.5, w, 4.5, caption, size=7.5,
                             bold="true", hAlign="center", color=MUTED))
            objs.append(text("txtAge%d" % i, i * w, y + 5.5, w, 5,
                             "[Sum(%s)]" % prefix_expr(suffix), size=9, hAlign="center",
                             display="number", mask=MONEY))
        return objs, 13
    return build


def receipt_report(title, ds):
    """An official receipt for each receipt reference, on a page of its own."""
    width = PORTRAIT
    cols = place([Col("Doc. No", field(ds, "DocNo"), 28), Col("Doc. Date", field(ds, "DocDate"),
                                                              22, "d"),
                  Col("Description", field(ds, "DocDescription"), None),
                  Col("Amount", field(ds, "Amount"), 30, "m", total=True)], width)
    header = letterhead(width, title) + [
        text("lblReceivedFrom", 0, 39, 40, 5, "Received from", size=8, color=MUTED),
        text("txtReceivedFrom", 0, 44, 110, 6, "[%s]" % field(ds, "CustomerName"), size=11,
             bold="true"),
        text("txtAddress", 0, 50, 110, 16, "[%s]" % field(ds, "Address"), size=9),
        text("lblReceiptNo", 120, 39, 30, 5, "Receipt No.", size=8, color=MUTED),
        text("txtReceiptNo", 150, 39, 40, 5, "[%s]" % field(ds, "ReceiptRef"), size=9,
             bold="true", hAlign="right"),
        text("lblReceiptDate", 120, 44, 30, 5, "Date", size=8, color=MUTED),
        text("txtReceiptDate", 150, 44, 40, 5, "[DateToStr(%s)]" % field(ds, "Date"), size=9,
             hAlign="right"),
        text("lblMode", 120, 49, 30, 5, "Payment by", size=8, color=MUTED),
        text("txtMode", 150, 49, 40, 5, "[%s]" % field(ds, "PymtMode"), size=9, hAlign="right"),
        text("lblChq", 120, 54, 30, 5, "Cheque No.", size=8, color=MUTED,
             visibleIf="Trim(%s) <> ''" % field(ds, "ChqNo")),
        text("txtChq", 150, 54, 40, 5, "[%s]" % field(ds, "ChqNo"), size=9, hAlign="right",
             visibleIf="Trim(%s) <> ''" % field(ds, "ChqNo")),
        text("txtFor", 0, 66, width, 5, "In payment of:", size=8.5, bold="true"),
        element("rectangle", "rctCaptions", 0, 71.5, width, 5.5, penWidth="0", color=SHADE,
                fill=SHADE),
    ] + [text("lblCol%d" % i, c.left, 72, c.width, 4.5, c.caption, size=FONT, bold="true",
              **{k: v for k, v in c.style().items() if k == "hAlign"})
         for i, c in enumerate(cols)] + [rule("linCaptions", 77, width, color=ACCENT, pen=0.3)]
    footer = [rule("linTotal", 0.5, width, color=ACCENT, pen=0.4),
              element("rectangle", "rctReceived", width - 80, 2, 80, 7.5, penWidth="0.3",
                      color=ACCENT, fill=SHADE),
              text("lblReceived", width - 78, 3, 40, 5.5, "Amount Received", size=10,
                   bold="true"),
              text("GroupTotal3", width - 40, 3, 38, 5.5, "[Sum(%s)]" % field(ds, "Amount"),
                   size=10, bold="true", hAlign="right", display="number", mask=MONEY),
              text("txtThanks", 0, 12, 110, 5, "Thank you for your payment.", size=9,
                   italic="true"),
              rule("linSign", 30, 70, color=MUTED),
              text("txtSign", 0, 31, 70, 4.5, "Authorised signature", size=7.5, color=MUTED)]
    body = [
        '  <group name="Receipt" condition=%s startNewPage="true" resetPageNumber="true">'
        % quoteattr(field(ds, "ReceiptRef")),
        band("groupHeader", "ReceiptHeader", 78, header),
        row_band(ds, cols),
        band("groupFooter", "ReceiptFooter", 38, footer),
        "  </group>",
        nothing_band(width, title, "No receipt in the period."),
        page_footer(width),
    ]
    return "\n".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<zolvoReport version="1" name=%s>' % quoteattr(title),
        '  <page paper="A4" orientation="portrait" marginLeft="%s" marginTop="%s" '
        'marginRight="%s" marginBottom="%s"/>' % (num(MARGIN), num(MARGIN), num(MARGIN),
                                                   num(MARGIN)),
    ] + body + ["</zolvoReport>", ""])


# --- the reports --------------------------------------------------------------------------------

REPORTS = {}


def report(file_name):
    def register(fn):
        REPORTS[file_name] = fn
        return fn
    return register


def doc_list(title, ds, balance=None, tax2=False, status=False, priced=True, custom=False):
    f = lambda n: field(ds, n)
    cols = [Col("Doc. No", f("DocNo"), 22), Col("Date", f("DocDate"), 20, "d"),
            Col("Customer / Vendor", f("Recipient Name"), 45),
            Col("Subject" if custom else "Description", f("Subject" if custom else "Description"),
                None)]
    if status:
        cols.append(Col("Status", f("Status"), 20))
    if priced:
        cols += [Col("Before Tax", f("Tot.Bef.Tax"), 24, "m", True),
                 Col("[%s.\"Tax1Acronym\"]" % COMPANY, f("Tot.Tax"), 20, "m", True)]
        if tax2:
            cols.append(Col("[%s.\"Tax2Acronym\"]" % COMPANY, f("Tot.Tax2"), 20, "m", True,
                            shown=SECOND_TAX))
        cols.append(Col("Total", f("Tot.Aft.Tax"), 25, "m", True))
        if balance:
            cols += [Col("Received", f("Tot.Received"), 24, "m", True),
                     Col("Balance Due", f(balance), 25, "m", True)]
    else:
        cols += [Col("Cust. Ref", f("CustRef"), 25), Col("Ship To", f("ShipToName"), 40)]
    landscape = sum(c.width or 40 for c in cols) > PORTRAIT
    return list_report(title, ds, cols, landscape=landscape,
                       count="Total of [Count()] document(s)" if priced else None,
                       grand=priced, empty_note="No document in the period.")


DOC_LISTS = [
    ("DL-Invoices", "Invoice Listing", "DL-Invoices", dict(balance="Tot.Bal.Due", tax2=True)),
    ("DL-Quotations", "Quote Listing", "DL-Quotations", dict(status=True)),
    ("DL-CreditNotes", "Credit Note Listing", "DL-CreditNotes", dict(balance="Tot.Bal.Due")),
    ("DL-DebitNotes", "Debit Note Listing", "DL-DebitNotes", dict(balance="Tot.Bal.Due")),
    ("DL-DeliveryOrders", "Delivery Order Listing", "DL-DeliveryOrder", dict(priced=False)),
    ("DL-PackingLists", "Packing List Listing", "DL-PackingList", dict(priced=False)),
    ("DL-ProformaInvoices", "Proforma Invoice Listing", "DL-ProformaInvoices", {}),
    ("DL-PurchaseOrders", "Purchase Order Listing", "DL-PurchaseOrders", {}),
    ("DL-CustomDocuments", "Custom Document Listing", "DL-Custom",
     dict(balance="Tot.Bal.Due", custom=True)),
]
for _file, _title, _ds, _opts in DOC_LISTS:
    REPORTS[_file] = (lambda t=_title, d=_ds, o=_opts: doc_list(t, d, **o))


@report("L-Accounts")
def _():
    ds = "L-Accounts"
    return list_report("Account List", ds, [
        Col("Account", field(ds, "ID"), 30), Col("Name", field(ds, "Name"), None),
        Col("Created", field(ds, "Created"), 25, "d"),
        Col("Last Edited", field(ds, "LastEdited"), 25, "d")],
        period=None, grand=False, count="[Count()] account(s)")


@report("L-CustomerAddLabels")
def _():
    return labels_report("Customer Address Labels", "L-Customers")


@report("L-Customers")
def _():
    ds = "L-Customers"
    f = lambda n: field(ds, n)
    return list_report("Customer List", ds, [
        Col("No", f("No"), 16), Col("Name", f("Name"), 50),
        Col("Contact", f("MainContactName"), 32), Col("Telephone", f("Tel"), 28),
        Col("Fax", f("Fax"), 26), Col("E-mail", f("MainEmail"), None),
        Col("Terms", f("CreditTerms"), 12, "q"), Col("Credit Limit", f("CreditLimit"), 24, "m"),
        Col("Sales Person", f("Salesman"), 32)],
        period=None, landscape=True, grand=False, count="[Count()] customer(s)")


@report("L-Jobs")
def _():
    ds = "L-Jobs"
    f = lambda n: field(ds, n)
    return list_report("Job List", ds, [
        Col("Job No", f("JobNo"), 20), Col("Job", f("Name"), None),
        Col("Customer", f("CustomerName"), 45), Col("Contract", f("ContractDate"), 20, "d"),
        Col("Due", f("DueDate"), 20, "d"),
        Col("Status", "IIF(%s, 'Completed', 'In-Progress')" % f("Completed"), 20),
        Col("Contract Price", f("ContractPrice"), 25, "m", True)],
        count="Total of [Count()] job(s)", empty_note="No job was contracted in the period.")


@report("L-SalesPersons")
def _():
    ds = "L-SalesPerson"
    f = lambda n: field(ds, n)
    return list_report("Sales Persons List", ds, [
        Col("Name", f("Name"), 45), Col("Job Title", f("JobTitle"), 35),
        Col("Ext.", f("TelExt"), 12), Col("Mobile", f("TelMobile"), 30),
        Col("E-mail", f("Email"), None)],
        period=None, grand=False, count="[Count()] sales person(s)")


@report("L-Users")
def _():
    ds = "L-Users"
    f = lambda n: field(ds, n)
    return list_report("User List", ds, [
        Col("User Name", f("UserName"), 30), Col("First Name", f("FirstName"), 30),
        Col("Last Name", f("LastName"), 30), Col("E-mail", f("Email"), None),
        Col("Telephone", f("Tel"), 28),
        Col("Admin", "IIF(%s, 'Yes', 'No')" % f("Administrator"), 12, "c")],
        period=None, grand=False, count="[Count()] user(s)")


@report("L-Vendors")
def _():
    ds = "L-Vendors"
    f = lambda n: field(ds, n)
    return list_report("Vendor List", ds, [
        Col("No", f("No"), 16), Col("Name", f("Name"), 50), Col("Address", f("Address"), None),
        Col("Telephone", f("Tel"), 28), Col("Fax", f("Fax"), 26),
        Col("Terms", f("CreditTerms"), 12, "q"), Col("Credit Limit", f("CreditLimit"), 24, "m")],
        period=None, landscape=True, grand=False, count="[Count()] vendor(s)")


# Sales

def sales_by_period_chart(kind):
    ds = "SalesSumm-ByPeriod"
    return chart_report("Sales By Period", ds, {
        "kind": kind, "dataset": ds, "labels": field(ds, "Period"), "title": "Sales By Period",
        "series": [("Sales", field(ds, "TotalSales"))], "height": 110,
        "labelsTitle": "Period" if kind != "pie" else "",
        "valuesTitle": "Sales before tax ([CurrencySymbol()])" if kind != "pie" else ""},
        [Col("Period", field(ds, "Period"), 40), Col("", "''", None, "t"),
         Col("Sales", field(ds, "TotalSales"), 35, "m", True)])


REPORTS["SlsChart-ByPeriodBarH"] = lambda: sales_by_period_chart("horizontalBar")
REPORTS["SlsChart-ByPeriodBarV"] = lambda: sales_by_period_chart("verticalBar")
REPORTS["SlsChart-ByPeriodBarPie"] = lambda: sales_by_period_chart("pie")


def sales_cols(ds, who="CustomerName", doc_type=None, tax2=False):
    f = lambda n: field(ds, n)
    cols = [Col("Doc. No", f("DocNo"), 22), Col("Date", f("DocDate"), 20, "d")]
    if doc_type:
        cols.append(Col("Type", f(doc_type), 24))
    cols += [Col("Customer", f(who), 45), Col("Description", f("Description"), None),
             Col("Before Tax", f("TotBefTax"), 24, "m", True),
             Col("[%s.\"Tax1Acronym\"]" % COMPANY, f("TotTax"), 20, "m", True)]
    if tax2:
        cols.append(Col("[%s.\"Tax2Acronym\"]" % COMPANY, f("TotTax2"), 20, "m", True,
                        shown=SECOND_TAX))
    cols.append(Col("Total", f("TotAftTax"), 25, "m", True))
    return cols


@report("Sls-ByAccount")
def _():
    ds = "Sales-ByAccount"
    f = lambda n: field(ds, n)
    return list_report("Sales By Account", ds, sales_cols(ds, doc_type="DocType"),
                       groups=[(f("AccountID"), "Account [%s]  [%s]" % (f("AccountID"),
                                                                        f("AccountName")),
                                "Total for account [%s]" % f("AccountID"))],
                       landscape=True, empty_note="No sale in the period.")


@report("Sls-SummOfAC")
def _():
    ds = "Sales-ByAccount"
    f = lambda n: field(ds, n)
    return summary_report("Sales By Account - Summary", ds, f("AccountID"), [
        Col("Account", f("AccountID"), 25), Col("Name", f("AccountName"), None),
        Col("Documents", "", 20, "count"),
        Col("Before Tax", f("TotBefTax"), 28, "m", True),
        Col("[%s.\"Tax1Acronym\"]" % COMPANY, f("TotTax"), 24, "m", True),
        Col("Total", f("TotAftTax"), 28, "m", True)])


@report("Sls-ByJob")
def _():
    ds = "Sales-ByJob"
    f = lambda n: field(ds, n)
    return list_report("Sales By Job", ds, sales_cols(ds, doc_type="DocType"),
                       groups=[(f("JobID"), "Job [%s]  [%s]" % (f("JobNo"), f("JobName")),
                                "Total for job [%s]" % f("JobNo"))],
                       landscape=True, empty_note="No sale for a job in the period.")


@report("Sls-BySlsPerson")
def _():
    ds = "Sales-BySalesPerson"
    f = lambda n: field(ds, n)
    return list_report("Sales By Salesperson", ds, sales_cols(ds, doc_type="DocType"),
                       groups=[(f("SalesmanID"), "Sales person: [%s]" % f("SalespersonName"),
                                "Total for [%s]" % f("SalespersonName"))],
                       landscape=True, empty_note="No sale by a sales person in the period.")


@report("SlsChart-BySlsPersonPie")
def _():
    ds = "SalesSumm-BySalesperson"
    name = "IIF(Trim(%s) = '', '(no sales person)', %s)" % (field(ds, "Salesperson"),
                                                            field(ds, "Salesperson"))
    return chart_report("Sales By Salesperson - Chart", ds, {
        "kind": "pie", "dataset": ds, "labels": name, "title": "Sales By Salesperson",
        "series": [("Sales", field(ds, "TotalSales"))], "height": 110},
        [Col("Sales Person", name, None), Col("Sales", field(ds, "TotalSales"), 35, "m", True)])


@report("Sls-Journal")
def _():
    ds = "Sales-ByCustomer"
    f = lambda n: field(ds, n)
    cols = sales_cols(ds, doc_type="Name_1", tax2=True)
    cols = [c for c in cols if c.caption != "Customer"]
    return list_report("Sales Journal", ds, cols,
                       groups=[(f("CustomerID"), "[%s]" % f("CustomerName"),
                                "Total for [%s]" % f("CustomerName"))],
                       landscape=True, empty_note="No sale in the period.")


@report("Sls-Journal-Summ")
def _():
    ds = "SalesSumm-ByCustomer"
    return chart_report("Sales Journal - Summary", ds, {
        "kind": "horizontalBar", "dataset": ds, "labels": field(ds, "Customer"),
        "title": "Sales By Customer", "series": [("Sales", field(ds, "TotalSales"))],
        "height": 95, "valuesTitle": "Sales before tax ([CurrencySymbol()])"},
        [Col("Customer", field(ds, "Customer"), None),
         Col("Sales", field(ds, "TotalSales"), 35, "m", True)])


@report("Sls-Listing")
def _():
    ds = "Sales-ByRefNo"
    f = lambda n: field(ds, n)
    return list_report("Sales Listing", ds, sales_cols(ds, tax2=True),
                       groups=[(f("DocTypeID"), "[%s]" % f("DocumentName"),
                                "Total [%s]" % f("DocumentName"))],
                       landscape=True, empty_note="No sale in the period.")


# Receipts

def receipt_cols(ds, customer=True):
    f = lambda n: field(ds, n)
    cols = [Col("Receipt", f("ReceiptRef"), 22), Col("Date", f("Date"), 20, "d")]
    if customer:
        cols.append(Col("Customer", f("CustomerName"), 48))
    cols += [Col("Doc. No", f("DocNo"), 22), Col("Description", f("Description"), None),
             Col("Mode", f("PymtMode"), 22), Col("Cheque No", f("ChqNo"), 22),
             Col("Amount", f("Amount"), 26, "m", True)]
    return cols


@report("Receipt-OffReceipt")
def _():
    return receipt_report("Official Receipt", "Receipt-List")


@report("Receipt-ByAccount")
def _():
    ds = "Receipt-ByAC"
    f = lambda n: field(ds, n)
    return list_report("Receipt By Account", ds, receipt_cols(ds),
                       groups=[(f("ACCode"), "Account [%s]  [%s]" % (f("ACCode"),
                                                                     f("AccountName")),
                                "Total for account [%s]" % f("ACCode"))],
                       landscape=True, empty_note="No receipt in the period.")


@report("Receipt-SummOfAC")
def _():
    ds = "Receipt-ByAC"
    f = lambda n: field(ds, n)
    return summary_report("Receipt By Account - Summary", ds, f("ACCode"), [
        Col("Account", f("ACCode"), 28), Col("Name", f("AccountName"), None),
        Col("Receipts", "", 22, "count"), Col("Amount", f("Amount"), 32, "m", True)])


@report("Receipt-Journal")
def _():
    ds = "Receipt-Jrnl"
    f = lambda n: field(ds, n)
    return list_report("Receipt Journal", ds, receipt_cols(ds, customer=False),
                       groups=[(f("CustomerID"), "[%s]" % f("CustomerName"),
                                "Total for [%s]" % f("CustomerName"))],
                       empty_note="No receipt in the period.")


@report("Receipt-Listing")
def _():
    ds = "Receipt-List"
    return list_report("Receipt Listing", ds, receipt_cols(ds), landscape=True,
                       count="Total of [Count()] receipt(s)",
                       empty_note="No receipt in the period.")


# Debtors

def debtor_detail(title, ds, salesperson=False):
    f = lambda n: field(ds, n)
    cols = [Col("Doc. No", f("DocNo"), 22), Col("Date", f("DocDate"), 20, "d"),
            Col("Description", f("Description"), None)]
    if salesperson:
        cols.append(Col("Sales Person", f("SalesPerson"), 32))
    cols += [Col("Total", f("TotAftTax"), 26, "m", True),
             Col("Received", f("TotReceived"), 26, "m", True),
             Col("Balance Due", f("BalDue"), 26, "m", True)]
    return list_report(title, ds, cols, period="asat",
                       groups=[(f("CustomerID"),
                                "[%s]   Terms: [%s] days   "
                                "Credit limit: [FormatFloat('#,##0.00', %s)]"
                                "[IIF(Trim(%s) <> '', '   Tel: ' & %s, '')]"
                                % (f("CustomerName"), or_zero(f("CreditTerms")),
                                   or_zero(f("CreditLimit")), f("Tel"), f("Tel")),
                                "Total for [%s]" % f("CustomerName"))],
                       empty_note="No customer has anything outstanding.")


def debtor_summary(title, ds):
    f = lambda n: field(ds, n)
    return summary_report(title, ds, f("CustomerID"), [
        Col("Customer", f("CustomerName"), None), Col("Telephone", f("Tel"), 30),
        Col("Terms", f("CreditTerms"), 14, "q"), Col("Credit Limit", f("CreditLimit"), 26, "m"),
        Col("Documents", "", 20, "count"), Col("Balance Due", f("BalDue"), 28, "m", True)],
        period="asat")


REPORTS["Dbtr-Otrs-Detailed"] = lambda: debtor_detail("Debtors - Others, Detailed",
                                                      "Debtors-Otrs")
REPORTS["Dbtr-Otrs-Summary"] = lambda: debtor_summary("Debtors - Others, Summary",
                                                     "Debtors-Otrs")
REPORTS["Dbtr-Sel-Detailed"] = lambda: debtor_detail("Debtors - Selected, Detailed",
                                                     "Debtors-Sel", salesperson=True)
REPORTS["Dbtr-Trd-Detailed"] = lambda: debtor_detail("Debtors - Trade, Detailed",
                                                     "Debtors-Trd")
REPORTS["Dbtr-Trd-Summary"] = lambda: debtor_summary("Debtors - Trade, Summary", "Debtors-Trd")


def ageing_cols(ds, detailed):
    f = lambda n: field(ds, n)
    cols = []
    if detailed:
        cols += [Col("Doc. No", f("DocNo"), 22), Col("Date", f("DocDate"), 20, "d"),
                 Col("Description", f("Description"), None)]
    else:
        cols += [Col("Customer", f("CustomerName"), None), Col("Terms", f("CreditTerms"), 14, "q")]
    cols += [Col("Balance Due", f("BalDue"), 27, "m", True),
             Col("Current", f("OutsCurrent"), 25, "m", True),
             Col("1-30 Days", f("Outs1_30"), 25, "m", True),
             Col("31-60 Days", f("Outs31_60"), 25, "m", True),
             Col("61-90 Days", f("Outs61_90"), 25, "m", True),
             Col("Over 90 Days", f("Outs91"), 25, "m", True)]
    return cols


@report("Dbtr-Ageing-Detailed")
def _():
    ds = "Debtors-Sel"
    f = lambda n: field(ds, n)
    return list_report("Ageing Analysis - Detailed", ds, ageing_cols(ds, True), period="asat",
                       groups=[(f("CustomerID"), "[%s]   Terms: [%s] days" % (
                           f("CustomerName"), or_zero(f("CreditTerms"))),
                                "Total for [%s]" % f("CustomerName"))],
                       landscape=True, empty_note="No customer has anything outstanding.")


@report("Dbtr-Ageing-Summary")
def _():
    ds = "Debtors-Sel"
    return summary_report("Ageing Analysis - Summary", ds, field(ds, "CustomerID"),
                          ageing_cols(ds, False), period="asat", landscape=True)


# Customer statements

def statement_cols(ds, date="DocDate", desc="Description"):
    f = lambda n: field(ds, n)
    return [Col("Date", f(date), 22, "d"), Col("Doc. No", f("DocNo"), 24),
            Col("Description", f(desc), None),
            Col("Amount", f("TotAftTax"), 28, "m", True),
            Col("Received", f("TotReceived"), 28, "m", True),
            Col("Balance", f("BalDue"), 28, "m", True)]


@report("C-Statement-Simple")
def _():
    ds = "Debtors-Sel"
    return statement_report("Statement of Account", ds, field(ds, "CustomerID"),
                            field(ds, "CustomerName"), field(ds, "Address"),
                            statement_cols(ds), total_expr=field(ds, "BalDue"))


@report("C-Statement-Ageing")
def _():
    ds = "Debtors-Sel"
    return statement_report(
        "Statement of Account", ds, field(ds, "CustomerID"), field(ds, "CustomerName"),
        field(ds, "Address"), statement_cols(ds), total_expr=field(ds, "BalDue"),
        footer_extra=ageing_box(lambda s: field(ds, "OutsCurrent" if s == "Current"
                                                else "Outs" + s)))


@report("C-Statement-Receipts")
def _():
    ds = "Debtors-WithReceipts"
    f = lambda n: field(ds, n)
    cols = [Col("Date", f("Date"), 22, "d"),
            # The table keeps no document type: its documents are invoices, credit and
            # debit notes alike.
            Col("Type", "IIF(%s = 'R', 'Receipt', 'Document')" % f("Type"), 18),
            Col("Doc. No", f("DocNo"), 22), Col("Description", f("Description"), None),
            Col("Mode", f("PymtMode"), 20),
            Col("Amount", f("AmtDocTotal"), 26, "m", True),
            Col("Paid", f("AmtPaid"), 26, "m", True)]
    outstanding = "IIF(%s = 'I', %s, 0)" % (f("Type"), f("AmtBalDue"))
    return statement_report(
        "Statement of Account", ds, f("CustomerID"), f("CustomerName"), f("Address"), cols,
        total_expr=outstanding, period=True,
        footer_extra=ageing_box(lambda s: f("Amt" + s)))


# Purchases

def purchase_cols(ds, vendor=True, vendor_field="VendorName"):
    f = lambda n: field(ds, n)
    cols = [Col("PO No", f("DocNo"), 22), Col("Date", f("DocDate"), 20, "d")]
    if vendor:
        cols.append(Col("Vendor", f(vendor_field), 45))
    cols += [Col("Description", f("Description"), None),
             Col("Before Tax", f("TotBefTax"), 24, "m", True),
             Col("[%s.\"Tax1Acronym\"]" % COMPANY, f("TotTax"), 20, "m", True),
             Col("[%s.\"Tax2Acronym\"]" % COMPANY, f("TotTax2"), 20, "m", True,
                 shown=SECOND_TAX),
             Col("Total", f("TotAftTax"), 25, "m", True)]
    return cols


@report("Purc-ByAccount")
def _():
    ds = "Purc-ByAC"
    f = lambda n: field(ds, n)
    return list_report("Purchases By Account", ds, purchase_cols(ds),
                       groups=[(f("AccountID"), "Account [%s]  [%s]" % (f("AccountID"),
                                                                        f("AccountName")),
                                "Total for account [%s]" % f("AccountID"))],
                       landscape=True, empty_note="No purchase in the period.")


@report("Purc-ByJob")
def _():
    ds = "Purc-ByJob"
    f = lambda n: field(ds, n)
    return list_report("Purchases By Job", ds, purchase_cols(ds),
                       groups=[(f("JobID"), "Job [%s]  [%s]  ([%s])" % (
                           f("JobNo"), f("JobName"), f("JobCompleted")),
                                "Total for job [%s]" % f("JobNo"))],
                       landscape=True, empty_note="No purchase for a job in the period.")


@report("Purc-Journal")
def _():
    ds = "Purc-ByVendor"
    f = lambda n: field(ds, n)
    return list_report("Purchases Journal", ds, purchase_cols(ds, vendor=False),
                       groups=[(f("VendorID"), "[%s]" % f("VendorName"),
                                "Total for [%s]" % f("VendorName"))],
                       landscape=True, empty_note="No purchase in the period.")


@report("Purc-Listing")
def _():
    ds = "Purc-List"
    return list_report("Purchases Listing", ds, purchase_cols(ds), landscape=True,
                       count="Total of [Count()] purchase order(s)",
                       empty_note="No purchase in the period.")


# Payments

def payment_cols(ds, vendor=True):
    f = lambda n: field(ds, n)
    cols = [Col("Payment", f("PymtRefNo"), 22), Col("Date", f("PymtDate"), 20, "d")]
    if vendor:
        cols.append(Col("Vendor", f("VName"), 45))
    cols += [Col("PO No", f("PORefNo"), 22), Col("Description", f("PymtDescription"), None),
             Col("Mode", f("PymtMode"), 22), Col("Cheque No", f("PymtChqNo"), 22),
             Col("Amount", f("PymtAmount"), 26, "m", True)]
    return cols


@report("Pymt-Journal")
def _():
    ds = "Pymt-Jrnl"
    f = lambda n: field(ds, n)
    return list_report("Payment Journal", ds, payment_cols(ds, vendor=False),
                       groups=[(f("VendorID"), "[%s]" % f("VName"), "Total for [%s]" % f("VName"))],
                       empty_note="No payment in the period.")


@report("Pymt-Listing")
def _():
    ds = "Pymt-List"
    return list_report("Payment Listing", ds, payment_cols(ds), landscape=True,
                       count="Total of [Count()] payment(s)",
                       empty_note="No payment in the period.")


# Creditors

@report("Creditor-Detailed")
def _():
    ds = "Creditors"
    f = lambda n: field(ds, n)
    return list_report("Creditors - Detailed", ds, [
        Col("PO No", f("PORefNo"), 22), Col("Date", f("PODate"), 20, "d"),
        Col("Description", f("PODescription"), None),
        Col("Total", f("sTotAftTax"), 26, "m", True), Col("Paid", f("sTotPaid"), 26, "m", True),
        Col("Balance Due", f("BalDue"), 26, "m", True)], period="asat",
        groups=[(f("VendorID"), "[%s]   Terms: [%s] days[IIF(Trim(%s) <> '', '   Tel: ' & %s, '')]"
                 % (f("VName"), or_zero(f("VCreditTerms")), f("VTel"), f("VTel")),
                 "Total for [%s]" % f("VName"))],
        empty_note="Nothing is owed to a vendor.")


@report("Creditor-Summary")
def _():
    ds = "Creditors"
    f = lambda n: field(ds, n)
    return summary_report("Creditors - Summary", ds, f("VendorID"), [
        Col("Vendor", f("VName"), None), Col("Telephone", f("VTel"), 30),
        Col("Terms", f("VCreditTerms"), 14, "q"), Col("Documents", "", 20, "count"),
        Col("Balance Due", f("BalDue"), 28, "m", True)], period="asat")


# Tax

def tax_detail(title, ds, tax_field, acronym, who):
    f = lambda n: field(ds, n)
    cols = [Col("Doc. No", f("DocNo"), 22), Col("Date", f("DocDate"), 20, "d"),
            Col(who, f("CustomerName"), 45), Col("Item", f("ItemDescription"), None),
            Col("Before Tax", f("AmtBefTax"), 26, "m", True),
            Col("[%s.\"%s\"]" % (COMPANY, acronym), f(tax_field), 24, "m", True),
            Col("After Tax", f("AmtAftTax"), 26, "m", True)]
    return list_report(title, ds, cols,
                       groups=[(f("TaxCode"), "[%s]  [%s]" % (f("TaxCode"), f("TaxName")),
                                "Total for [%s]" % f("TaxCode"))],
                       landscape=True, empty_note="No taxed line in the period.")


def tax_summary(title, ds, tax_field, acronym):
    f = lambda n: field(ds, n)
    return summary_report(title, ds, f("TaxCode"), [
        Col("Tax Code", f("TaxCode"), 25), Col("Description", f("TaxName"), None),
        Col("Lines", "", 16, "count"),
        Col("Before Tax", f("AmtBefTax"), 30, "m", True),
        Col("[%s.\"%s\"]" % (COMPANY, acronym), f(tax_field), 28, "m", True),
        Col("After Tax", f("AmtAftTax"), 30, "m", True)])


REPORTS["Tax-PurcDetailed"] = lambda: tax_detail("Tax-Detailed (Purchases)", "Tax-Purc", "TaxAmt",
                                                 "Tax1Acronym", "Vendor")
REPORTS["Tax-SlsDetailed"] = lambda: tax_detail("Tax-Detailed (Sales)", "Tax-Sales", "AmtTax",
                                                "Tax1Acronym", "Customer")
REPORTS["Tax-PurcSummary"] = lambda: tax_summary("Tax-Summary (Purchases)", "Tax-Purc", "TaxAmt",
                                                 "Tax1Acronym")
REPORTS["Tax-SlsSummary"] = lambda: tax_summary("Tax-Summary (Sales)", "Tax-Sales", "AmtTax",
                                                "Tax1Acronym")
REPORTS["Tax2-PurcDetailed"] = lambda: tax_detail("Tax2-Detailed (Purchases)", "Tax2-Purc",
                                                  "AmtTax2", "Tax2Acronym", "Vendor")
REPORTS["Tax2-SlsDetailed"] = lambda: tax_detail("Tax2-Detailed (Sales)", "Tax2-Sales",
                                                 "AmtTax2", "Tax2Acronym", "Customer")
REPORTS["Tax2-PurcSummary"] = lambda: tax_summary("Tax2-Summary (Purchases)", "Tax2-Purc",
                                                  "AmtTax2", "Tax2Acronym")
REPORTS["Tax2-SlsSummary"] = lambda: tax_summary("Tax2-Summary (Sales)", "Tax2-Sales", "AmtTax2",
                                                 "Tax2Acronym")


# Jobs

def job_kind(ds):
    t = field(ds, "DocTypeID")
    return ("IIF(%s = 8, 'Purchase', IIF(%s = 2, 'Credit Note', IIF(%s = 3, 'Debit Note', "
            "'Invoice')))" % (t, t, t))


def income(ds):
    return "IIF(%s = 8, 0, %s)" % (field(ds, "DocTypeID"), field(ds, "sTotBefTax"))


def cost(ds):
    return "IIF(%s = 8, 0 - %s, 0)" % (field(ds, "DocTypeID"), field(ds, "sTotBefTax"))


def job_header(ds):
    f = lambda n: field(ds, n)
    return "Job [%s]  [%s]   [%s]   ([%s])" % (f("JobNo"), f("JobName"), f("CustomerName"),
                                              f("JobStatus"))


def job_cols(ds):
    f = lambda n: field(ds, n)
    return [Col("Date", f("DocDate"), 20, "d"), Col("Doc. No", f("DocNo"), 22),
            Col("Type", job_kind(ds), 22), Col("Customer / Vendor", f("CustVendName"), 45),
            Col("Description", f("DocDescription"), None),
            Col("Income", income(ds), 26, "m", True), Col("Cost", cost(ds), 26, "m", True),
            Col("Profit/ (Loss)", f("sTotBefTax"), 28, "m", True)]


@report("Job-PLDetailed")
def _():
    ds = "Job-PnL"
    f = lambda n: field(ds, n)
    return list_report("Job Profit/ Loss - Detailed", ds, job_cols(ds), period="period",
                       groups=[(f("ID"), job_header(ds), "Profit/ (Loss) of job [%s]" % f("JobNo"),
                                {"startNewPageIf": "ReportData.PageBreak"})],
                       landscape=True, count="Total of all jobs",
                       empty_note="No job with documents was chosen.")


@report("Job-PLByAC")
def _():
    ds = "Job-PnLByAC"
    f = lambda n: field(ds, n)
    return list_report("Job Profit/ Loss - By Account", ds, job_cols(ds), period="period",
                       groups=[(f("ID"), job_header(ds), "Profit/ (Loss) of job [%s]" % f("JobNo"),
                                {"startNewPageIf": "ReportData.PageBreak"}),
                               (f("AccountID"), "Account [%s]  [%s]" % (f("AccountID"),
                                                                        f("AccountName")),
                                "Total for account [%s]" % f("AccountID"))],
                       landscape=True, count="Total of all jobs",
                       empty_note="No job with documents was chosen.")


@report("Job-PLSummary")
def _():
    ds = "Job-PnL"
    f = lambda n: field(ds, n)
    return summary_report("Job Profit/ Loss - Summary", ds, f("ID"), [
        Col("Job No", f("JobNo"), 20), Col("Job", f("JobName"), None),
        Col("Customer", f("CustomerName"), 45), Col("Status", f("JobStatus"), 22),
        Col("Contract Price", f("JobContractPrice"), 27, "m"),
        Col("Income", income(ds), 27, "m", True), Col("Cost", cost(ds), 27, "m", True),
        Col("Profit/ (Loss)", f("sTotBefTax"), 28, "m", True)], landscape=True)


# Inventory

def invt_list(title, cols, filter_expr=None, landscape=False, empty="No item was chosen.",
              count=True, grouped=True):
    ds = "Invt-List"
    f = lambda n: field(ds, n)
    groups = [(f("SubGrpID"), "Sub group: [%s]" % or_none(f("SubGrpName"), "(none)"),
               "[Count()] item(s) in [%s]" % or_none(f("SubGrpName"), "no sub group"))]
    return list_report(title, ds, cols, period=None, groups=groups if grouped else (),
                       landscape=landscape, filter_expr=filter_expr,
                       count="Total of [Count()] item(s)" if count else None, empty_note=empty)


def ivf(n):
    return field("Invt-List", n)


@report("InvtList-Detailed")
def _():
    return invt_list("Inventory List - Detailed", [
        Col("Product ID", ivf("ProductID"), 28), Col("Description", ivf("Description"), None),
        Col("UM", ivf("UM"), 12, "c"), Col("On Hand", ivf("QtyOnHand"), 18, "q", True),
        Col("Cost", ivf("CostPrice"), 22, "m"), Col("Price", ivf("SellingPrice"), 22, "m"),
        Col("Stock Value", ivf("StockValueCost"), 25, "m", True)])


@report("InvtList-Detailed-dd")
def _():
    return invt_list("Inventory List - Detailed, Drilldown", [
        Col("Product ID", ivf("ProductID"), 26), Col("Description", ivf("Description"), None),
        Col("UM", ivf("UM"), 10, "c"), Col("Vendor", ivf("VendorName"), 38),
        Col("Location", ivf("Location"), 20), Col("Min", ivf("MinStock"), 14, "q"),
        Col("On Hand", ivf("QtyOnHand"), 16, "q", True), Col("Cost", ivf("CostPrice"), 20, "m"),
        Col("Price", ivf("SellingPrice"), 20, "m"), Col("Inc. Tax", ivf("PriceIncTax"), 20, "m"),
        Col("Value at Cost", ivf("StockValueCost"), 24, "m", True)], landscape=True)


@report("InvtList-MinStock")
def _():
    short = "%s - %s" % (ivf("MinStock"), ivf("QtyOnHand"))
    # Only the items below their minimum print, so the list is not grouped: a sub group
    # without such an item would print its header and footer over nothing.
    return invt_list("Inventory List - Min Stock", [
        Col("Sub Group", ivf("SubGrpName"), 28),
        Col("Product ID", ivf("ProductID"), 28), Col("Description", ivf("Description"), None),
        Col("UM", ivf("UM"), 12, "c"), Col("Vendor", ivf("VendorName"), 40),
        Col("On Hand", ivf("QtyOnHand"), 18, "q"), Col("Min Stock", ivf("MinStock"), 18, "q"),
        Col("Short", short, 18, "q", True)],
        filter_expr="%s < %s" % (ivf("QtyOnHand"), ivf("MinStock")),
        empty="No item is below its minimum stock.", grouped=False)


@report("InvtList-PriceList")
def _():
    return invt_list("Price List", [
        Col("Product ID", ivf("ProductID"), 30), Col("Description", ivf("Description"), None),
        Col("UM", ivf("UM"), 14, "c"), Col("Price", ivf("SellingPrice"), 25, "m"),
        Col("Price Inc. Tax", ivf("PriceIncTax"), 28, "m")])


@report("InvtList-SelingPrice")
def _():
    return invt_list("Inventory List - Selling Price", [
        Col("Product ID", ivf("ProductID"), 32), Col("Description", ivf("Description"), None),
        Col("UM", ivf("UM"), 14, "c"), Col("Selling Price", ivf("SellingPrice"), 28, "m")])


@report("InvtList-StockCheck")
def _():
    return invt_list("Stock Check List", [
        Col("Product ID", ivf("ProductID"), 28), Col("Description", ivf("Description"), None),
        Col("UM", ivf("UM"), 12, "c"), Col("Location", ivf("Location"), 25),
        Col("On Hand", ivf("QtyOnHand"), 18, "q"), Col("Counted", "", 24, "box")])


@report("InvtList-StockVal")
def _():
    return invt_list("Stock Valuation", [
        Col("Product ID", ivf("ProductID"), 26), Col("Description", ivf("Description"), None),
        Col("On Hand", ivf("QtyOnHand"), 16, "q", True), Col("Cost", ivf("CostPrice"), 20, "m"),
        Col("Value at Cost", ivf("StockValueCost"), 25, "m", True),
        Col("Price", ivf("SellingPrice"), 20, "m"),
        Col("Value at Price", ivf("StockValueSales"), 25, "m", True)])


# Stock movement

@report("StkMvt-ByItem")
def _():
    ds = "StkMvt-ByItem"
    f = lambda n: field(ds, n)
    return list_report("Stock Movement By Item", ds, [
        Col("Date", f("DocDate"), 20, "d"), Col("Ref No", f("RefNo"), 22),
        Col("Customer / Vendor", f("RecipientName"), 45),
        Col("Description", f("Description"), None),
        Col("Qty In", f("QtyIn"), 18, "q", True), Col("Qty Out", f("QtyOut"), 18, "q", True),
        Col("Unit Price", f("UnitPrice"), 22, "m"), Col("Amount", f("Amount"), 25, "m", True)],
        groups=[(f("ItemID"), "[%s]  [%s]   ([%s], on hand [FormatFloat('#,##0.##', %s)])" % (
            f("ProductID"), f("ItemDescription"), or_none(f("SubGrpName"), "no sub group"),
            or_zero(f("QtyOnHand"))),
                 "Total for [%s]" % f("ProductID"))],
        landscape=True, empty_note="No stock moved in the period.")


@report("StkMvt-ByRecipient")
def _():
    ds = "StkMvt-ByCustVend"
    f = lambda n: field(ds, n)
    return list_report("Stock Movement By Recipient", ds, [
        Col("Date", f("DocDate"), 20, "d"), Col("Ref No", f("RefNo"), 22),
        Col("Product ID", f("ProductID"), 28), Col("Item", f("ItemDescription"), None),
        Col("Qty In", f("QtyIn"), 18, "q", True), Col("Qty Out", f("QtyOut"), 18, "q", True),
        Col("Unit Price", f("UnitPrice"), 22, "m"), Col("Amount", f("Amount"), 25, "m", True)],
        groups=[(f("RecipientID"), "[%s]" % f("RecipientName"),
                 "Total for [%s]" % f("RecipientName"))],
        landscape=True, empty_note="No stock moved in the period.")


@report("StkMvtChart-ByGroup")
def _():
    ds = "StkMvt-Chart"
    f = lambda n: field(ds, n)
    titles = ["ReportData.Series%dTitle" % i for i in range(1, 5)]
    return chart_report("Stock Movement Chart Analysis", ds, {
        "kind": "verticalBar", "dataset": ds, "labels": f("XAxis"),
        "title": "Stock Movement By Sub Group",
        "series": [("[%s]" % titles[i], f("Y%d" % (i + 1))) for i in range(4)], "height": 110,
        "labelsTitle": "Period", "valuesTitle": "Value ([CurrencySymbol()])"},
        [Col("Period", f("XAxis"), None)] +
        [Col("[%s]" % titles[i], f("Y%d" % (i + 1)), 32, "m", True,
             shown="Trim(%s) <> ''" % titles[i] if i else None) for i in range(4)],
        period=None)


def main():
    for name in sorted(REPORTS):
        with open(os.path.join(HERE, name + ".zrl"), "w", encoding="utf-8") as out:
            out.write(REPORTS[name]())
    print("%d layouts written" % len(REPORTS))


if __name__ == "__main__":
    main()
