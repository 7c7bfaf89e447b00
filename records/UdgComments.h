// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Comments List": the canned comments that documents take into their summary text.
#pragma once

#include "records/UdgRecordListBase.h"

class TdmodRecordLists;

class TdgComments : public TdgRecordListBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgComments)

public:
    // Opened from a document of the type: the window works at the user's level for that type,
    // and deleting a comment needs Full on it.
    TdgComments(TdmodRecordLists& lists, int docTypeID, QWidget* parent = nullptr);
    static int Execute(TdmodRecordLists& lists, int docTypeID, QWidget* parent = nullptr);

    void FormCreate() override;
    // The rule checks the level and says so in the comments' own words.
    void aDeleteExecute() override { deleteByRule(); }
};
