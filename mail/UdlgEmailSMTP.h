// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Send Email": the program's own composer for sending through this computer's default SMTP
// server, and, with its header hidden, the editor of the program's HTML e-mail texts.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "company/UEmailBuilders.h"
#include "company/UdlgBase.h"

class QPlainTextEdit;
class TSmtpTransfer;
class TdmodClient;
namespace mail {
class MailMessage;
}
namespace ui {
class HtmlEditor;
class Prompt;
} // namespace ui
namespace Ui {
class TdlgEmailSMTP;
}

// What the dialog needs of the rest of the program; the hooks that are not set leave their
// buttons disabled.
struct TSendEmailServices {
    TdmodClient* Client = nullptr; // the servers and the per-user settings
    ui::Prompt* Prompt = nullptr;
    QString CompanyName;
    bool TerminalServerMode = false;
    // The main window's mail servers command.
    std::function<void()> MailServers;
    // Records the e-mail on the current document, with the To recipients as one text.
    std::function<void(const QString& recipients)> LogDocumentDelivery;
    // The PayPal link of the current document: its display text and payment address; nothing
    // when the user cancelled.
    std::function<std::optional<std::pair<QString, QString>>()> PaypalLink;
    // The address book over the three address fields; false when cancelled.
    std::function<bool(QString& to, QString& cc, QString& bcc)> AddressBook;
    // The file-open dialog of Attach; an empty name when cancelled.
    std::function<QString()> ChooseAttachment;
    // Opens a file with the desktop's application for it.
    std::function<bool(const QString& fileName)> OpenFile;
};

class TdlgEmailSMTP : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgEmailSMTP)

public:
    enum class Mode { Sending, Editor };

    TdlgEmailSMTP(const TSendEmailServices& services, Mode mode, QWidget* parent = nullptr);
    ~TdlgEmailSMTP() override;

    // The delivery flag (record the delivery on the current document after a send) and the
    // PayPal flag (offer the PayPal button).
    bool LogDelivery = false;
    bool OfferPaypal = false;

    void LoadEmail(const TEmailProperties& email);

    void FormShow();
    void btnSendNowClick();
    void btnAbortClick();
    void btnCloseClick();
    void btnAttachClick();
    void btnDeleteClick();
    void btnOpenClick();
    void btnAddressClick();
    void btnInsertLinkClick();
    void edtURLReturn();
    void btnPaypalClick();
    void aSaveExecute();
    void aCloseEditorExecute();

    // Fields checked and trimmed, in the order the user sees them; the first failure throws.
    void ValidateFields();
    // The message as it would be sent now.
    mail::MailMessage BuildMessage();
    void CopyEditorToSource();
    void CopySourceToEditor();
    void AddLogLine(const QString& line);
    void SetBusy(bool on);
    bool Busy() const;

    Mode mode() const { return mode_; }
    QStringList Attachments() const;
    QStringList LogLines() const;
    ui::HtmlEditor* Editor() const;
    QString Html() const;
    void SetHtml(const QString& html);
    Ui::TdlgEmailSMTP& Form() const { return *ui_; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void transferEnded();
    void addAttachment(const QString& path);
    void storeSettings();
    void guarded(const std::function<void()>& command);
    void bodyPageChanged(int index);

    TSendEmailServices services_;
    ui::Prompt& prompt_;
    Mode mode_;
    std::unique_ptr<Ui::TdlgEmailSMTP> ui_;
    TSmtpTransfer* transfer_;
    QAction* aSave_ = nullptr;
    QAction* aCloseEditor_ = nullptr;
    QString sentTo_;
    int lastBodyPage_ = 0;
    bool shown_ = false;
};

// Sending mode with an empty header but for the sender; nothing recorded, no PayPal button.
int ShowNewSendEmailDialog(const TSendEmailServices& services, QWidget* parent = nullptr);
// Sending mode filled from the request (taken as a copy).
int ShowSendEmailDialog(const TSendEmailServices& services, const TEmailProperties& email,
                        bool logDelivery, bool offerPaypal, QWidget* parent = nullptr);
// Editor mode: `html` is loaded and written back whatever the result; the result is Accepted
// only when Save was pressed.
int EditHtmlText(const TSendEmailServices& services, const QString& caption, QString& html,
                 QWidget* parent = nullptr);
