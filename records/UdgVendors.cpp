// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgVendors.h"

// Opens the recipients window in its vendors form, chosen by the `true` given to the base. Execute
// sets SelectID and runs `prepare` before showing, because both are read then.
TdgVendors::TdgVendors(TdmodRecords& records, QWidget* parent)
    : TdgRecipientsBase(records, true, parent)
{}

TdgVendors::~TdgVendors() = default;

int TdgVendors::Execute(TdmodRecords& records, TDBPerm level, const QString& selectID,
                        QWidget* parent, const TRecipientsPrepare& prepare)
{
    TdgVendors w(records, parent);
    w.SelectID = selectID;
    if (prepare)
        prepare(w);
    return w.ShowWithPermission(level);
}
