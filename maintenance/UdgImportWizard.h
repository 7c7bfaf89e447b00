// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Data Import Wizard": customers, vendors or inventory items from a delimited text file. The
// user picks the list, the file and its text settings, maps the columns of a preview by their
// headings, chooses how rows merge with stored records, reviews the result held in memory, and
// stores it in one transaction at Finished; Back or Cancel leave the database as it was.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QStringList>

#include "company/URecordExchange.h"
#include "company/UdlgWizard.h"
#include "platform/text/Delimited.h"

class TdmodMain2;
namespace Ui {
class TdgImportWizard;
}
namespace ui {
class DataSource;
}

class TdgImportWizard : public TdlgWizard {
    Q_OBJECT
    Q_DISABLE_COPY(TdgImportWizard)

public:
    enum Page {
        pgWelcome,
        pgDestination,
        pgSource,
        pgSeparators,
        pgPreview,
        pgMode,
        pgReady,
        pgReview
    };

    TdgImportWizard(TdmodMain2& main2, TRecordExchange exchange, QWidget* parent = nullptr);
    ~TdgImportWizard() override;

    void btnOKClick() override;
    void btnBackClick() override;
    void reject() override;

    // The captions of a column heading's menu for the destination, "None" first.
    QStringList MappingCaptions() const;
    // Gives a preview column a destination caption ("None" unmaps it); another column that had
    // it shows its field name again.
    void MapColumn(int column, const QString& caption);
    // The heading of each preview column: its field name, or the caption it is mapped to.
    QStringList ColumnHeadings() const;
    TImportPlan Plan() const;
    // The summary of the ready page, one line each.
    QStringList ReadySummary() const;
    TExchangeList Destination() const;
    // The import held until Finished; nothing before the run or after Back.
    TStagedImport* Staged() const { return staged_.get(); }

    // The file to import from, from an open dialog started at `current`; empty for Cancel.
    std::function<QString(const QString& current)> AskFileName;

    std::unique_ptr<Ui::TdgImportWizard> ui;

private:
    struct Caption {
        QString text;    // in the menu
        QString heading; // on the column once mapped
        QString field;   // the destination field or address part
    };
    const std::vector<Caption>& captions() const;
    void discardPreview();
    void buildPreview();
    void headingClicked(int column);
    void destinationChanged();
    void showKey();
    void runImport();
    void fillSummary();
    void showErrorLog();
    void saveImport();
    void loadSubGroups();
    text::DelimitedDialect dialect() const;

    TdmodMain2& main2_;
    TRecordExchange exchange_;
    bool previewBuilt_ = false;
    std::unique_ptr<TStagedImport> staged_;
    ui::DataSource* dsrcReview_ = nullptr;
};
