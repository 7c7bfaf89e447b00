// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/ui/SearchComboBox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace ui {

// Keeps in the list only the rows of the latest search and turns typed text into a choice. An edit
// runs searchFor(), which refills the list; Enter or leaving the box runs commitTyped(), which
// finds a row and hands it to choose(). listed_ tells whether the rows come from a search, and
// chosen_ holds the data of the last choice, so that the same row is not announced twice. Signals
// of the box are blocked while code changes the list, and activated is what reports a choice.
SearchComboBox::SearchComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The text typed is completed in place from the rows listed, which begin with it; no list
    // drops down uninvited to take the next click.
    auto* completer = new QCompleter(model(), this);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    lineEdit()->setCompleter(completer);
    connect(lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { searchFor(text); });
    connect(this, &QComboBox::activated, this, [this](int row) { chosen_ = itemData(row); });
}

void SearchComboBox::choose(int row)
{
    {
        const QSignalBlocker block(this);
        setCurrentIndex(row);
    }
    // Enter followed by leaving the box commits twice; the second time the data equals chosen_ and
    // nothing is emitted.
    if (itemData(row) != chosen_)
        emit activated(row);
}

void SearchComboBox::commitTyped()
{
    const QString text = lineEdit()->text().trimmed();
    if (text.isEmpty())
        return;
    // A whole match goes before a mere beginning: with "Anna Berg" and "Anna" listed, typing
    // "anna" takes the second row.
    int row = findText(text, Qt::MatchFixedString);
    if (row < 0) {
        if (!listed_)
            searchFor(text);
        for (int i = 0; i < count() && row < 0; ++i)
            if (itemText(i).startsWith(text, Qt::CaseInsensitive))
                row = i;
    }
    if (row >= 0)
        choose(row);
}

void SearchComboBox::focusOutEvent(QFocusEvent* event)
{
    // Opening the drop-down also moves the focus; committing then would choose a row before the
    // user has picked one.
    if (event->reason() != Qt::PopupFocusReason)
        commitTyped();
    QComboBox::focusOutEvent(event);
}

void SearchComboBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        commitTyped();
    QComboBox::keyPressEvent(event);
}

void SearchComboBox::searchFor(const QString& text)
{
    const QList<SearchMatch> rows = search_ ? search_(text, kMost) : QList<SearchMatch>();
    const int cursor = lineEdit()->cursorPosition();
    {
        const QSignalBlocker block(this);
        clear();
        for (const SearchMatch& m : rows)
            addItem(m.text, m.data);
        setCurrentIndex(text.isEmpty() ? -1 : findText(text.trimmed(), Qt::MatchFixedString));
    }
    // Refilling the list changes the edit text, so the typed text and cursor are put back.
    // setText() does not emit textEdited, so this starts no new search.
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(cursor);
    listed_ = true;
}

void SearchComboBox::setCurrentMatch(const SearchMatch& match)
{
    const QSignalBlocker block(this);
    clear();
    addItem(match.text, match.data);
    setCurrentIndex(0);
    listed_ = false;
    // Recorded as already chosen, so leaving the box untouched emits nothing.
    chosen_ = match.data;
}

void SearchComboBox::clearMatches()
{
    const QSignalBlocker block(this);
    clear();
    lineEdit()->clear();
    listed_ = false;
    chosen_ = QVariant();
}

void SearchComboBox::showPopup()
{
    // The drop-down lists the rows from the text shown (the current row among them), or the
    // first rows of the list.
    if (!listed_ || count() <= 1) {
        // Taken before searchFor() clears the list. The row is then found again by its data, since
        // several rows may share a text.
        const QString text = currentText();
        const QVariant current = currentData();
        searchFor(currentIndex() >= 0 ? text : lineEdit()->text());
        if (current.isValid() && findData(current) >= 0) {
            const QSignalBlocker block(this);
            setCurrentIndex(findData(current));
        }
        if (count() == 0 && !text.isEmpty())
            searchFor(QString());
    }
    QComboBox::showPopup();
}

} // namespace ui
