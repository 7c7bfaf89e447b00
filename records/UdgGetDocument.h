// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The document picker "Select Document To Use": finds a stored document of a type by period,
// recipient name, status and text, and hands it back as the source of a new document or of
// copied lines.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "company/UdlgBase.h"
#include "records/UDocSearch.h"
#include "records/UDocument.h"

class QDateEdit;
class TdmodDocData;
namespace settings {
class RegistrySettings;
}
namespace ui {
class DataGrid;
class DataSource;
} // namespace ui
namespace Ui {
class TdgGetDocument;
}

class TdgGetDocument : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgGetDocument)

public:
    // Without `registry` the copy options start ticked and are not remembered.
    TdgGetDocument(TdmodDocData& docs, settings::RegistrySettings* registry,
                   QWidget* parent = nullptr);
    ~TdgGetDocument() override;

    // The type preset; the list is emptied and the labels follow the type.
    void SetDocType(int docTypeID);
    int DocTypeID() const;
    bool VendorType() const;
    void SetPeriod(int period);
    void btnSearchClick();
    void btnOKClick() override;
    void btnCancelClick() override;
    void grdDocumentsDblClick();
    // DocID, RecipientID and RecipientIsVendor from the current row and the chosen type; the
    // other members are left as they were.
    void FillResult(TDocument& doc) const;

    TDocSearchQuery qDocMainLkup;
    std::unique_ptr<Ui::TdgGetDocument> ui;
    ui::DataSource* dsrcDocuments = nullptr;
    ui::DataGrid* grdDocuments = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void closeList();
    void showColumns();
    void showFoundCount();
    void storeCopyOptions();
    void run(const std::function<void()>& action);

    TdmodDocData& docs_;
    settings::RegistrySettings* registry_;
    bool shown_ = false;
};

// The periods that the document finders offer: eight around today (the codes of PeriodRange),
// then "Custom" and "Any Date".
const QStringList& DocumentPeriods();
constexpr int kPeriodCustom = 8;
constexpr int kPeriodAnyDate = 9;
// Fills the date pickers with a period around today, enables them for "Custom" only, and hides
// them with the word between them for "Any Date".
void ApplyPeriod(int period, QDateEdit& from, QDateEdit& to, QWidget& between);

// A column of a document grid: its field, title, width in characters and whether it shows.
struct TDocColumn {
    QString Field;
    QString Title;
    int Chars = 10;
    bool Visible = true;
};
// Sets the grid's columns with their widths given, so that a long result is not measured row by
// row each time it is read or searched again.
void ShowDocumentColumns(ui::DataGrid& grid, const std::vector<TDocColumn>& columns);

// Shows the picker with the type preset and the caption; 1 (OK) when a document was chosen.
// The result's DocID, RecipientID and RecipientIsVendor are set also after Cancel, so callers
// act on 1 only. `exec` stands in for the modal loop in tests.
int SelectSourceDocument(TdmodDocData& docs, settings::RegistrySettings* registry, int docTypeID,
                         const QString& caption, TDocument& doc, QWidget* parent = nullptr,
                         const std::function<int(TdgGetDocument&)>& exec = {});
