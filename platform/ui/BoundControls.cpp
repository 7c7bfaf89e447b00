// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/ui/BoundControls.h"

#include <stdexcept>

#include <QBuffer>
#include <QButtonGroup>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "platform/db/EngineError.h"
#include "platform/db/Field.h"
#include "platform/ui/LookupComboBox.h"

namespace ui {

namespace {

bool isNumeric(db::FieldType t)
{
    using db::FieldType;
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::AutoInc ||
           t == FieldType::Float || t == FieldType::Money;
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    if (a.metaType().id() == QMetaType::Bool || b.metaType().id() == QMetaType::Bool)
        return a.toBool() == b.toBool();
    return a.toString() == b.toString();
}

void reportText(FieldLink& link, const QString& text)
{
    if (link.dataSource())
        link.dataSource()->prompt().error(text);
}

// The lowest date a date editor can show stands for "no date".
const QDate kNoDate(1752, 9, 14);

// Starts an edit for typing into a line; false when refused. Editing an empty dataset appends
// a row, which shows empty fields: the typing is kept.
bool startTyping(FieldLink& link, QLineEdit* line)
{
    const QString typed = line->text();
    const int at = line->cursorPosition();
    if (!link.edit())
        return false;
    if (line->text() != typed) {
        line->setText(typed);
        line->setCursorPosition(at);
    }
    link.setModified(true);
    return true;
}

// Alt with a letter belongs to the window's accelerators, also while the command it would
// press is disabled: it types nothing. AltGr (Ctrl+Alt on some systems) still types.
bool isAccelerator(const QKeyEvent* event)
{
    const auto mods = event->modifiers();
    return (mods & Qt::AltModifier) && !(mods & (Qt::ControlModifier | Qt::MetaModifier)) &&
           !event->text().isEmpty() && event->text().at(0).isPrint();
}

} // namespace

// --- BoundEdit ---------------------------------------------------------------------------------

BoundEdit::BoundEdit(QWidget* parent)
    : QLineEdit(parent)
    , link_(new FieldLink(this))
{
    link_->onRefresh = [this] { showValue(); };
    link_->onEditableChanged = [this] { setReadOnly(!link_->canModify()); };
    link_->onUpdateRecord = [this] { commit(); };
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!startTyping(*link_, this))
            showValue();
    });
    connect(this, &QLineEdit::editingFinished, this, [this] { commit(); });
    link_->refresh();
}

bool BoundEdit::commit()
{
    if (!link_->isModified())
        return true;
    return link_->writeText(text());
}

void BoundEdit::showValue()
{
    const db::Field* f = link_->field();
    if (!f) {
        setText({});
        return;
    }
    setMaxLength(db::isTextType(f->type()) && f->size() > 0 ? f->size() : 32767);
    setAlignment(isNumeric(f->type()) ? Qt::AlignRight | Qt::AlignVCenter
                                      : Qt::AlignLeft | Qt::AlignVCenter);
    const QVariant v = f->value();
    setText(hasFocus() ? link_->formatter().editText(*f, v)
                       : link_->formatter().displayText(*f, v));
}

void BoundEdit::keyPressEvent(QKeyEvent* event)
{
    if (isAccelerator(event)) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void BoundEdit::focusInEvent(QFocusEvent* event)
{
    if (!link_->isModified())
        showValue();
    QLineEdit::focusInEvent(event);
}

void BoundEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    commit();
    if (!link_->isModified())
        showValue();
}

// --- BoundMemo ---------------------------------------------------------------------------------

BoundMemo::BoundMemo(QWidget* parent)
    : QPlainTextEdit(parent)
    , link_(new FieldLink(this))
{
    link_->onRefresh = [this] {
        loading_ = true;
        const QString text = link_->value().toString();
        if (toPlainText() != text)
            setPlainText(text);
        loading_ = false;
    };
    link_->onEditableChanged = [this] { setReadOnly(!link_->canModify()); };
    link_->onUpdateRecord = [this] { commit(); };
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (loading_ || link_->isModified())
            return;
        // Editing an empty dataset appends a row, which shows empty fields: keep the typing.
        const QString typed = toPlainText();
        const int at = textCursor().position();
        if (!link_->edit()) {
            link_->onRefresh();
            return;
        }
        if (toPlainText() != typed) {
            loading_ = true;
            setPlainText(typed);
            QTextCursor cursor = textCursor();
            cursor.setPosition(std::min(at, static_cast<int>(typed.size())));
            setTextCursor(cursor);
            loading_ = false;
        }
        link_->setModified(true);
    });
    link_->refresh();
}

bool BoundMemo::commit()
{
    if (!link_->isModified())
        return true;
    const QString text = toPlainText();
    return link_->write(text.isEmpty() ? QVariant() : QVariant(text));
}

void BoundMemo::setVisibleLines(int lines)
{
    lines_ = std::max(1, lines);
    setMinimumHeight(std::min(sizeHint().height(), fontMetrics().lineSpacing() * 3));
    updateGeometry();
}

QSize BoundMemo::sizeHint() const
{
    const QMargins m = contentsMargins();
    const int height = fontMetrics().lineSpacing() * lines_ +
                       static_cast<int>(2 * document()->documentMargin()) + m.top() + m.bottom();
    return {QPlainTextEdit::sizeHint().width(), height};
}

void BoundMemo::keyPressEvent(QKeyEvent* event)
{
    if (isAccelerator(event)) {
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
        if (!isReadOnly())
            insertPlainText(QStringLiteral("\t"));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void BoundMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    commit();
}

// --- BoundCheckBox -----------------------------------------------------------------------------

BoundCheckBox::BoundCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
    , link_(new FieldLink(this))
{
    link_->onRefresh = [this] { setChecked(sameValue(link_->value(), checked_)); };
    link_->onEditableChanged = [this] {
        setFocusPolicy(link_->canModify() ? Qt::StrongFocus : Qt::NoFocus);
    };
    link_->refresh();
}

void BoundCheckBox::setValues(const QVariant& checked, const QVariant& unchecked)
{
    checked_ = checked;
    unchecked_ = unchecked;
    link_->refresh();
}

void BoundCheckBox::nextCheckState()
{
    // A click changes nothing until the field has taken the new value.
    link_->write(isChecked() ? unchecked_ : checked_);
    link_->onRefresh();
}

// --- BoundComboBox -----------------------------------------------------------------------------

BoundComboBox::BoundComboBox(QWidget* parent)
    : QComboBox(parent)
    , link_(new FieldLink(this))
{
    link_->onRefresh = [this] { showValue(); };
    link_->onEditableChanged = [this] {
        if (lineEdit())
            lineEdit()->setReadOnly(!link_->canModify());
    };
    link_->onUpdateRecord = [this] { commit(); };
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QVariant v = itemData(index);
        link_->write(v.isValid() ? v : QVariant(itemText(index)));
    });
    link_->refresh();
}

void BoundComboBox::setItems(const QList<ValueItem>& items)
{
    loading_ = true;
    clear();
    for (const ValueItem& i : items)
        addItem(i.caption, i.value);
    loading_ = false;
    showValue();
}

void BoundComboBox::setTextItems(const QStringList& items)
{
    QList<ValueItem> list;
    for (const QString& s : items)
        list.push_back({s, s});
    setItems(list);
}

void BoundComboBox::setFreeText(bool on)
{
    setEditable(on);
    if (on) {
        setInsertPolicy(QComboBox::NoInsert);
        lineEdit()->installEventFilter(this);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
            if (!startTyping(*link_, lineEdit()))
                showValue();
        });
        connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { commit(); });
    }
    link_->refresh();
}

bool BoundComboBox::commit()
{
    if (!link_->isModified())
        return true;
    const QString text = currentText();
    const int at = findText(text, Qt::MatchFixedString);
    const QVariant v = at >= 0 && itemData(at).isValid() ? itemData(at) : QVariant(text);
    return db::isTextType(link_->field() ? link_->field()->type() : db::FieldType::VarChar)
               ? link_->write(text.isEmpty() ? QVariant() : v)
               : link_->writeText(v.toString());
}

void BoundComboBox::showValue()
{
    loading_ = true;
    const QVariant v = link_->value();
    int found = -1;
    for (int i = 0; i < count() && v.isValid(); ++i)
        if (sameValue(itemData(i), v)) {
            found = i;
            break;
        }
    setCurrentIndex(found);
    if (found < 0 && isEditable())
        setEditText(v.toString());
    loading_ = false;
}

void BoundComboBox::showPopup()
{
    if (link_->canModify())
        QComboBox::showPopup();
}

bool BoundComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // The typed text takes no accelerators either.
    if (watched == lineEdit() && event->type() == QEvent::KeyPress &&
        isAccelerator(static_cast<QKeyEvent*>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}

void BoundComboBox::keyPressEvent(QKeyEvent* event)
{
    const bool navigation = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab ||
                            event->key() == Qt::Key_Escape;
    if (!link_->canModify() && !navigation) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void BoundComboBox::wheelEvent(QWheelEvent* event)
{
    if (!link_->canModify()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void BoundComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    commit();
}

// --- DateEdit ----------------------------------------------------------------------------------

bool DateEdit::focusNextPrevChild(bool next)
{
    // QDateTimeEdit would spend Tab on walking its sections first.
    return QWidget::focusNextPrevChild(next);
}

// --- BoundDateEdit -----------------------------------------------------------------------------

BoundDateEdit::BoundDateEdit(QWidget* parent)
    : DateEdit(parent)
    , link_(new FieldLink(this))
{
    setCalendarPopup(true);
    setMinimumDate(kNoDate);
    setSpecialValueText(QStringLiteral(" "));
    link_->onRefresh = [this] { showValue(); };
    link_->onEditableChanged = [this] { setReadOnly(!link_->canModify()); };
    link_->onUpdateRecord = [this] { commit(); };
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!loading_)
            link_->userChanged();
    });
    connect(this, &QDateEdit::editingFinished, this, [this] { commit(); });
    link_->refresh();
}

bool BoundDateEdit::commit()
{
    if (!link_->isModified())
        return true;
    return link_->write(date() == kNoDate ? QVariant() : QVariant(date()));
}

void BoundDateEdit::showValue()
{
    loading_ = true;
    setDisplayFormat(Formatter::qtDateFormat(link_->formatter().settings().dateFormat));
    const QDate d = link_->value().toDate();
    setDate(d.isValid() ? d : kNoDate);
    loading_ = false;
}

void BoundDateEdit::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        event->modifiers() == Qt::NoModifier && link_->canModify()) {
        setDate(kNoDate);
        commit();
        return;
    }
    DateEdit::keyPressEvent(event);
}

// --- BoundSpinBox ------------------------------------------------------------------------------

BoundSpinBox::BoundSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
    , link_(new FieldLink(this))
{
    setRange(-1e12, 1e12);
    link_->onRefresh = [this] { showValue(); };
    link_->onEditableChanged = [this] { setReadOnly(!link_->canModify()); };
    link_->onUpdateRecord = [this] { commit(); };
    connect(this, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!loading_)
            link_->userChanged();
    });
    connect(this, &QDoubleSpinBox::editingFinished, this, [this] { commit(); });
    link_->refresh();
}

bool BoundSpinBox::commit()
{
    if (!link_->isModified())
        return true;
    return link_->write(value());
}

void BoundSpinBox::showValue()
{
    loading_ = true;
    const db::Field* f = link_->field();
    const bool whole =
        f && (f->type() == db::FieldType::SmallInt || f->type() == db::FieldType::Integer ||
              f->type() == db::FieldType::AutoInc);
    setDecimals(whole ? 0 : 2);
    if (f && f->type() == db::FieldType::SmallInt)
        setRange(-32768, 32767);
    const QVariant v = link_->value();
    setValue(v.metaType().id() == qMetaTypeId<db::Currency>() ? v.value<db::Currency>().toDouble()
                                                              : v.toDouble());
    loading_ = false;
}

// --- BoundRadioGroup ---------------------------------------------------------------------------

BoundRadioGroup::BoundRadioGroup(QWidget* parent)
    : QGroupBox(parent)
    , link_(new FieldLink(this))
    , group_(new QButtonGroup(this))
{
    setLayout(new QVBoxLayout);
    link_->onRefresh = [this] { showValue(); };
    link_->onEditableChanged = [this] {
        for (QAbstractButton* b : group_->buttons())
            b->setEnabled(link_->canModify() || b->isChecked());
    };
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        if (id >= 0 && id < items_.size())
            link_->write(items_[id].value);
        showValue();
    });
}

void BoundRadioGroup::setItems(const QList<ValueItem>& items)
{
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    items_ = items;
    for (int i = 0; i < items_.size(); ++i) {
        auto* b = new QRadioButton(items_[i].caption, this);
        group_->addButton(b, i);
        layout()->addWidget(b);
    }
    // The layout that holds the group may have taken its size before the buttons came.
    updateGeometry();
    link_->refresh();
}

int BoundRadioGroup::checkedIndex() const
{
    return group_->checkedId();
}

void BoundRadioGroup::showValue()
{
    const QVariant v = link_->value();
    // Exclusive groups cannot show "none" otherwise.
    group_->setExclusive(false);
    for (int i = 0; i < items_.size(); ++i)
        group_->button(i)->setChecked(v.isValid() && sameValue(items_[i].value, v));
    group_->setExclusive(true);
    if (link_->onEditableChanged)
        link_->onEditableChanged();
}

// --- BoundImage --------------------------------------------------------------------------------

BoundImage::BoundImage(QWidget* parent)
    : QLabel(parent)
    , link_(new FieldLink(this))
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(32, 32);
    link_->onRefresh = [this] { showValue(); };
    link_->refresh();
}

void BoundImage::showValue()
{
    const QByteArray bytes = link_->value().toByteArray();
    image_ = bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
    if (image_.isNull()) {
        setPixmap(QPixmap());
        return;
    }
    setPixmap(QPixmap::fromImage(
        image_.size().boundedTo(size()) == image_.size()
            ? image_
            : image_.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void BoundImage::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    showValue();
}

bool BoundImage::store(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) {
        reportText(*link_, QStringLiteral("The picture could not be stored"));
        return false;
    }
    return link_->write(png);
}

bool BoundImage::loadFromFile(const QString& fileName)
{
    if (!link_->canModify())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        reportText(*link_, QStringLiteral("Cannot open file %1").arg(fileName));
        return false;
    }
    if (file.size() > kMaxFileSize) {
        reportText(*link_, QStringLiteral("The picture %1 is larger than %2 MB")
                               .arg(fileName)
                               .arg(kMaxFileSize / (1024 * 1024)));
        return false;
    }
    const QByteArray bytes = file.readAll();
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        reportText(*link_, QStringLiteral("%1 is not a picture").arg(fileName));
        return false;
    }
    // The file's own encoding is kept when the engine can read it back.
    return link_->write(bytes);
}

bool BoundImage::clearImage()
{
    return link_->write(QVariant());
}

bool BoundImage::copyToClipboard() const
{
    if (image_.isNull())
        return false;
    QGuiApplication::clipboard()->setImage(image_);
    return true;
}

bool BoundImage::pasteFromClipboard()
{
    if (!link_->canModify())
        return false;
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull())
        return false;
    return store(image);
}

void BindControls(QWidget* root, DataSource* source)
{
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const QVariant field = w->property("dataField");
        if (!field.isValid())
            continue;
        auto* link = w->findChild<FieldLink*>(QString(), Qt::FindDirectChildrenOnly);
        if (!link)
            throw std::logic_error("the layout binds " + w->objectName().toStdString() +
                                   ", which shows no field");
        // A look-up takes the formats and prompt of the record for its list as well.
        if (auto* lookup = qobject_cast<LookupComboBox*>(w))
            lookup->setDataSource(source);
        else
            link->setDataSource(source);
        link->setFieldName(field.toString());
    }
}

} // namespace ui
