// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "mail/UdgEmailCvrPageTemplates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/Datasets.h"
#include "platform/ui/Action.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/HtmlEditor.h"
#include "platform/ui/RecordView.h"

// Edits the email cover page text stored with each document type, as HTML or plain text depending
// on the mode the window was opened in. The query types_ lists the rows, showText loads the
// current row into the editor, the first change puts the query into editing, and storeText writes
// the text back when the data source asks for pending changes. Two flags keep this loop in order:
// showing_ marks text being loaded by the code, typed_ marks text changed since the last load. The
// external editor and the PayPal options come in as callbacks, set before the window is shown.
TdgEmailCvrPageTemplates::TdgEmailCvrPageTemplates(TdmodMain2& data, bool htmlMode, QWidget* parent)
    : TdgDBFormListBase(data, parent)
    , html_(htmlMode)
    , types_(std::make_unique<db::Query>(data.dbMainSession()))
{
    setObjectName(QStringLiteral("dgEmailCvrPageTemplates"));
    setWindowTitle(tr("Email Cover Page Templates"));
    setWindowIcon(ui::themeIcon(QStringLiteral("mail-message-new")));
    types_->setObjectName(QStringLiteral("qDocTypes"));
    types_->setSql(QStringLiteral("SELECT * FROM \"DocTypes\" WHERE \"IsMemo\" = 0"));
    dsrcForm->setDataset(types_.get());
    grdList->setColumnFields({QStringLiteral("Name")});
    grdList->setColumnTitle(QStringLiteral("Name"), tr("Name"));
    pnlFind->hide();
    PageControl1->removeTab(PageControl1->indexOf(tshtNotes));
    rvpMain->hide();

    auto* text = new QWidget(this);
    auto* layout = new QVBoxLayout(text);
    layout->setContentsMargins(0, 0, 0, 0);
    head_ = new QLabel(text);
    head_->setObjectName(QStringLiteral("lblHead"));
    QFont bold = head_->font();
    bold.setBold(true);
    head_->setFont(bold);
    layout->addWidget(head_);
    auto* buttons = new QHBoxLayout;
    btnFormatLinks_ = new QPushButton(ui::themeIcon(QStringLiteral("format-text-bold")),
                                      tr("&Format/ Links"), text);
    btnFormatLinks_->setObjectName(QStringLiteral("btnFormatLinks"));
    btnFormatLinks_->setToolTip(tr("Open an editor  windows to edit and apply formats to the cover "
                                   "page. Also insert hypertext links and more."));
    auto* btnInsertField =
        new QPushButton(ui::themeIcon(QStringLiteral("list-add")), tr("Insert F&ield"), text);
    btnInsertField->setObjectName(QStringLiteral("btnInsertField"));
    btnPaypal_ =
        new QPushButton(ui::themeIcon(QStringLiteral("insert-link")), tr("&Paypal Link"), text);
    btnPaypal_->setObjectName(QStringLiteral("btnPaypal"));
    btnPaypal_->setToolTip(tr("Insert a paypal link field  at the current postion allowing you to "
                              "receive on-line payments"));
    buttons->addWidget(btnFormatLinks_);
    buttons->addWidget(btnInsertField);
    buttons->addWidget(btnPaypal_);
    buttons->addStretch();
    layout->addLayout(buttons);
    auto* pages = new QTabWidget(text);
    pages->setObjectName(QStringLiteral("pgcText"));
    editor_ = new ui::HtmlEditor(pages);
    plain_ = new QPlainTextEdit(pages);
    if (html_)
        pages->addTab(editor_, tr("Default Text"));
    else
        pages->addTab(plain_, tr("Plain Text"));
    (html_ ? static_cast<QWidget*>(plain_) : editor_)->hide();
    layout->addWidget(pages, 1);
    btnFormatLinks_->setVisible(html_);
    btnPaypal_->setVisible(html_);
    if (auto* page = qobject_cast<QVBoxLayout*>(tshtMain->layout()))
        page->addWidget(text, 1);
    else
        splitter->addWidget(text);

    auto* menu = new QMenu(this);
    const std::pair<const char*, const char*> fields[] = {{"Document Name", "%DocName%"},
                                                          {"Document Number", "%DocNumber%"},
                                                          {"Customer Name", "%CustomerName%"},
                                                          {"Contact Name", "%ContactName%"}};
    for (const auto& [caption, placeholder] : fields) {
        const QString p = QLatin1String(placeholder);
        menu->addAction(tr(caption), this, [this, p] { InsertField(p); });
    }
    btnInsertField->setMenu(menu);
    connect(btnFormatLinks_, &QPushButton::clicked, this, [this] { btnFormatLinksClick(); });
    connect(btnPaypal_, &QPushButton::clicked, this, [this] { btnPaypalClick(); });

    connect(dsrcForm, &ui::DataSource::scrolled, this, [this] { showText(); });
    // Leaving the editing state, for example by a cancel, reloads the stored text; on entering it
    // showText returns early and keeps what was typed.
    connect(dsrcForm, &ui::DataSource::stateChanged, this, [this] { showText(); });
    connect(dsrcForm, &ui::DataSource::updateRecord, this, [this] { storeText(); });
    const auto typed = [this] {
        // Text loaded by showText also raises the change signals; without this test, merely moving
        // through the list would put rows into editing.
        if (showing_ || !types_->isActive() || types_->isEmpty())
            return;
        typed_ = true;
        if (!types_->isEditing())
            types_->edit();
    };
    connect(editor_, &ui::HtmlEditor::changed, this, typed);
    connect(plain_, &QPlainTextEdit::textChanged, this, typed);
    resize(860, 600);
}

TdgEmailCvrPageTemplates::~TdgEmailCvrPageTemplates()
{
    // types_ is destroyed after this body while dsrcForm still exists in the base class, and a
    // late signal would reach handlers that use the query already going away.
    disconnect(dsrcForm, nullptr, this, nullptr);
}

void TdgEmailCvrPageTemplates::aAddExecute() {}

void TdgEmailCvrPageTemplates::aDeleteExecute() {}

QString TdgEmailCvrPageTemplates::column() const
{
    return html_ ? QStringLiteral("EmailBodyHTML") : QStringLiteral("EmailBodyPlain");
}

void TdgEmailCvrPageTemplates::FormCreate()
{
    TdgDBFormListBase::FormCreate();
    showText(true);
    ShowRecordCount();
}

void TdgEmailCvrPageTemplates::showEvent(QShowEvent* event)
{
    TdgDBFormListBase::showEvent(event);
    // Types are neither added nor deleted here.
    aAdd->setVisible(false);
    aDelete->setVisible(false);
    // Without its callback a button has nothing to open and is disabled. The callbacks are looked
    // at when the window is shown, so setting one later does not enable its button until the next
    // show.
    btnFormatLinks_->setEnabled(bool(EditHtmlText));
    btnPaypal_->setEnabled(bool(EditPaypalLinkOptions));
}

void TdgEmailCvrPageTemplates::showText(bool force)
{
    // While a row is being edited a refresh would overwrite the user's unsaved text; force
    // overrides this when the editor must match the row.
    if (!force && types_->isEditing())
        return;
    const bool any = types_->isActive() && !types_->isEmpty();
    showing_ = true;
    typed_ = false;
    head_->setText(tr("Email Cover Page Template For : ") +
                   (any ? types_->value(QStringLiteral("Name")).toString() : QString()));
    const QString text = any ? types_->value(column()).toString() : QString();
    if (html_)
        editor_->setHtml(text);
    else
        plain_->setPlainText(text);
    showing_ = false;
}

// The text is written only after a change in the editor, since html() may return markup that
// differs from the stored string although nothing was edited. The comparison also keeps text typed
// and then undone from being set again.
void TdgEmailCvrPageTemplates::storeText()
{
    if (!types_->isEditing() || !typed_)
        return;
    const QString text = html_ ? editor_->html() : plain_->toPlainText();
    if (types_->value(column()).toString() != text)
        types_->setValue(column(), text);
}

QString TdgEmailCvrPageTemplates::EditorCaption() const
{
    // Each type's own name: the same caption for every type would name the wrong document.
    const QString name = types_->isActive() && !types_->isEmpty()
                             ? types_->value(QStringLiteral("Name")).toString().trimmed()
                             : QString();
    return tr("Edit %1 Email Cover Page Template").arg(name);
}

void TdgEmailCvrPageTemplates::btnFormatLinksClick()
{
    if (!EditHtmlText || types_->isEmpty())
        return;
    // Typed text is brought into the row and posted first, so the external editor starts from the
    // latest version and not from the older stored one.
    dsrcForm->commitControls();
    if (types_->isEditing())
        types_->post();
    const std::optional<QString> html =
        EditHtmlText(EditorCaption(), types_->value(QStringLiteral("EmailBodyHTML")).toString());
    // No value means there is nothing to store; an empty string is a value and would clear the
    // template.
    if (!html)
        return;
    // The earlier post ended editing and showText cleared typed_, so storeText leaves the new HTML
    // alone during this post; the forced showText then brings it into the editor.
    types_->edit();
    types_->setValue(QStringLiteral("EmailBodyHTML"), *html);
    types_->post();
    showText(true);
    aSave->setEnabled(true);
    aCancel->setEnabled(true);
}

void TdgEmailCvrPageTemplates::btnPaypalClick()
{
    if (!EditPaypalLinkOptions)
        return;
    TPaypalLinkOptions options;
    db::Query& body = data_.qEmailBody;
    if (!body.isActive())
        data_.OpenDataSet(body);
    if (!body.isEmpty()) {
        // The first row supplies the starting options; with no row the defaults of
        // TPaypalLinkOptions remain. This moves the cursor of a query shared through data_.
        body.first();
        options.PaypalEmailAccount = body.value(QStringLiteral("PaypalEmailAC")).toString();
        options.CurrencyCode = body.value(QStringLiteral("PaypalCurrency")).toString();
        options.DisplayText = body.value(QStringLiteral("PaypalDisplayText")).toString();
    }
    if (EditPaypalLinkOptions(options))
        InsertField(QStringLiteral("%PaypalLink%"));
}

// Inserts at the cursor, replacing a selection. The change signal follows as it does for typing,
// so inserting a field also puts the row into editing.
void TdgEmailCvrPageTemplates::InsertField(const QString& placeholder)
{
    if (html_)
        editor_->textEdit()->insertPlainText(placeholder);
    else
        plain_->insertPlainText(placeholder);
}

int ShowEmailCoverPageTemplates(TdmodMain2& data, int mode, QWidget* parent,
                                const std::function<void(TdgEmailCvrPageTemplates&)>& prepare)
{
    // Mode 1 opens the HTML text and every other value the plain text. prepare runs before the
    // window is shown, in time for showEvent to see the callbacks it sets.
    TdgEmailCvrPageTemplates w(data, mode == 1, parent);
    if (prepare)
        prepare(w);
    return w.ShowWithPermission(dpmFull);
}
