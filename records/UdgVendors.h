// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The vendors window.
#pragma once

#include "records/UdgRecipientsBase.h"

class TdgVendors : public TdgRecipientsBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgVendors)

public:
    explicit TdgVendors(TdmodRecords& records, QWidget* parent = nullptr);
    ~TdgVendors() override;

    // Shows the window modally at the level (0 refuses) with a vendor preselected.
    // `prepare` sets the window's commands before it shows.
    static int Execute(TdmodRecords& records, TDBPerm level, const QString& selectID = {},
                       QWidget* parent = nullptr, const TRecipientsPrepare& prepare = {});
};
