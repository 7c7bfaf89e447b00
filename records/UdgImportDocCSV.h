// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Import Document Item CSV": lines read from a comma-separated file (an order a customer sent,
// or the lines export of another document) added to the document open in the document window.
// Columns are found by the file's title row, so a file written by the lines export reads back
// whatever columns it holds; product IDs match the inventory ignoring letter case.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "company/UdlgBase.h"
#include "platform/db/Datasets.h"

class TdmodRecords;
class TdmodDocData;
namespace Ui {
class TdgImportDocCSV;
}
namespace ui {
class DataSource;
}

class TdgImportDocCSV : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgImportDocCSV)

public:
    TdgImportDocCSV(TdmodRecords& records, QWidget* parent = nullptr);
    ~TdgImportDocCSV() override;
    // Shows the window modally over the document window.
    static void Execute(TdmodRecords& records, QWidget* documentWindow);

    // The file chosen by "Open CSV"; empty for Cancel. A file dialog unless set.
    std::function<QString(QWidget* parent)> AskOpenFileName;

    void btnOpenCSVClick();
    // Reads a file into the staging table and checks its product IDs.
    void OpenFile(const QString& path);
    void btnVerifyClick();
    void ImportLines(bool matchingOnly);
    void btnOpenInventoryClick();

    // The columns of a line, in the order a file without a title row gives them.
    static const QStringList& FileColumns();

    std::unique_ptr<Ui::TdgImportDocCSV> ui;
    db::MemoryTable OrderImport;
    ui::DataSource* dsrcOrderImport = nullptr;

private:
    void log(const QString& line);
    void checkProductIDs();
    // The inventory item of a product ID, letter case ignored, into qItem; false when none.
    bool findItem(const QString& productID);
    void fillLine(bool found);
    void setOptionsShown(bool on);

    TdmodRecords& records_;
    TdmodDocData& docs_;
    db::Query qItem;
    QString fileName_;
};
