// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The main window's Import Wizard and Export Wizard over the master records: the lists, sub
// groups and staged imports of the records subsystem handed to the maintenance wizards.
#pragma once

#include "company/URecordExchange.h"

class TdmodRecords;
class TfrmMain;

// `window` runs the sub groups command; without one the "..." button does nothing.
TRecordExchange RecordExchangeOf(TdmodRecords& records, TfrmMain* window);
void WireExchangeCommands(TfrmMain& window, TdmodRecords& records);
