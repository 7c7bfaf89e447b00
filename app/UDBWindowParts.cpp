// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UDBWindowParts.h"

#include "platform/db/Dataset.h"

void MakeStatusPanels(QStatusBar* bar, QLabel* (&panels)[3])
{
    bar->setSizeGripEnabled(false);
    for (QLabel*& p : panels) {
        p = new QLabel(bar);
        bar->addWidget(p, 1);
    }
}

void UpdateNavigationActions(const db::Dataset* dataset, ui::Action* first, ui::Action* prior,
                             ui::Action* next, ui::Action* last)
{
    const bool open = dataset && dataset->isActive() && !dataset->isEmpty();
    const bool atStart = !open || dataset->recNo() <= 1;
    const bool atEnd = !open || dataset->recNo() >= dataset->recordCount();
    first->setEnabled(!atStart);
    prior->setEnabled(!atStart);
    next->setEnabled(!atEnd);
    last->setEnabled(!atEnd);
}
