// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Bands of the small layouts that single engine behaviours are shown with; each goes inside a
// report with an A4 page.
#pragma once

namespace fixtures {

// Holds report XML as string constants in two forms: bare bands, which a caller has to wrap in a
// report element with a page, and two complete reports that bring their own page. Nothing is
// parsed here, so a mistake in the XML shows up when an engine loads it. The dataset and field
// names are a contract with the caller, whose data sources must use the same ones. The table
// layout needs its %1 replaced before it is loaded.
inline const char kStretchLayout[] = R"xml(
            <band kind="masterData" name="Row" dataset="Notes" height="6" stretch="true">
              <text name="memo" left="0" top="0" width="60" height="5" stretch="grow">[Notes.Text]</text>
              <text name="below" left="0" top="5" width="60" height="1">x</text>
              <line name="side" left="70" top="0" width="0" height="6" stretch="band"/>
            </band>)xml";

// The detail and child bands are nested in the master band, and the detail rows are joined to
// their order by ID and OrderID. Orders must therefore offer ID and No, and Order Lines must offer
// OrderID and Item.
inline const char kMasterDetailLayout[] = R"xml(
            <band kind="masterData" name="Order" dataset="Orders" height="5">
              <text name="t" width="50" height="5">order [Orders.No]</text>
              <band kind="detailData" name="Line" dataset="Order Lines" height="5"
                    masterField="ID" detailField="OrderID">
                <text name="l" width="50" height="5">[Line]. ["Order Lines".Item]</text>
              </band>
              <band kind="child" name="OrderNote" height="5">
                <text name="c" width="50" height="5">note [Orders.No]</text>
              </band>
            </band>)xml";

// Names that hold a blank, a hash or dots stand in double quotes, so that Tot.Bef.Tax is one field
// and not a chain of names. IIF prints twice that field when ShowPymtAdvice is true and 0
// otherwise: 50 gives 100.
inline const char kAliasLayout[] = R"xml(
            <band kind="reportTitle" name="Title" height="5">
              <text name="t" width="190" height="5">[lhYourRef]: ["Own Company"."Tax Reg#"] [IIF(ShowPymtAdvice, "Own Company"."Tot.Bef.Tax" * 2, 0)]</text>
            </band>)xml";

// Nothing in this band hides the field. Whether CompanyID resolves is up to the data source that
// the caller registers as Own Company.
inline const char kHiddenFieldLayout[] = R"xml(
            <band kind="reportTitle" name="Title" height="5">
              <text name="hidden" width="190" height="5">["Own Company".CompanyID]</text>
            </band>)xml";

// The attributes that hold expressions are in single quotes, because the expressions need double
// quotes around StkMvt-Chart for its hyphen. The series share the Period labels and differ in the
// column they read.
inline const char kChartLayout[] = R"xml(
            <band kind="reportSummary" name="Summary" height="80">
              <chart name="chart" kind="verticalBar" width="180" height="80" dataset="StkMvt-Chart"
                     labels='"StkMvt-Chart".Period' title="Stock">
                <series title="Tools" values='"StkMvt-Chart".Y1'/>
                <series title="Paint" values='"StkMvt-Chart".Y2'/>
                <series title="Wood" values='"StkMvt-Chart".Y3'/>
              </chart>
            </band>)xml";

// Three office fonts and a picture read from a field.
inline const char kFontsAndImageLayout[] = R"xml(<zolvoReport version="1" name="Fonts">
  <page paper="A5" orientation="landscape"/>
  <band kind="reportTitle" name="Title" height="60">
    <text name="sans" width="100" height="8" font="Arial">Arial text</text>
    <text name="serif" top="10" width="100" height="8" font="Times New Roman">Times text</text>
    <text name="mono" top="20" width="100" height="8" font="Courier New">Courier text</text>
    <image name="logo" top="30" width="40" height="20" source="field" field='"Own Company".Logo'/>
  </band>
</zolvoReport>)xml";

// A list with column captions and footer, and a summary that may sit on the page bottom (%1).
inline const char kTableLayout[] = R"xml(<zolvoReport version="1" name="t">
  <page paper="custom" width="100" height="80" marginLeft="5" marginTop="5" marginRight="5"
        marginBottom="5"/>
  <band kind="columnHeader" name="Captions" height="5">
    <text name="caption" width="40" height="5">Number</text>
  </band>
  <band kind="masterData" name="Row" dataset="Rows" height="5">
    <text name="n" width="40" height="5">[Rows.N]</text>
  </band>
  <band kind="columnFooter" name="TableEnd" height="4">
    <text name="continued" width="40" height="4">continued</text>
  </band>
  <band kind="reportSummary" name="Summary" height="10" printAtBottom="%1">
    <text name="total" width="40" height="10">Total [Sum(Rows.N)]</text>
  </band>
  <band kind="pageFooter" name="PageFooter" height="6">
    <text name="page" width="40" height="6">Page [Page]</text>
  </band>
</zolvoReport>)xml";

// A 20 mm band that ends under what it prints: the note hides on rows without one.
inline const char kShrinkLayout[] = R"xml(
            <band kind="masterData" name="Row" dataset="Notes" height="20" shrink="true">
              <text name="title" width="60" height="5">[Notes.Title]</text>
              <text name="note" top="8" width="60" height="5" visibleIf="Notes.Text &lt;&gt; ''">[Notes.Text]</text>
              <line name="side" left="70" width="0" height="20" stretch="band"/>
            </band>)xml";

} // namespace fixtures
