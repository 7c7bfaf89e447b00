// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/ui/LookupComboBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

namespace ui {

// Shows the row of a list whose key equals the value of a bound field, and stores the key of
// another row when the user picks one. Mouse, arrow keys, wheel and typed letters all end in
// choose(), which writes the key through the field link; showValue() then reads the field back and
// sets the row, so the field and not the combo decides what is shown. The nested combo sends its
// popup and typed text to the owner and holds back changes while the box is read-only. The list
// model has the shown columns first and the key column last.
class LookupComboBox::Combo : public QComboBox {
public:
    explicit Combo(LookupComboBox* owner)
        : QComboBox(owner)
        , owner_(owner)
    {}

    // QComboBox opens its list through this virtual for mouse and keys alike, so each way runs the
    // owner's hook and checks first. The owner opens the list with openPopup(); calling
    // showPopup() on the combo there would recurse without end.
    void showPopup() override { owner_->showPopup(); }
    void openPopup() { QComboBox::showPopup(); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString t = event->text();
        const bool printable = !t.isEmpty() && t.at(0).isPrint() &&
                               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // Text keys never reach QComboBox, whose own search would compete with typed() and whose
        // space key would open the list. Backspace is passed on as an empty string.
        if (printable || event->key() == Qt::Key_Backspace) {
            if (!owner_->isReadOnly())
                owner_->typed(event->key() == Qt::Key_Backspace ? QString() : t);
            return;
        }
        const bool moves = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ||
                           event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown ||
                           event->key() == Qt::Key_Home || event->key() == Qt::Key_End;
        // These keys change the row of a closed combo, so a read-only box swallows them.
        if (moves && owner_->isReadOnly())
            return;
        QComboBox::keyPressEvent(event);
    }
    void wheelEvent(QWheelEvent* event) override
    {
        if (owner_->isReadOnly()) {
            // An ignored wheel event goes on to the parent, so a scroll area around the box still
            // scrolls.
            event->ignore();
            return;
        }
        QComboBox::wheelEvent(event);
    }

private:
    LookupComboBox* owner_;
};

LookupComboBox::LookupComboBox(QWidget* parent)
    : QWidget(parent)
    , link_(new FieldLink(this))
    , listSource_(new DataSource(this))
    , listModel_(new DatasetModel(this))
    , combo_(new Combo(this))
    , button_(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(combo_, 1);
    layout->addWidget(button_);
    button_->setText(QStringLiteral("..."));
    button_->hide();
    setFocusProxy(combo_);

    listModel_->setReadOnly(true);
    listModel_->setDataSource(listSource_);
    auto* view = new QTableView(combo_);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setShowGrid(false);
    combo_->setView(view);
    combo_->setModel(listModel_);

    link_->onRefresh = [this] { showValue(); };
    // activated comes from the user and not from setCurrentIndex(). The flag also keeps a row from
    // being stored while showValue() is setting it.
    connect(combo_, &QComboBox::activated, this, [this](int row) {
        if (!loading_)
            choose(row);
    });
    connect(button_, &QToolButton::clicked, this, &LookupComboBox::buttonClicked);
    // The shown row follows the list when it is read again or re-bound.
    connect(listModel_, &QAbstractItemModel::modelReset, this, &LookupComboBox::showValue);
    connect(listModel_, &QAbstractItemModel::rowsInserted, this, &LookupComboBox::showValue);
    connect(listModel_, &QAbstractItemModel::rowsRemoved, this, &LookupComboBox::showValue);
    link_->refresh();
}

LookupComboBox::~LookupComboBox()
{
    // The children go after this object: the field link first, then the list's source, whose
    // end resets the list model. Nothing of theirs may call back into a half-destroyed box.
    disconnect(listModel_, nullptr, this, nullptr);
    disconnect(combo_, nullptr, this, nullptr);
    link_->onRefresh = nullptr;
    listModel_->setDataSource(nullptr);
}

void LookupComboBox::setDataSource(DataSource* source)
{
    // The list shows its values in the formats of the bound record and reports to its prompt.
    if (source) {
        listSource_->setFormatter(&source->formatter());
        listSource_->setPrompt(&source->prompt());
    }
    link_->setDataSource(source);
}

QComboBox* LookupComboBox::comboBox() const
{
    return combo_;
}

void LookupComboBox::setListDataset(db::Dataset* list)
{
    listSource_->setDataset(list);
    // The key is looked up in the new list; if it is not there the box goes blank, but the field
    // keeps its value.
    showValue();
}

void LookupComboBox::setListFields(const QString& keyField, const QStringList& shownFields,
                                   const QStringList& titles)
{
    // Set before the columns: should the model reset on setColumns(), showValue() runs at once and
    // reads both.
    keyField_ = keyField;
    shownFields_ = shownFields;
    std::vector<GridColumn> cols;
    for (int i = 0; i < shownFields.size(); ++i) {
        GridColumn c = GridColumn::of(shownFields[i]);
        // value() gives an empty title past the end, so fewer titles than fields are allowed.
        c.title = titles.value(i);
        cols.push_back(c);
    }
    // Appended even when the key is among the shown fields, so keyColumn() holds in each case.
    // With "Name" and "City" shown and "ID" as key, the columns are 0, 1 and 2, and the key is
    // column 2.
    GridColumn key = GridColumn::of(keyField);
    key.visible = false;
    cols.push_back(key);
    listModel_->setColumns(std::move(cols));
    auto* view = static_cast<QTableView*>(combo_->view());
    // Without shown fields the key is column 0, the one the combo shows and matches, and so it is
    // not hidden in the view.
    view->setColumnHidden(keyColumn(), !shownFields.isEmpty());
    view->horizontalHeader()->setVisible(shownFields.size() > 1);
    combo_->setModelColumn(0);
    showValue();
}

int LookupComboBox::keyColumn() const
{
    return static_cast<int>(shownFields_.size());
}

void LookupComboBox::setButtonVisible(bool on)
{
    button_->setVisible(on);
}

void LookupComboBox::showPopup()
{
    emit aboutToDropDown();
    if (beforeDropDown_ && !beforeDropDown_())
        return;
    // Asked after the signal and the hook, so it sees what they changed. Both of them run for a
    // read-only box too.
    if (isReadOnly())
        return;
    // Wide enough for every column shown, never narrower than the box.
    auto* view = static_cast<QTableView*>(combo_->view());
    // Must come before the width is read. Columns of 120 and 80, a frame of 1 and a scroll bar of
    // 16 give 200 + 2 + 16 = 218.
    view->resizeColumnsToContents();
    view->setMinimumWidth(view->horizontalHeader()->length() + 2 * view->frameWidth() +
                          view->verticalScrollBar()->sizeHint().width());
    combo_->openPopup();
}

int LookupComboBox::currentListRow() const
{
    return combo_->currentIndex();
}

QString LookupComboBox::text() const
{
    return combo_->currentIndex() < 0 ? QString() : combo_->currentText();
}

bool LookupComboBox::match(const QString& prefix)
{
    // Every text starts with an empty prefix, so the first row would be stored without this test.
    if (prefix.isEmpty())
        return false;
    for (int r = 0; r < listModel_->rowCount(); ++r)
        if (listModel_->index(r, 0).data().toString().startsWith(prefix, Qt::CaseInsensitive))
            return choose(r);
    return false;
}

void LookupComboBox::typed(const QString& text)
{
    // The pause is measured from the last key; a longer one starts a new search. A timer that was
    // never started has no meaningful elapsed time, hence isValid().
    if (typedTimer_.isValid() && typedTimer_.elapsed() > QApplication::keyboardInputInterval())
        typedText_.clear();
    typedTimer_.start();
    if (text.isEmpty())
        typedText_.chop(1);
    else
        typedText_ += text;
    // A letter that matches nothing more is taken as the start of a new search.
    if (!match(typedText_) && !text.isEmpty() && typedText_ != text) {
        typedText_ = text;
        match(typedText_);
    }
}

bool LookupComboBox::choose(int listRow)
{
    if (listRow < 0 || listRow >= listModel_->rowCount())
        return false;
    const QVariant key = listModel_->index(listRow, keyColumn()).data(Qt::EditRole);
    // The combo may already show the picked row; when the link refuses the key, showValue() puts
    // back the row of the field.
    if (!link_->write(key)) {
        showValue();
        return false;
    }
    if (db::Dataset* list = listDataset())
        listSource_->run([&] { list->setRecNo(listRow + 1); });
    showValue();
    // Emitted last, when the key is stored and the list has been told to move, so that handlers
    // find both done.
    emit chosen(key);
    return true;
}

void LookupComboBox::showValue()
{
    loading_ = true;
    const QVariant key = link_->value();
    int found = -1;
    if (key.isValid() && !keyField_.isEmpty())
        for (int r = 0; r < listModel_->rowCount(); ++r) {
            const QVariant k = listModel_->index(r, keyColumn()).data(Qt::EditRole);
            // Compared as text, so an equal number in another integer type still matches: 7 is "7"
            // in both. The first of equal keys wins. An invalid key in the list is skipped, since
            // its text would equal that of an empty string key.
            if (k.isValid() && k.toString() == key.toString()) {
                found = r;
                break;
            }
        }
    combo_->setCurrentIndex(found);
    loading_ = false;
}

} // namespace ui
