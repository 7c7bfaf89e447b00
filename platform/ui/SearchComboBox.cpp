// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/ui/SearchComboBox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalBlocker>

namespace ui {

SearchComboBox::SearchComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The rows listed already begin with the text: the completer shows them all as they are,
    // and choosing one makes it current as a choice in the list does.
    auto* completer = new QCompleter(model(), this);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    lineEdit()->setCompleter(completer);
    connect(completer, QOverload<const QModelIndex&>::of(&QCompleter::activated), this,
            [this](const QModelIndex& index) {
                const int row = findText(index.data().toString(), Qt::MatchExactly);
                if (row < 0)
                    return;
                setCurrentIndex(row);
                emit activated(row);
            });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this, completer](const QString& text) {
        searchFor(text);
        if (!text.isEmpty() && count() > 0 && hasFocus())
            completer->complete();
    });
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
}

void SearchComboBox::clearMatches()
{
    const QSignalBlocker block(this);
    clear();
    lineEdit()->clear();
    listed_ = false;
}

void SearchComboBox::showPopup()
{
    // The drop-down lists the rows from the text shown (the current row among them), or the
    // first rows of the list.
    if (!listed_ || count() <= 1) {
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
