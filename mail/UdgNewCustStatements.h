// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The customer statements wizard: ages the customers' open receivables at a statement date,
// lets the user choose customers, sender, subject, message and layout, and writes one outbox
// message per chosen customer.
#pragma once

#include <functional>
#include <memory>

#include <QDate>
#include <QString>

#include "company/UdlgWizard.h"

class TdModMain;
class TdmodMain2;
class TSelCustomers;
namespace ui {
class DataGrid;
class DataSource;
class HtmlEditor;
class Prompt;
} // namespace ui
namespace Ui {
class TdgNewCustStatements;
}

// What page 2 and 3 of the wizard chose for the messages.
struct TStatementSetup {
    QDate StatementDate;
    QString FromName;
    QString FromEmail;
    QString BCC;
    QString Subject;
    QString Body; // HTML body content, placeholders unfilled
    QString LayoutID;
};

namespace settings {
class RegistrySettings;
}
// Keeps the sender's name and address (each when not empty) for the next statements.
void StoreSenderDefaults(settings::RegistrySettings& reg, const QString& fromName,
                         const QString& fromEmail);

class QComboBox;
// Lists the statement layouts of the report list by name, each item holding the report's ID.
void FillStatementLayouts(TdmodMain2& data, QComboBox& list);

// Fills `customers` with one row per customer whose balance at the date is not zero; an
// overdue column stays NULL when its sum is zero. On an error the table is left empty, never
// with part of the customers.
void BuildAgeing(TdmodMain2& data, TSelCustomers& customers, const QDate& statementDate);

// Writes an outbox message for every selected row of `customers` (in its current filter) and
// stores them together; gives their number. On an error nothing is stored and no message is
// left pending in the list.
int CreateStatementMails(TdmodMain2& data, TSelCustomers& customers, const TStatementSetup& setup);

class TdgNewCustStatements : public TdlgWizard {
    Q_OBJECT
    Q_DISABLE_COPY(TdgNewCustStatements)

public:
    TdgNewCustStatements(TdModMain& main, TdmodMain2& data, QWidget* parent = nullptr);
    ~TdgNewCustStatements() override;

    // The HTML editor window of e-mail texts (true when saved) and the canned messages window
    // of statements; filled by the opener.
    std::function<bool(const QString& caption, QString& html)> EditHtmlText;
    std::function<void()> ShowCannedMessages;

    void btnSearchClick();
    void btnShowClick();
    void chkSelectAllClick();
    void cbMessageChange();
    void btnOKClick() override;
    void btnBackClick() override;
    void InsertField(const QString& placeholder);
    int CountSelectedCustomers();
    void UpdateWizardButtons();

    Ui::TdgNewCustStatements& form() const { return *ui_; }
    TSelCustomers& customers() const { return *customers_; }
    ui::DataGrid* grid() const { return grdCustomers_; }
    ui::HtmlEditor* editor() const { return editor_; }

private:
    void showEmailPage();
    void loadCannedMessages();
    void showRecordCount();
    void storeDefaults();
    TStatementSetup setup() const;

    TdModMain& main_;
    TdmodMain2& data_;
    ui::Prompt& prompt_;
    std::unique_ptr<Ui::TdgNewCustStatements> ui_;
    TSelCustomers* customers_ = nullptr;
    ui::DataSource* dsrc_ = nullptr;
    ui::DataGrid* grdCustomers_ = nullptr;
    ui::HtmlEditor* editor_ = nullptr;
    struct Canned {
        QString Subject;
        QString Html;
    };
    std::vector<Canned> canned_;
};
