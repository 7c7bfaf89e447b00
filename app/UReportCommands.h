// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Gives the main window's Reports command the reports window, with the main window's report
// e-mail and custom document type picker.
#pragma once

class TdModMain;
class TdmodMain2;
class TfrmMain;

void WireReportCommands(TfrmMain& window, TdmodMain2& main2, TdModMain& main);
