// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The document rules of the central data module: the document datasets on the main session, the
// current-document state, new documents and their numbers, type permissions, and the line and
// total arithmetic that runs from the datasets' handlers whatever window or routine edits a line.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "company/UDBUtilities.h"
#include "platform/db/Currency.h"
#include "platform/db/Datasets.h"
#include "platform/db/Session.h"
#include "records/UDocument.h"

class TdmodMain2;
class IMainServices;
namespace ui {
class Prompt;
}

class TdmodDocData : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(TdmodDocData)

    // First, so that the datasets below can be made with them.
    TdmodMain2& main2_;
    ui::Prompt& prompt_;
    IMainServices& services_;
    std::vector<QPointer<db::Dataset>> owned_;

public:
    TdmodDocData(TdmodMain2& main2, ui::Prompt& prompt, IMainServices& services,
                 QObject* parent = nullptr);
    ~TdmodDocData() override;

    TdmodMain2& main2() const { return main2_; }

    // --- documents ------------------------------------------------------------------------
    // Creates and stores a new header of the type (with its number) and makes it the current
    // document; the caller checks DocTypePermission first. Throws with the user's message.
    void NewDocument(int docTypeID);
    // The next number of the type, stored at once under the counter row's lock.
    int NextDocumentNumber(int docTypeID);
    TDBPerm DocTypePermission(int docTypeID);
    int DocumentCountOfType(int docTypeID);

    // --- lines and totals (of the current row of `lines`: tDocDet or qDocDet) -------------
    void CalcLineAmount(db::Dataset& lines);
    void CalcLineTax(db::Dataset& lines);
    void DefaultLineTaxes(db::Dataset& lines);
    void CalcLineAmount() { CalcLineAmount(tDocDet); }
    void CalcLineTax() { CalcLineTax(tDocDet); }
    void DefaultLineTaxes() { DefaultLineTaxes(tDocDet); }
    // Recomputes and posts the totals of the open header while RecalcEnabled is on.
    void RecalcDocumentTotals();
    // Sum over the open document's lines of a tax column at 4 decimals; a line whose amount or
    // rate is empty adds nothing, whatever it kept from before.
    db::Currency SumLineTaxField(const QString& field);
    // Sum over the rows of a money column, each at 2 decimals.
    db::Currency SumLineField(db::Dataset& dataset, const QString& field);
    // While ManualTaxEdit is on: the after-tax total from the typed tax totals.
    void RecalcTotalAfterManualTax();
    // Appends and posts a line for the current row of qInvtList (nothing when tDocDet is closed
    // or no item is current).
    void AddInventoryLine() { AddInventoryLine(qInvtList); }
    // The same for the current row of another list of items.
    void AddInventoryLine(db::Dataset& items);
    void SetLineTaxFromItem() { SetLineTaxFromItem(qInvtList); }
    void SetLineTaxFromItem(db::Dataset& items);
    void SelectRecipient(const QString& recipientID);

    struct TTaxInfo {
        double Rate = 0.0;
        QString Code;
    };
    TTaxInfo Tax1Lookup(const QVariant& taxID);
    TTaxInfo Tax2Lookup(const QVariant& taxID);
    void OpenTaxLists();

    // "#,##0.000;(#,##0.000)" for 3 decimals, "#,##0.0000;(#,##0.0000)" for 4, else empty (the
    // money field's own display). Throws when the setting is not a whole number.
    QString UnitPriceDisplayFormat();
    // Computes the format into the current document and sets it on the unit price fields.
    void ApplyUnitPriceFormat();
    // Called once the central data module has opened a database: applies that company's unit
    // price format.
    void DatabaseOpened() { ApplyUnitPriceFormat(); }
    bool BodyColumnEnabled(const QString& columnName);
    QString BodyColumnLabel(int id);

    // --- dataset handlers --------------------------------------------------------------------
    void tDocMainNewRecord(db::Dataset& header);
    void tDocMainBeforePost(db::Dataset& header);
    void tDocMainCalcFields(db::Dataset& header);
    void tDocMainStatusValidate(db::Field& field);
    void tDocMainTotTaxValidate(db::Field& field);
    void qDocTemplatesNewRecord(db::Dataset& templates);
    void qDocBodySpecEnableValidate(db::Field& field);
    void tDocDetBeforeInsert(db::Dataset& lines);
    void tDocDetNewRecord(db::Dataset& lines);
    void tDocDetBeforePost(db::Dataset& lines);
    void tDocDetAfterPost(db::Dataset& lines);
    // Runs a line rule for a change of `field`; when the rule throws, every field of the line
    // gets back its value from before the change.
    void ValidateLineChange(db::Field& field, const std::function<void()>& rule);
    void tDocDetAmountValidate(db::Field& field);
    void tDocDetTaxIDValidate(db::Field& field);
    void tDocDetTax2IDValidate(db::Field& field);
    void tDocDetCalcFields(db::Dataset& lines);

    // --- current-document state ----------------------------------------------------------------
    TDocument CurrentDocument;
    qint16 RecipientType = 0;
    double RecipientDiscount = 0.0;
    qint16 RecipientTaxID = -1; // -1: none
    qint16 RecipientTax2ID = -1;
    bool RecipientTaxOverrides = false;
    bool RecalcEnabled = false;
    int LastSerialNo = 0;
    int LastDetailID = 0;
    bool AutoSerialNo = true;
    bool ManualTaxEdit = false;
    bool DocumentWindowOpen = false;
    bool DocumentWindowShown = false; // cleared when the database closes
    bool DocumentsChanged = false;
    bool MovesStock = false;
    bool CopyOwnRefNo = true;
    bool CopyCustRefNo = true;
    bool CopyingToNewDocument = false;

    // Changed flags of the layout datasets; the layouts windows save flagged ones.
    bool qDocTemplatesChanged = false;
    bool qDocTypesChanged = false;
    bool qDocTypesJobsChanged = false;
    bool qDocHdrFtrSpecChanged = false;
    bool qDocBodySpecChanged = false;

    // --- datasets (children of the central data module, so that closing the database posts
    // and closes them with the others) ---------------------------------------------------------
    db::Table& tDocMain;
    db::Table& tDocDet;
    db::Table& tDocDet2;
    db::Query& qDocMain;
    db::Query& qDocMain2;
    db::Query& qDocDet;
    db::Query& qDocDet3;
    db::Query& qDocTypes;
    db::Query& qDocTypes2;
    db::Query& qDocTypesJobs;
    db::Query& qCustomDocs;
    db::Query& qGetCustomDocs;
    db::Table& tDocSNoCounter;
    db::Query& qDocTemplates;
    db::Query& qDocTemplates2;
    db::Query& qDocHdrFtrSpec;
    db::Query& qDocBodySpec;
    db::Query& qInvtList;
    db::Query& qCustomers;
    db::Query& qVendors;
    db::Query& qTax1;
    db::Query& qTax2;
    db::Query& Tax1SLkupcds;
    db::Query& Tax1PLkupcds;
    db::Query& Tax2SLkupcds;
    db::Query& Tax2PLkupcds;

private:
    // Refuses to store a header whose recipient no longer exists, and holds the recipient
    // until the header's transaction ends.
    void CheckRecipientExists(db::Dataset& header, const std::vector<QVariant>& values);
    struct TDocTotals {
        db::Currency Tax1, Tax2, BeforeTax, AfterTax;
    };
    // The totals of the lines as they stand, the one being edited included.
    TDocTotals documentTotals();
    // A line written through at once is stored with its document's totals in one transaction,
    // opened as the line is about to be written and closed once the totals are.
    void beginLineWrite(db::Dataset& lines);
    void endLineWrite();
    void abandonLineWrite();
    std::optional<db::Transaction> lineWrite_;
    // While NewDocument inserts a header: the number drawn keeps its lock and transaction in
    // heldNumber_, for the header's commit.
    bool holdNumber_ = false;
    std::unique_ptr<db::RecordLock> heldNumber_;
    bool restoringLine_ = false;
    template <class T> T& make(const QString& name);
    void bindHandlers();
    int drawDocumentNumber(int docTypeID, const std::function<void(int)>& check);
    QString documentNumberText(int docTypeID, int number);
    int lineTaxType();
    db::Dataset& headerOf(db::Dataset& lines);
    bool companyFlag(const QString& column);
    QVariant companyValue(const QString& column);
    QVariant itemValue(const QVariant& itemID, const QString& column);
};
