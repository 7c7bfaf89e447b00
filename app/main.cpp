// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <memory>

#include <QApplication>
#include <QDir>

#include "app/UAdministrationCommands.h"
#include "app/UBackupCommands.h"
#include "app/UExchangeCommands.h"
#include "app/ULiveUpdateCommands.h"
#include "app/UMailCommands.h"
#include "app/UMainCommands.h"
#include "app/UReportCommands.h"
#include "app/UUpgradeCommands.h"
#include "app/UfrmMain.h"
#include "company/UdmodClient.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "maintenance/ULiveUpdate.h"
#include "maintenance/UdmodUgradeDB.h"
#include "platform/core/Error.h"
#include "platform/core/TimeZone.h"
#include "platform/settings/InstallationSettings.h"
#include "platform/shell/Error.h"
#include "platform/shell/Folders.h"
#include "platform/ui/Prompt.h"
#include "records/UDocOperations.h"
#include "records/UdgGetDocument.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecordLists.h"
#include "records/UdmodRecords.h"

// Starts the program, runs the Qt event loop and takes everything down again. The window is built
// first, then the data modules, each on top of the ones made before it, and in between the Wire
// calls attach the modules' work to the window's commands. The window and most modules hold
// references or pointers to each other, so both the building order and the explicit release after
// the loop matter. The exit code is that of the event loop, or 1 when an exception ends the run.
int main(int argc, char* argv[])
{
    core::useLocalTimeZoneOnce();
    QApplication app(argc, argv);
    // The name is the title of every window and message box. No display name is set: the
    // platform would add it to every window's title a second time.
    QApplication::setApplicationName(QStringLiteral("Zolvo 13"));
    QApplication::setApplicationVersion(QStringLiteral("13.0"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));

    // Declared outside the try block, so the handler at the bottom can still show its message with
    // it, and so it outlives the window, which keeps a reference to it.
    ui::MessageBoxPrompt prompt;
    try {
        const settings::InstallationSettings installation;
        // The window comes first; the data modules ask it for the login and the please-wait
        // panel. They go before it at the end.
        std::unique_ptr<TdmodClient> client;
        // These pointers are declared ahead of the window and filled after it. C++ destroys locals
        // in reverse order, so without the resets at the end they would outlive the window they
        // refer to.
        std::unique_ptr<TdModMain> main;
        std::unique_ptr<TdmodMain2> main2;
        std::unique_ptr<TdmodDocData> docData;
        std::unique_ptr<TdmodRecords> records;
        std::unique_ptr<TDocOperations> operations;
        std::unique_ptr<TdmodRecordLists> lists;
        std::unique_ptr<TdmodUgradeDB> upgrade;
        TfrmMain window(installation.terminalServerMode(), prompt);
        QString adminFolder;
        // A folder failure is reported but does not stop the start. adminFolder then stays empty,
        // and the client module and the administration command below both receive an empty path.
        try {
            adminFolder = shell::Folders(installation).adminFolder();
        } catch (const shell::Error& error) {
            TdModMain::ReportFolderError(prompt, error);
        }
        client = std::make_unique<TdmodClient>(adminFolder, installation, prompt);
        main = std::make_unique<TdModMain>(installation, QString(), prompt);
        main2 = std::make_unique<TdmodMain2>(*main, prompt, window);
        window.SetDataModules(*client, *main, *main2);
        docData = std::make_unique<TdmodDocData>(*main2, prompt, window);
        records = std::make_unique<TdmodRecords>(*main2, *docData);
        operations = std::make_unique<TDocOperations>(*docData, *main, prompt, window);
        lists = std::make_unique<TdmodRecordLists>(*main2, *docData, *operations);
        records->Main = main.get();
        WireRecordCommands(window, *records);
        WireExchangeCommands(window, *records);
        TCommandModules modules{*records, *lists, *operations, *main, client.get(), {}};
        // "New document from another" asks the document picker for the source.
        modules.SelectSourceDocument = [&docData, &main, &window](int presetType,
                                                                  const QString& caption) {
            // Starts as the current document and is returned as the picker left it. Any result
            // other than 1 gives an empty optional, meaning that no source was chosen.
            TDocument source = docData->CurrentDocument;
            if (SelectSourceDocument(*docData, &main->RegSettings(), presetType, caption, source,
                                     &window) != 1)
                return std::optional<TDocument>();
            return std::optional<TDocument>(source);
        };
        WireWindowCommands(window, modules);
        WireBackupCommands(window, *client, *main, prompt);
        WireMailCommands(window, *client, *main, *main2, *operations, prompt);
        upgrade = std::make_unique<TdmodUgradeDB>(*main2, prompt, window);
        WireUpgradeCommands(window, *main, *main2, *client, *upgrade, prompt);
        WireReportCommands(window, *main2, *main);
        // The lambda holds a reference to the pointer and follows it when the command runs, so
        // upgrade must be filled before that and must not be reset while commands can still run.
        WireVerifyCommand(window, *records, [&upgrade] { upgrade->ConvertStockMovements(); });
        TLiveUpdate liveUpdate(main->RegSettings(), prompt);
        WireLiveUpdateCommands(window, liveUpdate, installation, main->RegSettings());
        WireAdministrationCommand(window, *client, prompt, main->RegSettings(),
                                  adminFolder.isEmpty()
                                      ? QString()
                                      : QDir(adminFolder).filePath(QStringLiteral("Admin.ini")));
        // Shown after the wiring, because a command without a handler stays disabled.
        window.show();
        const int result = QApplication::exec();
        // Released in the reverse of the order they were made, since each module was built with
        // references to earlier ones: lists uses operations, for example, and operations uses
        // docData and main.
        upgrade.reset();
        lists.reset();
        operations.reset();
        records.reset();
        docData.reset();
        main2.reset();
        main.reset();
        client.reset();
        return result;
    } catch (const EProgramTerminate&) {
        // Ends with code 1 and, unlike the handler below, shows no message.
        return 1;
    } catch (const std::exception& error) {
        prompt.error(core::userMessage(error));
        return 1;
    }
}
