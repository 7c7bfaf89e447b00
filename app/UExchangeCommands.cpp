// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UExchangeCommands.h"

#include "app/UfrmMain.h"
#include "company/UdmodMain2.h"
#include "maintenance/UdgExportWizard.h"
#include "maintenance/UdgImportWizard.h"
#include "records/URecordImport.h"
#include "records/UdmodRecords.h"

TRecordExchange RecordExchangeOf(TdmodRecords& records, TfrmMain* window)
{
    TRecordExchange x;
    x.List = [&records](TExchangeList list) -> db::Dataset& {
        TdmodMain2& main2 = records.main2();
        if (list == TExchangeList::Inventory) {
            if (!records.qInvtList.isActive()) {
                records.SetInventoryCriteria({}, TFindKind::BeginsWith, {}, {});
                main2.OpenDataSet(records.qInvtList);
            }
            return records.qInvtList;
        }
        db::Query& q = list == TExchangeList::Vendors ? records.qVendors : records.qCustomers;
        if (!q.isActive()) {
            records.SetRecipientCriteria(q, {}, TFindKind::BeginsWith, {});
            main2.OpenDataSet(q);
        }
        return q;
    };
    x.SubGroups = [&records]() -> db::Dataset& {
        if (!records.qInvtSubGrp.isActive()) {
            records.SetSubGroupCriteria(TFindKind::BeginsWith, {});
            records.main2().OpenDataSet(records.qInvtSubGrp);
        } else {
            records.qInvtSubGrp.refresh();
        }
        return records.qInvtSubGrp;
    };
    if (window)
        x.ManageSubGroups = [window] { window->RunCommand(QStringLiteral("actInvtSubGroups")); };
    x.Stage = [&records](const TImportPlan& plan, const std::vector<QStringList>& rows) {
        return StageRecordImport(records, plan, rows);
    };
    x.Refresh = [&records](TExchangeList list) {
        db::Query& q = list == TExchangeList::Inventory ? records.qInvtList
                       : list == TExchangeList::Vendors ? records.qVendors
                                                        : records.qCustomers;
        if (q.isActive())
            q.refresh();
    };
    return x;
}

void WireExchangeCommands(TfrmMain& window, TdmodRecords& records)
{
    window.SetCommandHandler(QStringLiteral("actImportWizard"), [&window, &records] {
        TdgImportWizard w(records.main2(), RecordExchangeOf(records, &window), &window);
        w.exec();
    });
    window.SetCommandHandler(QStringLiteral("actExportWizard"), [&window, &records] {
        TdgExportWizard w(records.main2(), RecordExchangeOf(records, &window), &window);
        w.exec();
    });
}
