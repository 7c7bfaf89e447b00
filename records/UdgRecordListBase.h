// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The base of the windows of the small master lists: one list of TdmodRecordLists, its delete
// rule, and saves that report a refused row in the list's own words.
#pragma once

#include <functional>

#include "company/UdgDBFormListBase.h"

class TdmodRecordLists;

class TdgRecordListBase : public TdgDBFormListBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgRecordListBase)

public:
    // `deleteRule` asks, checks and deletes the current row; false when nothing was deleted.
    TdgRecordListBase(TdmodRecordLists& lists, db::Dataset& list, std::function<bool()> deleteRule,
                      QWidget* parent = nullptr);

    void aDeleteExecute() override;
    void aSaveExecute() override;
    void FormClose() override;

protected:
    // Runs the delete rule and shows what it changed; the level is the rule's to check.
    void deleteByRule();

    TdmodRecordLists& lists_;

private:
    std::function<bool()> deleteRule_;
};
