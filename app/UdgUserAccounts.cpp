// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UdgUserAccounts.h"

#include <stdexcept>

#include <QLabel>
#include <QTabWidget>

#include "app/UUserAccountRules.h"
#include "app/UdgUserType.h"
#include "company/UDBWindowParts.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/RecordView.h"
#include "ui_UdgUserAccounts.h"

namespace {

const QString kUsers = QStringLiteral("PidUsers");
const QString kAdministrator = QStringLiteral("Administrator");

// The constructor sets labels and visibility before FormCreate opens the query, when a field may
// not be known yet. Defining it at that point gives those settings something to hold on to.
db::Field& fieldOf(db::Dataset& d, const QString& name)
{
    if (db::Field* f = d.findField(name))
        return *f;
    return d.defineField(name);
}

} // namespace
// --- window ------------------------------------------------------------------------------------

TdgUserAccounts::TdgUserAccounts(TdmodMain2& data, QWidget* parent)
    : TdgDBFormListBase(data, parent)
    , ui_(std::make_unique<Ui::TdgUserAccounts>())
{
    setObjectName(QStringLiteral("dgUserAccounts"));
    setWindowTitle(tr("User Accounts"));
    InstallUserAccountRules(data);
    db::Query& q = data.qUsers;
    const QString sql = QStringLiteral("SELECT * FROM \"User\" ORDER BY UPPER(\"UserName\")");
    // The query belongs to the data module and outlives this window, so on a later visit the text
    // is already set and the query is left untouched.
    if (q.sql() != sql)
        q.setSql(sql);
    const std::pair<const char*, const char*> labels[] = {{"UserName", "User Name"},
                                                          {"FirstName", "First Name"},
                                                          {"LastName", "Last Name"},
                                                          {"Email", "Email"},
                                                          {"Tel", "Tel"},
                                                          {"Administrator", "DB Owner"}};
    for (const auto& [field, label] : labels)
        fieldOf(q, QLatin1String(field)).setLabel(tr(label));
    // Read-only in this window only: the new-user preset still writes the mark (false).
    dsrcForm->setReadOnlyFields(AuditFields() + QStringList{kAdministrator});
    // The hash is the program's business, never the user's to see or type.
    fieldOf(q, QStringLiteral("Password")).setVisible(false);
    dsrcForm->setDataset(&q);
    // The strip comes with the base class; this window offers no search.
    pnlFind->hide();
    grdList->setColumnFields({QStringLiteral("UserName")});
    rvpMain->setFields({QStringLiteral("UserName"), QStringLiteral("FirstName"),
                        QStringLiteral("LastName"), QStringLiteral("Email"), QStringLiteral("Tel"),
                        kAdministrator});
    // Comes after setDataset, because the page reads its drop-downs from dsrcForm as it is built.
    buildPermissionsPage();
    resize(900, 640);
}

TdgUserAccounts::~TdgUserAccounts() = default;

// The level is the logged-in user's own for user accounts. The window is built even for a user
// without access, but ShowWithPermission throws before it opens the data or shows anything.
int TdgUserAccounts::Execute(TdmodMain2& data, QWidget* parent)
{
    const TDBPerm level = data.UserPermission(kUsers);
    TdgUserAccounts w(data, parent);
    return w.ShowWithPermission(level);
}

// Drop-downs are matched to the permission list by object name: the column PidUsers needs a
// control called dbcbPidUsers. A new entry in UserPermissionChoices therefore needs a control in
// the form too, or the constructor throws.
void TdgUserAccounts::buildPermissionsPage()
{
    tshtPermissions = new QWidget(PageControl1);
    ui_->setupUi(tshtPermissions);
    // Index 1 lies between Main and Notes, moving Notes to 2.
    PageControl1->insertTab(1, tshtPermissions, tr("Permissions"));
    lblPermissionsFor = ui_->lblPermissionsFor;
    for (const TPermissionChoice& c : UserPermissionChoices()) {
        auto* combo =
            tshtPermissions->findChild<ui::BoundComboBox*>(QStringLiteral("dbcb") + c.Column);
        // Every module of the list has its drop-down on the page; a missing one is a layout fault.
        if (!combo)
            throw std::logic_error("the permissions page has no drop-down for " +
                                   c.Column.toStdString());
        // The choices go in before the data link, so that a stored value has an entry to match.
        combo->setItems(c.Items);
        combo->setDataSource(dsrcForm);
        combo->setDataField(c.Column);
        // An empty or unknown stored value counts as Full, and shows so.
        const auto showStored = combo->link().onRefresh;
        // Wraps the control's own refresh rather than replacing it: the copy taken above shows the
        // stored value first, and only when that matches no entry, leaving the index below 0, is
        // Full selected.
        combo->link().onRefresh = [combo, showStored] {
            showStored();
            if (combo->currentIndex() < 0)
                combo->setCurrentIndex(combo->findData(PermissionStoredValue(dpmFull)));
        };
        // The handler was changed after the control was bound, so one refresh by hand applies it
        // to the current row.
        combo->link().refresh();
        PermissionCombos << combo;
    }
}

// The name is blank when the query is closed or has no rows. Whatever moves to another user must
// call this, or the page would name the wrong one.
void TdgUserAccounts::showPermissionsHeading()
{
    const db::Dataset* d = dataset();
    const QString name =
        d && d->isActive() && !d->isEmpty() ? d->value(QStringLiteral("UserName")).toString() : "";
    lblPermissionsFor->setText(tr("Permissions For") + QLatin1Char(' ') + name.trimmed());
}

void TdgUserAccounts::FormCreate()
{
    TdgDBFormListBase::FormCreate();
    // The shared query may have been left on another row by earlier use, so the list is made to
    // start at the top.
    dataset()->first();
}

void TdgUserAccounts::FormShow()
{
    TdgDBFormListBase::FormShow();
    showPermissionsHeading();
}

void TdgUserAccounts::grdListRowChanged()
{
    TdgDBFormListBase::grdListRowChanged();
    showPermissionsHeading();
}

// Does not call the base class, which would insert an empty row: TdgUserType creates the user
// instead. The level is tested again here, independently of the button being hidden, and a
// cancelled dialog skips the updates.
void TdgUserAccounts::aAddExecute()
{
    RequirePermission(effectivePermissions(), dpmAdd);
    PageControl1->setCurrentWidget(tshtMain);
    if (TdgUserType::AddUser(data_, this) == QDialog::Accepted) {
        PageControl1->setCurrentWidget(tshtMain);
        ShowRecordCount();
        UpdateNavigation();
        showPermissionsHeading();
    }
}

void TdgUserAccounts::aDeleteExecute()
{
    TdgDBFormListBase::aDeleteExecute();
    db::Dataset& d = *dataset();
    if (!d.isActive() || d.isEmpty())
        return;
    // An unfinished edit is dropped first, so that the delete rules and the question below work
    // with the stored values and not with half-typed ones.
    if (d.isEditing())
        d.cancel();
    // Throws when the rules forbid the deletion, so the user is not asked to confirm something
    // that would be refused.
    CheckUserCanBeDeleted(data_, d);
    if (!dsrcForm->prompt().confirm(
            tr("Delete the user %1").arg(d.value(QStringLiteral("UserName")).toString().trimmed())))
        return;
    d.remove();
    // A deletion leaves no row in edit state, so dsrcFormStateChange does not enable Save. It must
    // be done here, as FormClose looks at this button to decide whether anything needs saving.
    aSave->setEnabled(true);
    ShowRecordCount();
    UpdateNavigation();
    showPermissionsHeading();
}
