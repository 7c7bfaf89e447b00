// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Controls bound to one field of a data source: edit, memo, check box, value-mapped combo box,
// date edit, spin edit, radio group and image. Each shows the current row's value, starts an
// edit when the user changes it (as the data source's auto edit allows) and writes the field.
#pragma once

#include <functional>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/ui/FieldLink.h"
#include "platform/ui/Prompt.h"

class QButtonGroup;

namespace ui {

// A value and the caption that stands for it, for combo boxes and radio groups.
struct ValueItem {
    QString caption;
    QVariant value;
};

// Says so when a paste into the line is cut to its maximum length, through `tell` with that
// length; a typed character past it only beeps.
void NoticeCutText(QLineEdit* line, std::function<void(int limit)> tell);
// The message of a cut paste.
QString CutTextMessage(int limit);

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

    // The most characters the field holds; 0 for no limit.
    int maxLength() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // A paste longer than the field holds is cut to it, with a message.
    void insertFromMimeData(const QMimeData* source) override;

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

// A date box that Tab leaves, as every other field does; the arrow keys move between its day,
// month and year. A date can also be typed whole, in the box's order of day, month and year
// (a year of four digits first reads as year, month, day; day and month alone take this year)
// with any separator: it is read when Enter, Tab or the focus leaves the box, and an impossible
// date is refused with a message and the box shows its date again. Escape drops the typing.
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr)
        : QDateEdit(parent)
    {}
    // Where the refusal of a typed date is shown; a message box when not set.
    void setPrompt(Prompt* prompt) { prompt_ = prompt; }
    // True while the box holds typed text not read yet.
    bool isTyping() const { return typing_; }
    // Reads the typed text now: false, after the message, when it is no date.
    bool finishTyping();
    QValidator::State validate(QString& input, int& pos) const override;

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    virtual Prompt& refusalPrompt();
    // The company's settings for reading a typed date ("today" for a day and month alone).
    virtual FormatSettings typingSettings() const { return {}; }

private:
    void showDate();
    Prompt* prompt_ = nullptr;
    std::unique_ptr<Prompt> ownPrompt_;
    bool typing_ = false;
    bool refusing_ = false;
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
    Prompt& refusalPrompt() override;
    FormatSettings typingSettings() const override { return link_->formatter().settings(); }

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
