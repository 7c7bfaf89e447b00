// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The report and chart criteria that the criteria dialogs write and the report data module
// reads; the central data module keeps one of each.
#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

struct TReportCriteria {
    quint8 InvtSelection = 0; // 0 all items, 1 one sub group, 2 by product prefix and words
    QString SubGroupID;
    QString ProductIDPrefix;
    QString DescriptionText;
    quint8 RecipSelection = 0; // 0 none, 1 all customers, 2 all vendors, 3 one selected
    QString SelectedID;
    qint16 SortOrder = 0; // 0 by product then description, 1 by description then product
    QDateTime StartDate;
    QDateTime EndDate;
    bool PageBreak = false;
    qint16 JobSelection = 0; // 0 all, 1 completed, 2 in progress, 3 one job
    QString JobID;
    QString ExtractionText;
};

struct TChartCriteria {
    bool Yearly = false;
    QDateTime StartDate;
    QDateTime EndDate;
    bool IsSales = true;
    bool Series2Enabled = false;
    bool Series3Enabled = false;
    bool Series4Enabled = false;
    QString SubGroupID1, SubGroupID2, SubGroupID3, SubGroupID4;
    QString SeriesTitle1, SeriesTitle2, SeriesTitle3, SeriesTitle4;
};
