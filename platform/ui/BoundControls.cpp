// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/ui/BoundControls.h"

#include <stdexcept>

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "platform/db/EngineError.h"
#include "platform/db/Field.h"
#include "platform/ui/LookupComboBox.h"

namespace ui {

namespace {

// Widgets that show and edit a field through a FieldLink. The link calls back: onRefresh shows the
// field's value, onEditableChanged follows whether it may be changed, onUpdateRecord writes what
// is still pending. In the typing controls the first change by the user starts an edit and marks
// the link modified; commit() writes the value when the control is left or the link asks. Where Qt
// signals the program's own changes like the user's, loading_ tells them apart. DateEdit knows no
// field and adds the typing of whole dates. BindControls() ties a layout to one data source.
bool isNumeric(db::FieldType t)
{
    using db::FieldType;
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::AutoInc ||
           t == FieldType::Float || t == FieldType::Money;
}

// Compares a stored value with an item's value across types. Two invalid variants (no value)
// match, one invalid and one valid do not; if either side is a bool both are read as bool, so true
// matches 1; the rest goes by text, so 1 matches "1".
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
    // Taken before edit(), which may refresh the line and wipe what was just typed.
    const QString typed = line->text();
    const int at = line->cursorPosition();
    if (!link.edit())
        return false;
    if (line->text() != typed) {
        // setText() does not emit textEdited, so putting the text back does not come round to this
        // function again.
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

// Tells a paste from a typed character: the line's rejected input is reported only for the first.
class CutTextWatch : public QObject {
public:
    // A child of the line it watches, so it lives as long as the line and nobody has to delete it.
    CutTextWatch(QLineEdit* line, std::function<void(int)> tell)
        : QObject(line)
        , tell_(std::move(tell))
    {
        line->installEventFilter(this);
        connect(line, &QLineEdit::inputRejected, this, [this, line] {
            // A key that does not fit gets a beep; a cut paste or drop is told with the limit.
            // 32767 is the length Qt gives a line by default, so there is no limit of the field to
            // name.
            if (typed_ || line->maxLength() >= 32767)
                QApplication::beep();
            else if (tell_)
                tell_(line->maxLength());
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            // The filter runs before the line handles the event, so typed_ already describes the
            // input that inputRejected reports.
            typed_ = !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste);
            break;
        case QEvent::ContextMenu:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::Drop:
            typed_ = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void(int)> tell_;
    bool typed_ = false;
};

// The most characters the field holds; 0 means no limit, also without a field or for a field that
// is not text.
int textLimit(const FieldLink& link)
{
    const db::Field* f = link.field();
    return f && db::isTextType(f->type()) && f->size() > 0 ? f->size() : 0;
}

} // namespace

QString CutTextMessage(int limit)
{
    return QCoreApplication::translate("ui", "The text was too long: only its first %1 characters "
                                             "were kept, as many as this field holds.")
        .arg(limit);
}

void NoticeCutText(QLineEdit* line, std::function<void(int limit)> tell)
{
    new CutTextWatch(line, std::move(tell));
}

// --- BoundEdit ---------------------------------------------------------------------------------

BoundEdit::BoundEdit(QWidget* parent)
    : QLineEdit(parent)
    , link_(new FieldLink(this))
{
    link_->onRefresh = [this] { showValue(); };
    link_->onEditableChanged = [this] { setReadOnly(!link_->canModify()); };
    link_->onUpdateRecord = [this] { commit(); };
    // textEdited comes from the user's input alone, so setText() in showValue() needs no guard. A
    // refused edit puts the field's value back over the typing.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!startTyping(*link_, this))
            showValue();
    });
    connect(this, &QLineEdit::editingFinished, this, [this] { commit(); });
    NoticeCutText(this, [this](int limit) {
        if (link_->dataSource())
            link_->dataSource()->prompt().warning(CutTextMessage(limit));
    });
    link_->refresh();
}

// False when the link refuses the text. With nothing pending it succeeds at once, which lets
// Enter, loss of focus and the link all call it.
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
    // Set before the text, because setText() cuts to the limit in force; the limit of the last
    // field must not shorten this one's value.
    setMaxLength(db::isTextType(f->type()) && f->size() > 0 ? f->size() : 32767);
    setAlignment(isNumeric(f->type()) ? Qt::AlignRight | Qt::AlignVCenter
                                      : Qt::AlignLeft | Qt::AlignVCenter);
    const QVariant v = f->value();
    // With the focus the text is the one to edit, without it the formatted one; focusInEvent() and
    // focusOutEvent() call here to swap them.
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
    // The text is swapped before the base class handles the focus, so its select-all on Tab covers
    // the new text. Pending typing is left alone.
    if (!link_->isModified())
        showValue();
    QLineEdit::focusInEvent(event);
}

void BoundEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // QLineEdit does not signal editingFinished for every reason of losing the focus, so the text
    // is committed here as well. While the link is still modified after that, the typed text stays
    // in place.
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
        // textChanged also fires for setPlainText(), so loading_ marks the program's own changes.
        // An equal text is not set again, as that would reset the cursor and the undo history.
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
        // The first change by the user starts the edit; the later ones find the link modified and
        // have nothing to do.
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
            // setPlainText() sends the cursor to the start; it goes back to where the user was
            // typing.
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
    // An emptied memo is written as null, not as an empty string.
    return link_->write(text.isEmpty() ? QVariant() : QVariant(text));
}

int BoundMemo::maxLength() const
{
    return textLimit(*link_);
}

void BoundMemo::insertFromMimeData(const QMimeData* source)
{
    const int limit = maxLength();
    if (!source || !source->hasText() || limit <= 0) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // The selection is about to be replaced, so its length counts as free: limit 100, 95
    // characters, 10 of them selected leave room for 15.
    const int room = limit - int(toPlainText().size()) + int(textCursor().selectedText().size());
    const QString text = source->text();
    if (text.size() <= room) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    insertPlainText(text.left(std::max(0, room)));
    if (link_->dataSource())
        link_->dataSource()->prompt().warning(CutTextMessage(limit));
}

void BoundMemo::setVisibleLines(int lines)
{
    lines_ = std::max(1, lines);
    // The minimum is three lines at most, so a memo of ten lines can still be squeezed by its
    // layout; sizeHint() asks for the full ten.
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
    // Typing stops at what the field holds, as in a line.
    const int limit = maxLength();
    const bool adds = !event->text().isEmpty() &&
                      (event->text().at(0).isPrint() || event->key() == Qt::Key_Return ||
                       event->key() == Qt::Key_Enter || event->key() == Qt::Key_Tab);
    // A paste is let through because insertFromMimeData() cuts it, and a key over a selection
    // because it replaces text. Keys that add nothing, such as the arrows, still work in a full
    // memo.
    if (limit > 0 && adds && !event->matches(QKeySequence::Paste) && !textCursor().hasSelection() &&
        toPlainText().size() >= limit) {
        QApplication::beep();
        return;
    }
    // Plain Tab leaves the memo (setTabChangesFocus), so Ctrl+Tab types the tab.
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
    // QPlainTextEdit has no editingFinished, so leaving the memo writes it.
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

// Replaces Qt's own toggling. isChecked() is still the old state here, so a checked box writes the
// unchecked value; the box is then drawn from the field, and a refused write leaves it as it was.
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
    // activated comes from the user's choice, not from setCurrentIndex(). An item without a value
    // of its own writes its caption.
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
    // Filling an empty box can make Qt select its first item, so the field's own item has to be
    // selected afterwards.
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
        NoticeCutText(lineEdit(), [this](int limit) {
            if (link_->dataSource())
                link_->dataSource()->prompt().warning(CutTextMessage(limit));
        });
    }
    link_->refresh();
}

bool BoundComboBox::commit()
{
    if (!link_->isModified())
        return true;
    const QString text = currentText();
    // MatchFixedString ignores case: typing "open" where an item "Open" stands for "O" finds "O".
    // Text that matches no item is used as typed.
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
    // Null selects nothing. A value that no item has selects nothing either, but a box with free
    // text still shows it.
    for (int i = 0; i < count() && v.isValid(); ++i)
        if (sameValue(itemData(i), v)) {
            found = i;
            break;
        }
    setCurrentIndex(found);
    if (isEditable() && lineEdit()) {
        const int limit = textLimit(*link_);
        lineEdit()->setMaxLength(limit > 0 ? limit : 32767);
    }
    if (found < 0 && isEditable())
        setEditText(v.toString());
    loading_ = false;
}

void BoundComboBox::showPopup()
{
    // A combo box has no read-only mode: the popup, the keys and the wheel are each stopped by
    // hand.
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
    // Letters and arrows would change the item in a box that may not be modified; Tab, Backtab and
    // Escape still pass, so the user can leave it.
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

namespace {

// A key of a date being typed whole goes to the box's text alone: QDateTimeEdit would read it
// section by section, take a separator for a move to the next field and put back the date it
// holds, so it hears nothing until the typing ends.
void typeKey(QWidget& box, QLineEdit& line, QKeyEvent* event, bool printable)
{
    const QSignalBlocker quiet(&line);
    if (printable)
        line.insert(event->text());
    else if (event->key() == Qt::Key_Backspace)
        line.backspace();
    else if (event->key() == Qt::Key_Delete)
        line.del();
    else if (event->key() == Qt::Key_Left)
        line.cursorBackward(event->modifiers() & Qt::ShiftModifier);
    else if (event->key() == Qt::Key_Right)
        line.cursorForward(event->modifiers() & Qt::ShiftModifier);
    else if (event->key() == Qt::Key_Home)
        line.home(event->modifiers() & Qt::ShiftModifier);
    else if (event->key() == Qt::Key_End)
        line.end(event->modifiers() & Qt::ShiftModifier);
    else {
        event->ignore();
        return;
    }
    event->accept();
    line.update();
    box.update();
}

} // namespace

bool DateEdit::focusNextPrevChild(bool next)
{
    // True tells Qt that the focus has been dealt with: after a refused date it stays here for
    // another try.
    if (typing_ && !finishTyping())
        return true;
    // QDateTimeEdit would spend Tab on walking its sections first.
    return QWidget::focusNextPrevChild(next);
}

QValidator::State DateEdit::validate(QString& input, int& pos) const
{
    // Typed text is read as a whole when the typing ends, not section by section.
    if (typing_)
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

Prompt& DateEdit::refusalPrompt()
{
    if (prompt_)
        return *prompt_;
    if (!ownPrompt_)
        ownPrompt_ = std::make_unique<MessageBoxPrompt>(this);
    return *ownPrompt_;
}

// Ends the typing and shows the date the box holds. Called without a setDate() before it, it
// throws the typed text away, as Escape and a refused date do.
void DateEdit::showDate()
{
    typing_ = false;
    lineEdit()->setText(date() == minimumDate() && !specialValueText().isEmpty()
                            ? specialValueText()
                            : textFromDateTime(dateTime()));
}

// Turns the typed text into the box's date. True means that the typing is settled, also when there
// was none; false means that the text was refused and the former date is back.
bool DateEdit::finishTyping()
{
    if (!typing_)
        return true;
    const QString typed = lineEdit()->text().trimmed();
    if (typed.isEmpty() && !specialValueText().isEmpty()) {
        typing_ = false;
        setDate(minimumDate());
        showDate();
        return true;
    }
    // The box's own display order (Qt letters) is the order the user types in.
    const std::optional<QDate> read = text::parseDate(typed, displayFormat(), typingSettings());
    // The lower bound is exclusive, since the minimum date can stand for no date.
    if (read && *read > minimumDate() && *read <= maximumDate()) {
        typing_ = false;
        setDate(*read);
        showDate();
        return true;
    }
    showDate();
    // The prompt may take the focus and bring focusOutEvent() in while it is open; refusing_ keeps
    // a second message from opening over it.
    if (!refusing_) {
        refusing_ = true;
        refusalPrompt().error(
            tr("'%1' is not a valid date. Type the date as %2.").arg(typed, displayFormat()));
        refusing_ = false;
    }
    return false;
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    const bool typed = plain && !text.isEmpty() && text.at(0).isPrint() && !isReadOnly();
    if (typing_) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter is consumed after a refused date, so it does not reach the default button of a
            // dialog. After a good one it goes on to the base class.
            if (!finishTyping()) {
                event->accept();
                return;
            }
            break;
        case Qt::Key_Escape:
            showDate();
            event->accept();
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The step starts from the date just typed, so that has to be read first.
            if (!finishTyping()) {
                event->accept();
                return;
            }
            break;
        default:
            typeKey(*this, *lineEdit(), event, typed);
            return;
        }
    } else if (typed) {
        // Typing replaces the whole date, as in any other field; the arrow keys still change
        // one part of it.
        typing_ = true;
        {
            const QSignalBlocker quiet(lineEdit());
            lineEdit()->clear();
        }
        typeKey(*this, *lineEdit(), event, typed);
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void DateEdit::focusInEvent(QFocusEvent* event)
{
    QDateEdit::focusInEvent(event);
    // Reached from the keyboard, the whole date shows selected: typing replaces it.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
        event->reason() == Qt::ShortcutFocusReason)
        lineEdit()->selectAll();
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    // Read before the base class handles the loss of focus: it can signal editingFinished, on
    // which BoundDateEdit writes its date.
    if (typing_ && !refusing_)
        finishTyping();
    QDateEdit::focusOutEvent(event);
}

// --- BoundDateEdit -----------------------------------------------------------------------------

BoundDateEdit::BoundDateEdit(QWidget* parent)
    : DateEdit(parent)
    , link_(new FieldLink(this))
{
    setCalendarPopup(true);
    setMinimumDate(kNoDate);
    // A single blank, because Qt takes an empty text as no special text at all.
    setSpecialValueText(QStringLiteral(" "));
    link_->onRefresh = [this] { showValue(); };
    link_->onEditableChanged = [this] { setReadOnly(!link_->canModify()); };
    link_->onUpdateRecord = [this] { commit(); };
    // Typed dates, arrow keys and the calendar all end in dateChanged; loading_ filters out the
    // dates that showValue() sets.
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
    // The lowest date goes back to null here, as showValue() turned null into it.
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

Prompt& BoundDateEdit::refusalPrompt()
{
    if (link_->dataSource())
        return link_->dataSource()->prompt();
    return DateEdit::refusalPrompt();
}

void BoundDateEdit::keyPressEvent(QKeyEvent* event)
{
    // Outside typing, Delete and Backspace clear the whole date; during it they remove characters.
    // setDate() reports the change through dateChanged first, so that commit() finds something to
    // write.
    if (!isTyping() && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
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
    // Decimals and range come before the value, since setValue() rounds and clips to them.
    setDecimals(whole ? 0 : 2);
    if (f && f->type() == db::FieldType::SmallInt)
        setRange(-32768, 32767);
    // Money is unpacked through its own type. A null field shows as 0.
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
        // The checked button stays enabled, so the current choice is still readable when it cannot
        // be changed.
        for (QAbstractButton* b : group_->buttons())
            b->setEnabled(link_->canModify() || b->isChecked());
    };
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        if (id >= 0 && id < items_.size())
            link_->write(items_[id].value);
        // Qt has already checked the clicked button; the field's value decides what remains.
        showValue();
    });
}

void BoundRadioGroup::setItems(const QList<ValueItem>& items)
{
    // buttons() returns a copy, so buttons can be removed and deleted in the loop.
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    items_ = items;
    for (int i = 0; i < items_.size(); ++i) {
        auto* b = new QRadioButton(items_[i].caption, this);
        // The id is the index in items_; the click handler and showValue() rely on it.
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
    // Which buttons are enabled depends on the checked one, so that is worked out again.
    if (link_->onEditableChanged)
        link_->onEditableChanged();
}

// --- BoundImage --------------------------------------------------------------------------------

BoundImage::BoundImage(QWidget* parent)
    : QLabel(parent)
    , link_(new FieldLink(this))
{
    setAlignment(Qt::AlignCenter);
    // An explicit minimum lets the layout shrink the label again; by itself it would ask for at
    // least the size of its pixmap.
    setMinimumSize(32, 32);
    link_->onRefresh = [this] { showValue(); };
    link_->refresh();
}

void BoundImage::showValue()
{
    const QByteArray bytes = link_->value().toByteArray();
    // The picture is kept in full size for the clipboard, and just the pixmap is scaled. Bytes
    // that cannot be decoded show as no picture.
    image_ = bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
    if (image_.isNull()) {
        setPixmap(QPixmap());
        return;
    }
    // Pictures that fit are shown as they are, not enlarged; a 400x200 one in a 200x200 label
    // becomes 200x100.
    setPixmap(QPixmap::fromImage(
        image_.size().boundedTo(size()) == image_.size()
            ? image_
            : image_.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void BoundImage::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // Scaled again from the stored bytes, not from the last pixmap, so repeated resizing does not
    // blur it.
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
    // Decoded merely as a test; the file's bytes are what gets written.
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

// Binds the descendants of `root`, not `root` itself, that carry a "dataField" property; the
// others are passed over. A bound widget without a link throws, and the widgets visited before it
// stay bound.
void BindControls(QWidget* root, DataSource* source)
{
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const QVariant field = w->property("dataField");
        if (!field.isValid())
            continue;
        // Direct children alone: a link deeper down belongs to a control nested inside this one.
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
