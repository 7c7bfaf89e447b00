// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UCustomDocTypes.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "app/UdmodMain2.h"
#include "platform/core/Error.h"
#include "platform/db/Session.h"

int CreateCustomDocType(TdmodMain2& main2, const TNewDocType& type)
{
    db::Session& session = main2.dbMainSession();
    db::Transaction work(session);
    const int id = main2.NextCounterValue(QStringLiteral("CustDocID"), 100);
    db::Params values;
    values.bind(QStringLiteral("ID"), id);
    values.bind(QStringLiteral("Code"), type.Code);
    values.bind(QStringLiteral("Name"), type.Name);
    values.bind(QStringLiteral("RecipType"), type.RecipType);
    values.bind(QStringLiteral("Counter"), type.StartNumber);
    values.bind(QStringLiteral("Prefix"), type.Prefix);
    values.bind(QStringLiteral("Subfix"), type.Subfix);
    session.execute(
        QStringLiteral("INSERT INTO \"DocTypes\" (\"ID\", \"Code\", \"Name\", \"RecipType\", "
                       "\"Counter\", \"Prefix\", \"Subfix\", \"IsMemo\", \"IsCustom\", "
                       "\"LinkedToInvt\", \"AutoSNo\") VALUES (:ID, :Code, :Name, :RecipType, "
                       ":Counter, :Prefix, :Subfix, 0, TRUE, TRUE, TRUE)"),
        values);
    db::Params serial;
    serial.bind(QStringLiteral("ID"), id);
    serial.bind(QStringLiteral("SerialNo"), type.StartNumber - 1);
    if (session.execute(QStringLiteral("UPDATE \"DocSNoCounter\" SET \"SerialNo\" = :SerialNo "
                                       "WHERE \"DocTypeID\" = :ID"),
                        serial) == 0)
        session.execute(QStringLiteral("INSERT INTO \"DocSNoCounter\" (\"DocTypeID\", "
                                       "\"SerialNo\") VALUES (:ID, :SerialNo)"),
                        serial);
    work.commit();
    return id;
}

QList<TCustomDocType> CustomDocTypes(TdmodMain2& main2)
{
    // Every custom type, whatever its number.
    const db::Result r = main2.dbMainSession().select(
        QStringLiteral("SELECT \"ID\", \"Name\" FROM \"DocTypes\" WHERE \"ID\" >= 100 ORDER BY "
                       "\"Name\", \"ID\""));
    QList<TCustomDocType> types;
    for (int i = 0; i < int(r.rows.size()); ++i)
        types.append({r.value(std::size_t(i), QStringLiteral("ID")).toInt(),
                      r.value(std::size_t(i), QStringLiteral("Name")).toString().trimmed()});
    return types;
}

TdlgGetDocID::TdlgGetDocID(const QList<TCustomDocType>& types, QWidget* parent)
    : TdlgBase(parent)
{
    setObjectName(QStringLiteral("dlgGetDocID"));
    setWindowTitle(QStringLiteral("Select Custome Document Type"));
    list_ = new QListWidget(Panel1);
    list_->setObjectName(QStringLiteral("lstTypes"));
    for (const TCustomDocType& t : types)
        list_->addItem(t.Name);
    if (!types.isEmpty())
        list_->setCurrentRow(0);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { btnOKClick(); });
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
}

int TdlgGetDocID::CurrentIndex() const
{
    return list_->currentRow();
}

void TdlgGetDocID::SetCurrentIndex(int row)
{
    list_->setCurrentRow(row);
}

int SelectCustomDocType(TdmodMain2& main2, QWidget* parent)
{
    const QList<TCustomDocType> types = CustomDocTypes(main2);
    if (types.isEmpty())
        throw core::Error(QStringLiteral("You do not have any custom document types. You must "
                                         "create a custom document first ?"));
    TdlgGetDocID dialog(types, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.CurrentIndex() < 0)
        return -1;
    const TCustomDocType& chosen = types.at(dialog.CurrentIndex());
    main2.ReportCriteria.ExtractionText = chosen.Name;
    return chosen.ID;
}
