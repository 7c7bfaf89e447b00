// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A look-up combo box: shows a row of a list dataset for the key stored in a field of the bound
// dataset, drops down several columns of the list, matches typed text incrementally, and has a
// "..." button for the window that maintains the list.
#pragma once

#include <functional>

#include <QComboBox>
#include <QElapsedTimer>
#include <QWidget>

#include "platform/ui/DatasetModel.h"
#include "platform/ui/FieldLink.h"

class QToolButton;

namespace ui {

class LookupComboBox : public QWidget {
    Q_OBJECT

public:
    explicit LookupComboBox(QWidget* parent = nullptr);
    ~LookupComboBox() override;

    // The key field of the bound dataset ("CustomerID").
    void setDataSource(DataSource* source);
    void setDataField(const QString& name) { link_->setFieldName(name); }
    FieldLink& link() const { return *link_; }

    // The list; it may be bound to another dataset at any time (customers or vendors).
    void setListDataset(db::Dataset* list);
    db::Dataset* listDataset() const { return listSource_->dataset(); }
    // The list's key ("ID") and the columns shown; the first is the text shown and matched.
    void setListFields(const QString& keyField, const QStringList& shownFields,
                       const QStringList& titles = {});

    void setReadOnly(bool on) { link_->setReadOnly(on); }
    bool isReadOnly() const { return !link_->canModify(); }
    void setButtonVisible(bool on);
    QToolButton* button() const { return button_; }
    QComboBox* comboBox() const;

    // Runs before the list drops down; returning false keeps it closed.
    void setBeforeDropDown(std::function<bool()> hook) { beforeDropDown_ = std::move(hook); }
    void showPopup();

    // The row of the list shown (-1: none) and its text.
    int currentListRow() const;
    QString text() const;
    // Chooses the first row whose shown text starts with `prefix` (letter case ignored).
    bool match(const QString& prefix);
    // Stores the key of a list row in the bound field and moves the list to that row.
    bool choose(int listRow);

signals:
    void aboutToDropDown();
    void buttonClicked();
    // A row was chosen and its key stored.
    void chosen(const QVariant& key);

private:
    class Combo;
    friend class Combo;

    void showValue();
    void typed(const QString& text);
    int keyColumn() const;

    FieldLink* link_;
    DataSource* listSource_;
    DatasetModel* listModel_;
    Combo* combo_;
    QToolButton* button_;
    QString keyField_;
    QStringList shownFields_;
    std::function<bool()> beforeDropDown_;
    QString typedText_;
    QElapsedTimer typedTimer_;
    bool loading_ = false;
};

} // namespace ui
