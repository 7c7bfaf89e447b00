// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A combo box over a list too long to hold in it: typing asks for the rows whose text begins
// with what was typed, lists only those and completes the text from the first; leaving the
// box or Enter chooses the row so begun (activated), so that a long list is searched, not
// loaded, and typing the start of a name still picks it.
#pragma once

#include <functional>

#include <QComboBox>
#include <QList>
#include <QVariant>

namespace ui {

struct SearchMatch {
    QString text;
    QVariant data;
};

class SearchComboBox : public QComboBox {
    Q_OBJECT

public:
    // The first `most` rows whose text begins with `text` (from the start of the list when
    // `text` is empty), in the list's order.
    using Search = std::function<QList<SearchMatch>(const QString& text, int most)>;
    static constexpr int kMost = 50;

    explicit SearchComboBox(QWidget* parent = nullptr);

    void setSearch(Search search) { search_ = std::move(search); }
    // Lists the rows for a text; the one whose whole text it is (letter case ignored) becomes
    // current, or none.
    void searchFor(const QString& text);
    // Makes a row found by its key current, listed alone until the next search.
    void setCurrentMatch(const SearchMatch& match);
    // Lists no rows and shows no text.
    void clearMatches();

    // Chooses the first listed row that the typed text begins (letter case ignored), as a
    // choice in the list does; a text that begins none chooses nothing.
    void commitTyped();

    void showPopup() override;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(int row);

    Search search_;
    bool listed_ = false;
    QVariant chosen_; // the row last chosen, told by activated
};

} // namespace ui
