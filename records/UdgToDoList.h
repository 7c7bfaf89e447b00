// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "To Do List": the tasks that users enter for themselves and for each other.
#pragma once

#include "records/UdgRecordListBase.h"

class TdmodRecordLists;

class TdgToDoList : public TdgRecordListBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgToDoList)

public:
    explicit TdgToDoList(TdmodRecordLists& lists, QWidget* parent = nullptr);
    // Opens the window modally with the user's level for the to-do list.
    static int Execute(TdmodRecordLists& lists, QWidget* parent = nullptr);

    void FormCreate() override;
};
