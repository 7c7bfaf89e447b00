// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Email Address Book": customers and vendors with their main contact and other contacts, from
// which the To, CC and BCC lists of the send dialog are built.
#pragma once

#include <memory>

#include <QStringList>

#include "company/UdlgBase.h"

class QLineEdit;
namespace db {
class Query;
class Session;
} // namespace db
namespace ui {
class DataGrid;
class DataSource;
class Prompt;
} // namespace ui
namespace Ui {
class TdgMailAddressBook;
}

class TdgMailAddressBook : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgMailAddressBook)

public:
    // The most a list may hold when an address is added here.
    static constexpr int kMaxListLength = 150;
    enum FindKind { NameOrContact, NameBeginsWith, NameContains, ContactContains };

    TdgMailAddressBook(db::Session& session, ui::Prompt& prompt, QWidget* parent = nullptr);
    ~TdgMailAddressBook() override;

    // The opener's three lists before the dialog is shown, and the lists as the user left them.
    void SetLists(const QString& to, const QString& cc, const QString& bcc);
    QString To() const;
    QString CC() const;
    QString BCC() const;

    // A list ready for one more address: trimmed, then ", " appended (only a blank when it
    // already ends with a comma); an empty list stays empty.
    static QString NormalizeList(const QString& list);

    // To and CC only, read back as one address a line (the quick e-mail dialog's lists).
    void UseLineLists();
    QStringList ToLines() const { return toLines_; }
    QStringList CcLines() const { return ccLines_; }
    void btnOKClick() override;

    void FormShow();
    void FilterContacts();
    // The current customer or vendor, or the current contact, into a list; an error box and
    // the list unchanged when there is no address or the list would grow too long.
    void AddRecipient(QLineEdit* target);
    void AddContact(QLineEdit* target);
    void btnToClick();
    void Find(FindKind kind, const QString& text);
    void ShowAll();
    void ShowRecordCount();

    bool VendorsShown() const;
    db::Query& Recipients() const;
    db::Query& Contacts() const { return *contacts_; }
    Ui::TdgMailAddressBook& Form() const { return *ui_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void requery(db::Query& query, int type, FindKind kind, const QString& text);
    void append(QLineEdit* target, const QString& address);
    void setUpGrid(ui::DataGrid* grid, ui::DataSource* source,
                   const std::vector<std::pair<const char*, const char*>>& columns);
    void popupMenu(ui::DataGrid* grid, bool contact, const QPoint& at);

    db::Session& session_;
    ui::Prompt& prompt_;
    std::unique_ptr<Ui::TdgMailAddressBook> ui_;
    std::unique_ptr<db::Query> customers_;
    std::unique_ptr<db::Query> vendors_;
    std::unique_ptr<db::Query> contacts_;
    ui::DataSource* dsCustomers_;
    ui::DataSource* dsVendors_;
    ui::DataSource* dsContacts_;
    bool contactsFocused_ = false;
    bool shown_ = false;
    bool lineLists_ = false;
    QStringList toLines_;
    QStringList ccLines_;
};

// The book over the three lists of an address field set; false (lists unchanged) on Cancel.
bool EditAddressLists(db::Session& session, ui::Prompt& prompt, QString& to, QString& cc,
                      QString& bcc, QWidget* parent = nullptr);

// The book over one-address-a-line To and Cc lists (the quick e-mail dialog); the lists are
// replaced on OK and left as they are on Cancel.
bool ShowAddressBook(db::Session& session, ui::Prompt& prompt, QStringList& toLines,
                     QStringList& ccLines, QWidget* parent = nullptr);
