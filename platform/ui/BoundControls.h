// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Controls bound to one field of a data source: edit, memo, check box, value-mapped combo box,
// date edit, spin edit, radio group and image. Each shows the current row's value, starts an
// edit when the user changes it (as the data source's auto edit allows) and writes the field.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/ui/FieldLink.h"

class QButtonGroup;

namespace ui {

// A value and the caption that stands for it, for combo boxes and radio groups.
struct ValueItem {
    QString caption;
    QVariant value;
};

// One line of text; shows the display format when it has not the focus, the edit text when
// it has. The typed text is written when the focus leaves or the row is posted.
class BoundEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit BoundEdit(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { link_->setDataSource(source); }
    void setDataField(const QString& name) { link_->setFieldName(name); }
    FieldLink& link() const { return *link_; }
    // Writes the typed text now; false when it was refused.
    bool commit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();
    FieldLink* link_;
};

// Several lines of text. Tab moves on to the next control, as in every other field; Ctrl+Tab
// types a tab character.
class BoundMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit BoundMemo(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { link_->setDataSource(source); }
    void setDataField(const QString& name) { link_->setFieldName(name); }
    FieldLink& link() const { return *link_; }
    bool commit();
    // The height asked for, in lines of text (5 unless set).
    void setVisibleLines(int lines);
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    FieldLink* link_;
    bool loading_ = false;
    int lines_ = 5;
};

// Checked stores the checked value (default true), clear the unchecked one (default false).
class BoundCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit BoundCheckBox(const QString& text = {}, QWidget* parent = nullptr);
    // As the layouts of .ui files make it; the caption follows.
    explicit BoundCheckBox(QWidget* parent)
        : BoundCheckBox(QString(), parent)
    {}
    void setDataSource(DataSource* source) { link_->setDataSource(source); }
    void setDataField(const QString& name) { link_->setFieldName(name); }
    void setValues(const QVariant& checked, const QVariant& unchecked);
    FieldLink& link() const { return *link_; }

protected:
    void nextCheckState() override;

private:
    FieldLink* link_;
    QVariant checked_ = true;
    QVariant unchecked_ = false;
};

// Captions shown for stored values ("Cash" for 0, "7 days" for 7). With free text the user may
// type a value of his own, stored as typed.
class BoundComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit BoundComboBox(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { link_->setDataSource(source); }
    void setDataField(const QString& name) { link_->setFieldName(name); }
    void setItems(const QList<ValueItem>& items);
    // Captions that are their own values.
    void setTextItems(const QStringList& items);
    void setFreeText(bool on);
    FieldLink& link() const { return *link_; }
    bool commit();
    void showPopup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();
    FieldLink* link_;
    bool loading_ = false;
};

// A date box that Tab leaves, as every other field does; the arrow keys and typing move
// between its day, month and year.
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr)
        : QDateEdit(parent)
    {}

protected:
    bool focusNextPrevChild(bool next) override;
};

// A date in the company's format; the empty text is no date. Delete clears it.
class BoundDateEdit : public DateEdit {
    Q_OBJECT
public:
    explicit BoundDateEdit(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { link_->setDataSource(source); }
    void setDataField(const QString& name) { link_->setFieldName(name); }
    FieldLink& link() const { return *link_; }
    bool commit();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showValue();
    FieldLink* link_;
    bool loading_ = false;
};

// Numbers with arrows; whole numbers for integer fields.
class BoundSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit BoundSpinBox(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { link_->setDataSource(source); }
    void setDataField(const QString& name) { link_->setFieldName(name); }
    FieldLink& link() const { return *link_; }
    bool commit();

private:
    void showValue();
    FieldLink* link_;
    bool loading_ = false;
};

// One button per value ("Trade Debtor" = true, "Other Debtor" = false).
class BoundRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit BoundRadioGroup(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { link_->setDataSource(source); }
    void setDataField(const QString& name) { link_->setFieldName(name); }
    void setItems(const QList<ValueItem>& items);
    // The button of the stored value; -1 when none matches.
    int checkedIndex() const;
    FieldLink& link() const { return *link_; }

private:
    void showValue();
    FieldLink* link_;
    QButtonGroup* group_;
    QList<ValueItem> items_;
};

// A picture stored in a graphic or blob field. Only data that reads as an image is stored.
class BoundImage : public QLabel {
    Q_OBJECT
public:
    static constexpr qint64 kMaxFileSize = 32 * 1024 * 1024;

    explicit BoundImage(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { link_->setDataSource(source); }
    void setDataField(const QString& name) { link_->setFieldName(name); }
    FieldLink& link() const { return *link_; }
    bool hasImage() const { return !image_.isNull(); }
    const QImage& image() const { return image_; }

    bool loadFromFile(const QString& fileName);
    bool clearImage();
    bool copyToClipboard() const;
    bool pasteFromClipboard();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showValue();
    bool store(const QImage& image);
    FieldLink* link_;
    QImage image_;
};

// Binds each control under `root` whose dynamic property "dataField" names a field (as a
// window's .ui file gives it) to that field of `source`. A widget that names a field but is no
// bound control is a fault of the layout and throws std::logic_error.
void BindControls(QWidget* root, DataSource* source);

} // namespace ui
