// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The report data module's wrappers of the criteria dialogs, kept apart from the module so
// that the dialogs can stand on the module without the two including each other.
#include "company/UdmodMain2.h"
#include "reports/UdgGetSlsChartCrit.h"
#include "reports/UdgInvtChartCrit.h"
#include "reports/UdgJobRptCrit.h"
#include "reports/UdlgSelInvtRec.h"
#include "reports/UdlgSelRecipient.h"
#include "reports/UdlgSlsmanRptCrit.h"
#include "reports/UdmodReports.h"

bool TdmodReports::SelectInventoryRecords()
{
    return TdlgSelInvtRec::Execute(*this, main2_.ReportCriteria);
}

bool TdmodReports::SelectAnyRecipient()
{
    return TdlgSelRecipient::Execute(*this, TPickList::plAll, main2_.ReportCriteria);
}

bool TdmodReports::SelectCustomers()
{
    return TdlgSelRecipient::Execute(*this, TPickList::plCustomers, main2_.ReportCriteria);
}

bool TdmodReports::SelectVendors()
{
    return TdlgSelRecipient::Execute(*this, TPickList::plVendors, main2_.ReportCriteria);
}

bool TdmodReports::SelectStockChartCriteria()
{
    return TdgInvtChartCrit::Execute(*this, main2_.ChartCriteria);
}

bool TdmodReports::SelectSalesChartCriteria()
{
    return TdgGetSlsChartCrit::Execute(*this, main2_.ChartCriteria);
}

bool TdmodReports::SelectSalesPersonCriteria()
{
    return ShowSalespersonCriteria(*this, main2_.ReportCriteria);
}

bool TdmodReports::SelectJobCriteria()
{
    return ShowJobReportOptions(*this, main2_.ReportCriteria);
}
