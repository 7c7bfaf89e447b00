// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "mail/UdgMailCannedMes.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "company/UDBUtilities.h"
#include "company/UdmodMain2.h"
#include "platform/db/Datasets.h"
#include "platform/ui/Action.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/HtmlEditor.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/RecordView.h"

namespace {

// Maintains the stored message texts of one e-mail type on top of the base class's list form. The
// text sits in an HTML editor that is not bound to the row: showMessageText copies the row into
// the editor, and storeMessageText copies typed text back when the data source asks for it. The
// flags showingText_ and textTyped_ tell loading from typing. FormCreate has to run before
// messages are edited, as it starts the cached updates that hold changes back until they are
// saved.
const QString kMessageText = QStringLiteral("MessageText");

} // namespace

TdgMailCannedMes::TdgMailCannedMes(TdmodMain2& data, int emailType, QWidget* parent)
    : TdgDBFormListBase(data, parent)
    , emailType_(emailType)
    , messages_(std::make_unique<db::Query>(data.dbMainSession()))
{
    setObjectName(QStringLiteral("dgMailCannedMes"));
    setWindowTitle(tr("Canned Email Messages"));
    setWindowIcon(ui::themeIcon(QStringLiteral("mail-message-new")));
    messages_->setObjectName(QStringLiteral("qMailBoxCannedMes"));
    // The messages of the window's type, found by the type's index.
    messages_->setSql(
        QStringLiteral("SELECT * FROM \"MailBoxCannedMes\" WHERE \"EmailTypeID\" = :EmailTypeID"));
    messages_->setParam(QStringLiteral("EmailTypeID"), emailType_);
    // Gives the new row the type the query selects by; without it the message would not be found
    // again by this window.
    messages_->onNewRecord = [this](db::Dataset& d) {
        d.setValue(QStringLiteral("ID"), NewRecordID());
        d.setValue(QStringLiteral("EmailTypeID"), emailType_);
    };
    dsrcForm->setDataset(messages_.get());
    grdList->setColumnFields({QStringLiteral("MessageName")});
    grdList->setColumnTitle(QStringLiteral("MessageName"), tr("Message Name"));
    pnlFind->hide();
    PageControl1->removeTab(PageControl1->indexOf(tshtNotes));

    // The message text under the record panel, with its two commands.
    auto* text = new QWidget(this);
    auto* layout = new QVBoxLayout(text);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    btnFormatLinks_ = new QPushButton(ui::themeIcon(QStringLiteral("format-text-bold")),
                                      tr("&Format/ Links"), text);
    btnFormatLinks_->setObjectName(QStringLiteral("btnFormatLinks"));
    btnFormatLinks_->setToolTip(tr("Open an editor  windows to edit and apply formats to the cover "
                                   "page. Also insert hypertext links and more."));
    btnInsertField_ =
        new QPushButton(ui::themeIcon(QStringLiteral("list-add")), tr("Insert F&ield"), text);
    btnInsertField_->setObjectName(QStringLiteral("btnInsertField"));
    btnInsertField_->setToolTip(
        tr("Insert custom fields that will be inserted when the email is created"));
    buttons->addWidget(btnFormatLinks_);
    buttons->addWidget(btnInsertField_);
    buttons->addStretch();
    layout->addLayout(buttons);
    editor_ = new ui::HtmlEditor(text);
    editor_->setObjectName(QStringLiteral("edtMessageText"));
    layout->addWidget(editor_, 1);
    // A main page without a vertical layout, or without any layout, leaves the cast null, and the
    // text goes into the splitter instead.
    if (auto* page = qobject_cast<QVBoxLayout*>(tshtMain->layout()))
        page->addWidget(text, 1);
    else
        splitter->addWidget(text);

    mnuInsertField_ = new QMenu(this);
    const std::pair<const char*, const char*> fields[] = {
        {"Own Company Name", "%OwnCompanyName%"},
        {"Statement Date", "%StatementDate%"},
        {"Customer Name", "%CustomerName%"},
        {"Contact Name", "%ContactName%"},
        {"Amount Due", "%AmountDue%"},
        {"Amount Overdue", "%AmountOverDue%"},
        {"Paypal Payment Link - Amount Due", "%PaypalLinkAmountDue%"},
        {"Paypal Payment Link - Amount Overdue", "%PaypalLinkAmountOverDue%"}};
    for (const auto& [caption, placeholder] : fields) {
        // The caption is translated; the placeholder goes into the text unchanged.
        const QString p = QLatin1String(placeholder);
        mnuInsertField_->addAction(tr(caption), this, [this, p] { InsertField(p); });
    }
    btnInsertField_->setMenu(mnuInsertField_);
    connect(btnFormatLinks_, &QPushButton::clicked, this, [this] { btnFormatLinksClick(); });

    connect(dsrcForm, &ui::DataSource::scrolled, this, [this] { showMessageText(); });
    // After a post or a cancel the editor shows the row as it now stands.
    connect(dsrcForm, &ui::DataSource::stateChanged, this, [this] { showMessageText(); });
    // No field given is treated as a change that can include the text.
    connect(dsrcForm, &ui::DataSource::dataChanged, this, [this](const db::Field* f) {
        if (!f || f->name() == kMessageText)
            showMessageText();
    });
    // What the user types in the text goes into the row as the other fields do.
    connect(dsrcForm, &ui::DataSource::updateRecord, this, [this] { storeMessageText(); });
    // Loading a row sets showingText_, so it is not taken for typing. The first typed change puts
    // the row into edit mode, and from then on showMessageText leaves the editor alone.
    connect(editor_, &ui::HtmlEditor::changed, this, [this] {
        if (showingText_ || !messages_->isActive() || messages_->isEmpty())
            return;
        textTyped_ = true;
        if (!messages_->isEditing())
            messages_->edit();
    });
    resize(860, 600);
}

// Members go before the QObject base, so a signal sent while messages_ is being destroyed would
// otherwise reach handlers that use it.
TdgMailCannedMes::~TdgMailCannedMes()
{
    disconnect(dsrcForm, nullptr, this, nullptr);
}

void TdgMailCannedMes::FormCreate()
{
    TdgDBFormListBase::FormCreate();
    // The fields exist once the messages are read.
    messages_->fieldByName(QStringLiteral("MessageName")).setLabel(tr("Message Name"));
    messages_->fieldByName(QStringLiteral("Subject")).setLabel(tr("Email Subject"));
    rvpMain->setFields({QStringLiteral("MessageName"), QStringLiteral("Subject")});
    // Edits, deletions too, reach the table only when saved or when the window closes.
    if (!messages_->cachedUpdates())
        messages_->beginCachedUpdates();
    showMessageText();
    ShowRecordCount();
}

// EditHtmlText is a public hook that can be set after construction, so the button's state is
// decided on showing.
void TdgMailCannedMes::showEvent(QShowEvent* event)
{
    TdgDBFormListBase::showEvent(event);
    btnFormatLinks_->setEnabled(bool(EditHtmlText));
}

// Loads the current row's text, or clears the editor when there is none; `force` does so in edit
// mode too, which a new row needs.
void TdgMailCannedMes::showMessageText(bool force)
{
    // While the row is edited the editor holds the text being typed.
    if (!force && messages_->isEditing())
        return;
    showingText_ = true;
    textTyped_ = false;
    editor_->setHtml(messages_->isActive() && !messages_->isEmpty()
                         ? messages_->value(kMessageText).toString()
                         : QString());
    showingText_ = false;
}

void TdgMailCannedMes::storeMessageText()
{
    // Only a text the user typed replaces the stored one, which keeps its own form otherwise.
    if (!messages_->isEditing() || !textTyped_)
        return;
    const QString html = editor_->html();
    if (messages_->value(kMessageText).toString() != html)
        messages_->setValue(kMessageText, html);
}

// The new row is already being edited, so without the force the editor would keep the text of the
// message shown before.
void TdgMailCannedMes::aAddExecute()
{
    TdgDBFormListBase::aAddExecute();
    messages_->setValue(QStringLiteral("EmailTypeID"), emailType_);
    showMessageText(true);
}

// The deletion is only cached, so Save and Cancel are switched on for it by hand. With no message
// the question is not asked.
void TdgMailCannedMes::aDeleteExecute()
{
    TdgDBFormListBase::aDeleteExecute();
    if (messages_->isEmpty() ||
        !dsrcForm->prompt().confirm(QStringLiteral("Delete the selected canned message ?")))
        return;
    messages_->remove();
    aSave->setEnabled(true);
    aCancel->setEnabled(true);
    ShowRecordCount();
    UpdateNavigation();
}

// Posts what is being typed first, so the full editor starts from the current text. That post
// stands even if the user then cancels.
void TdgMailCannedMes::btnFormatLinksClick()
{
    if (!EditHtmlText || messages_->isEmpty())
        return;
    dsrcForm->commitControls();
    if (messages_->isEditing())
        messages_->post();
    const std::optional<QString> html =
        EditHtmlText(tr("Edit Canned Email Messages"), messages_->value(kMessageText).toString());
    if (!html)
        return;
    // The small editor takes the new text on the post: during the edit showMessageText returns
    // early.
    messages_->edit();
    messages_->setValue(kMessageText, *html);
    messages_->post();
    aSave->setEnabled(true);
    aCancel->setEnabled(true);
}

// A PayPal placeholder needs an account: "%PaypalLinkAmountDue%" is refused without one,
// "%AmountDue%" is not. The text goes in at the cursor and replaces a selection.
void TdgMailCannedMes::InsertField(const QString& placeholder)
{
    if (placeholder.startsWith(QLatin1String("%PaypalLink")) && !data_.PaypalIsSetUp()) {
        dsrcForm->prompt().error(QStringLiteral(
            "You have not setup your Paypal account. At the main menu, click Go To | Company "
            "Info | Email page"));
        return;
    }
    editor_->textEdit()->insertPlainText(placeholder);
}
