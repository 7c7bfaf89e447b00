// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Data Export Wizard": the customer, vendor or inventory list, as it stands in its window
// (filter and order kept), written to a delimited text file in Windows-1252.
#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QStringList>

#include "company/URecordExchange.h"
#include "company/UdlgWizard.h"
#include "platform/text/Delimited.h"

class TdmodMain2;
namespace Ui {
class TdgExportWizard;
}
namespace ui {
class DataSource;
}

struct TExportResult {
    int Processed = 0;
    int Errors = 0;
    QList<int> UnfitRows; // rows (from 1) with characters Windows-1252 lacks, written as "?"
};

// The columns a list exports, in their order.
QStringList ExportColumns(TExchangeList list);
namespace ui {
class DataGrid;
}
// Shows the fields of a list in a grid under the words the record windows use for them; a
// double click on a memo shows its whole text.
void ShowExchangeColumns(ui::DataGrid& grid, const QStringList& fields);
// Each row of the dataset as one record: texts in the qualifier (a text a spreadsheet would run
// as a formula behind an apostrophe), numbers bare with "." and no grouping or currency sign,
// Booleans True and False, dates day/month/year. The current row stays current.
QString ExportText(db::Dataset& rows, const QStringList& columns,
                   const text::DelimitedDialect& dialect, TExportResult& result);
// The same into a file; throws with the user's message when it cannot be written.
TExportResult ExportToFile(db::Dataset& rows, const QStringList& columns,
                           const text::DelimitedDialect& dialect, const QString& path);

class TdgExportWizard : public TdlgWizard {
    Q_OBJECT
    Q_DISABLE_COPY(TdgExportWizard)

public:
    enum Page { pgSource, pgReview, pgSeparators, pgFile, pgDone };

    TdgExportWizard(TdmodMain2& main2, TRecordExchange exchange, QWidget* parent = nullptr);
    ~TdgExportWizard() override;

    void btnOKClick() override;
    void reject() override;
    TExchangeList Source() const;
    const TExportResult& Result() const { return result_; }

    // The file to write, from a save dialog with the proposed name and default extension;
    // empty for Cancel.
    std::function<QString(const QString& proposed, const QString& extension)> AskFileName;
    // Opens the written file with the desktop's program for it.
    std::function<void(const QString& path)> OpenExportedFile;

    std::unique_ptr<Ui::TdgExportWizard> ui;

private:
    void showList();
    void runExport();

    TdmodMain2& main2_;
    TRecordExchange exchange_;
    ui::DataSource* dsrcList_ = nullptr;
    TExportResult result_;
};
