// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Upgrade Import Wizard": a copy of an earlier version's local database upgraded and added as a
// connection, or the customers, vendors and items of an earlier product's database added to an
// existing company database.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "company/UTypes.h"
#include "company/UdlgWizard.h"
#include "maintenance/UTrevalleReader.h"

class IMainServices;
class TdModMain;
class TdmodClient;
class TdmodMain2;
class TdmodUgradeDB;
namespace ui {
class Prompt;
}
namespace Ui {
class TdgUpgradeImport;
}

// One entry of the product list.
struct TUpgradeProduct {
    QString Entry;
    bool ThisProduct = true; // an earlier version of this program, else an earlier product
};
const std::vector<TUpgradeProduct>& UpgradeProducts();

class TdgUpgradeImport : public TdlgWizard {
    Q_OBJECT
    Q_DISABLE_COPY(TdgUpgradeImport)

public:
    enum Page { InfoPage, SourcePage, DestinationPage, UpgradePage, FinishedPage };

    // `currentConnection` is the main window's: the upgrade or the import overwrites it.
    TdgUpgradeImport(TdModMain& main, TdmodMain2& main2, TdmodClient& client,
                     TdmodUgradeDB& upgrade, ui::Prompt& prompt, IMainServices& services,
                     TDbase& currentConnection, QWidget* parent = nullptr);
    ~TdgUpgradeImport() override;

    void btnOKClick() override;
    void btnBackClick() override;

    // The folder that holds a product's list of databases.
    std::function<QString(int product)> ListFolderOf;
    // The reader of the earlier products' tables; while none is set they cannot be imported.
    std::function<std::unique_ptr<ITrevalleReader>()> TrevalleReader;
    // The folder browser; replaced by tests.
    std::function<bool(QString& path)> SelectFolder;
    // The main window's progress panel.
    std::function<void(const QString& message, int maximum)> ProgressBarShow;
    std::function<void(int step)> ProgressBarInc;
    std::function<void()> ProgressBarHide;

    std::unique_ptr<Ui::TdgUpgradeImport> ui;

private:
    void cbProductChange(int index);
    void cbDatabaseChange(int index);
    void checkSource();
    bool checkDestination();
    bool runUpgrade();
    void upgradeThisProduct();
    void importEarlierProduct();
    void fillConnections();
    void showKind();
    std::optional<TUpgradeProduct> chosenProduct() const;

    TdModMain& main_;
    TdmodMain2& main2_;
    TdmodClient& client_;
    TdmodUgradeDB& upgrade_;
    ui::Prompt& prompt_;
    IMainServices& services_;
    TDbase& currentConnection_;
    struct ListedDatabase {
        QString Name;
        QString Path;
    };
    std::vector<ListedDatabase> listed_;
    struct Destination {
        QString Name;
        QString Path;
    };
    std::vector<Destination> destinations_;
};
