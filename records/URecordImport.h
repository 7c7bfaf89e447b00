// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Imported customers, vendors and items, staged in memory by the rules the record windows keep:
// the windows' defaults for a new row, no blank customer or vendor name, no name or product ID
// twice (letter case ignored, rows earlier in the file included), and an empty source value
// leaving the stored one. Stored in one short transaction.
#pragma once

#include <memory>
#include <vector>

#include <QStringList>

#include "company/URecordExchange.h"

class TdmodRecords;

std::unique_ptr<TStagedImport> StageRecordImport(TdmodRecords& records, const TImportPlan& plan,
                                                 const std::vector<QStringList>& rows);

// The address of the parts street, city, state, post code and country: the street, then the
// city, state and post code on one line, then the country, leaving out what is empty.
QString JoinAddress(const QStringList& parts);
