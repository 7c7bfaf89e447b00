// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/ui/HtmlEditor.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/ui/Action.h"

namespace ui {

// Joins a QTextEdit and a formatting bar into one widget that edits an HTML document. The
// constructor wires the bar both ways: a character command builds a QTextCharFormat with what it
// sets and hands it to merge(), and a move of the caret comes back through showFormat(), which
// ticks the buttons to match. Buttons are found by object name through command(), so the names
// given in the constructor and those used in showFormat() must agree. Edits in the text and
// commands of the bar both go out as changed().
QStringList HtmlEditor::FontSizes()
{
    const int numbers[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    QStringList sizes;
    // All point sizes come before the pixel sizes: "8pt" to "72pt", then "8px" to "72px". Each
    // entry must keep the form of digits and unit that applyFontSize() reads.
    for (const char* unit : {"pt", "px"})
        for (int n : numbers)
            sizes << QString::number(n) + QLatin1String(unit);
    return sizes;
}

HtmlEditor::HtmlEditor(QWidget* parent)
    : QWidget(parent)
    , bar_(new QToolBar(this))
    , fonts_(new QFontComboBox(bar_))
    , sizes_(new QComboBox(bar_))
    , edit_(new QTextEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    bar_->setObjectName(QStringLiteral("tbEditor"));
    bar_->setIconSize(QSize(16, 16));
    layout->addWidget(bar_);
    layout->addWidget(edit_, 1);
    edit_->setObjectName(QStringLiteral("HTMLEdit"));
    edit_->setAcceptRichText(true);
    // Tab moves on to the next widget of the window instead of putting a tab into the text.
    edit_->setTabChangesFocus(true);
    setFocusProxy(edit_);

    fonts_->setObjectName(QStringLiteral("cboxFontName"));
    fonts_->setToolTip(tr("Font"));
    fonts_->setWritingSystem(QFontDatabase::Latin);
    // Arial where it is installed, else its metric twin, which the layouts use in its place.
    for (const QString& family : {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")})
        if (QFontDatabase::families().contains(family)) {
            fonts_->setCurrentFont(QFont(family));
            break;
        }
    sizes_->setObjectName(QStringLiteral("cboxFontSize"));
    sizes_->setToolTip(tr("Font size"));
    sizes_->addItems(FontSizes());
    sizes_->setCurrentText(QStringLiteral("10pt"));
    bar_->addWidget(fonts_);
    bar_->addWidget(sizes_);
    // textActivated comes from a choice by the user, not from setting the list in code. The focus
    // goes back to the text so that typing continues in the new font.
    connect(fonts_, &QFontComboBox::textActivated, this, [this](const QString& family) {
        applyFontFamily(family);
        edit_->setFocus();
    });
    connect(sizes_, &QComboBox::textActivated, this, [this](const QString& size) {
        applyFontSize(size);
        edit_->setFocus();
    });

    const auto add = [this](const char* name, const QString& caption, const QString& icon,
                            const QKeySequence& key, bool checkable) {
        auto* a = new Action(caption, caption, this);
        a->setObjectName(QLatin1String(name));
        a->setThemeIcon(icon);
        // Copy, cut, paste and undo pass no key, since QTextEdit answers the standard keys for
        // them itself.
        if (!key.isEmpty())
            a->setKeys({key});
        a->setCheckable(checkable);
        // The keys work while the text has the focus, not in the rest of the window.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        bar_->addAction(a);
        return a;
    };
    QAction* bold =
        add("actBold", tr("Bold"), QStringLiteral("format-text-bold"), QKeySequence::Bold, true);
    // Connected to triggered and not to toggled: setChecked() in showFormat() emits toggled as
    // well, and moving the caret would then apply formats to the text.
    connect(bold, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        merge(f);
    });
    QAction* italic = add("actItalic", tr("Italic"), QStringLiteral("format-text-italic"),
                          QKeySequence::Italic, true);
    connect(italic, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontItalic(on);
        merge(f);
    });
    QAction* underline =
        add("actUnderline", tr("Underline"), QStringLiteral("format-text-underline"),
            QKeySequence::Underline, true);
    connect(underline, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontUnderline(on);
        merge(f);
    });
    QAction* colour =
        add("actColour", tr("Font Colour"), QStringLiteral("color-select-symbolic"), {}, false);
    connect(colour, &QAction::triggered, this, [this] { chooseColour(); });
    bar_->addSeparator();
    connect(add("actCopy", tr("Copy"), QStringLiteral("edit-copy"), {}, false), &QAction::triggered,
            edit_, &QTextEdit::copy);
    connect(add("actCut", tr("Cut"), QStringLiteral("edit-cut"), {}, false), &QAction::triggered,
            edit_, &QTextEdit::cut);
    connect(add("actPaste", tr("Paste"), QStringLiteral("edit-paste"), {}, false),
            &QAction::triggered, edit_, &QTextEdit::paste);
    bar_->addSeparator();
    // The group is exclusive, so ticking one alignment clears the one before it.
    auto* alignments = new QActionGroup(this);
    // AlignAbsolute keeps left and right as the physical sides; without it they would be mirrored
    // in right-to-left paragraphs.
    const std::pair<const char*, std::pair<QString, Qt::Alignment>> aligns[] = {
        {"actAlignLeft", {tr("Align Left"), Qt::AlignLeft | Qt::AlignAbsolute}},
        {"actAlignRight", {tr("Align Right"), Qt::AlignRight | Qt::AlignAbsolute}},
        {"actCenter", {tr("Center"), Qt::AlignHCenter}},
        {"actJustify", {tr("Justify"), Qt::AlignJustify}},
    };
    // Matched to the entries above by position, through i; a new alignment needs its icon at the
    // same place in this list.
    const char* alignIcons[] = {"format-justify-left", "format-justify-right",
                                "format-justify-center", "format-justify-fill"};
    int i = 0;
    for (const auto& [name, spec] : aligns) {
        QAction* a = add(name, spec.first, QLatin1String(alignIcons[i++]), {}, true);
        alignments->addAction(a);
        // Copied for the lambda, because the table it comes from ends with the constructor.
        const Qt::Alignment alignment = spec.second;
        connect(a, &QAction::triggered, this, [this, alignment] {
            edit_->setAlignment(alignment);
            emit changed();
        });
    }
    bar_->addSeparator();
    connect(add("actUndo", tr("Undo"), QStringLiteral("edit-undo"), {}, false), &QAction::triggered,
            edit_, &QTextEdit::undo);

    // Both signals are needed: a caret that moves to a paragraph with the same character format
    // but another alignment is reported by the second one alone.
    connect(edit_, &QTextEdit::currentCharFormatChanged, this, [this] { showFormat(); });
    connect(edit_, &QTextEdit::cursorPositionChanged, this, [this] { showFormat(); });
    connect(edit_, &QTextEdit::textChanged, this, &HtmlEditor::changed);

    // The dialog returns an invalid colour when it is cancelled; that becomes nullopt, so
    // chooseColour() leaves the text as it is.
    ChooseColour = [this](const QColor& current) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(current, this, tr("Font Colour"));
        if (!c.isValid())
            return std::nullopt;
        return c;
    };
    showFormat();
}

// Searches the actions of the bar in order and gives null for an unknown name. The separators and
// the two lists are actions of the bar too, but carry none of the command names.
QAction* HtmlEditor::command(const QString& name) const
{
    for (QAction* a : bar_->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void HtmlEditor::setHtml(const QString& html)
{
    // QTextEdit reports the loaded content through textChanged, so changed() is emitted here too,
    // not just for edits by the user.
    edit_->setHtml(html);
    edit_->document()->setModified(false);
}

QString HtmlEditor::html() const
{
    return edit_->toHtml();
}

QString HtmlEditor::bodyHtml() const
{
    // The body may span lines, hence the option that lets the dot match line breaks. The capture
    // runs to the last closing body tag and leaves out the attributes of the opening one: a body
    // with a style and the single paragraph "Hi" gives just that paragraph. Without a match the
    // whole document is returned.
    static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body>"),
                                         QRegularExpression::DotMatchesEverythingOption |
                                             QRegularExpression::CaseInsensitiveOption);
    const QString whole = html();
    const QRegularExpressionMatch m = body.match(whole);
    return m.hasMatch() ? m.captured(1).trimmed() : whole;
}

// Works on the plain text, because html() gives a full document even for an empty editor. Three
// empty paragraphs are two line breaks here, which trimming removes.
bool HtmlEditor::isBlank() const
{
    const QString text = edit_->toPlainText();
    // A picture stands in the text as the object replacement character.
    return text.trimmed().isEmpty() && !text.contains(QChar::ObjectReplacementCharacter);
}

bool HtmlEditor::hasSelection() const
{
    return edit_->textCursor().hasSelection();
}

// Properties that are not set in the format stay as they are, so making a selection bold keeps its
// colours and fonts. Without a selection just the format for the text typed next changes; the text
// does not, so the signal is emitted here. With a selection textChanged reports the change as
// well, and listeners may get changed() more than once for one command.
void HtmlEditor::merge(const QTextCharFormat& format)
{
    QTextCursor c = edit_->textCursor();
    if (c.hasSelection())
        c.mergeCharFormat(format);
    edit_->mergeCurrentCharFormat(format);
    emit changed();
}

void HtmlEditor::applyFontFamily(const QString& family)
{
    QTextCharFormat f;
    f.setFontFamilies({family});
    merge(f);
}

void HtmlEditor::applyFontSize(const QString& size)
{
    // " 14px " is trimmed and read as 14 and "px", "10pt" as 10 and "pt". Text without a unit,
    // with a fraction or with another unit does not match and changes nothing.
    static const QRegularExpression form(QStringLiteral("^(\\d+)(pt|px)$"));
    const QRegularExpressionMatch m = form.match(size.trimmed());
    if (!m.hasMatch())
        return;
    const int n = m.captured(1).toInt();
    QTextCharFormat f;
    if (m.captured(2) == QLatin1String("px")) {
        f.setProperty(QTextFormat::FontPixelSize, n);
        f.setProperty(QTextFormat::FontPointSize, QVariant());
    } else {
        f.setFontPointSize(n);
        f.setProperty(QTextFormat::FontPixelSize, QVariant());
    }
    merge(f);
}

void HtmlEditor::applyColour(const QColor& colour)
{
    QTextCharFormat f;
    f.setForeground(colour);
    merge(f);
}

void HtmlEditor::chooseColour()
{
    // The hook is called without a test, so whoever replaces it must leave a callable in place; an
    // empty std::function would throw here.
    const std::optional<QColor> c = ChooseColour(edit_->textColor());
    if (c)
        applyColour(*c);
    edit_->setFocus();
}

void HtmlEditor::linkSelection(const QString& url)
{
    QTextCursor c = edit_->textCursor();
    if (!c.hasSelection() || url.trimmed().isEmpty())
        return;
    // An anchor has no look of its own in a QTextDocument, so the link colour and the underline
    // are set along with the address.
    QTextCharFormat f;
    f.setAnchor(true);
    f.setAnchorHref(url.trimmed());
    f.setForeground(palette().link());
    f.setFontUnderline(true);
    c.mergeCharFormat(f);
    emit changed();
}

void HtmlEditor::insertAndSelect(const QString& text)
{
    QTextCursor c = edit_->textCursor();
    // Taken before the insertion, which replaces a selection and leaves the cursor behind the new
    // text. With the caret at 5 and "here" inserted, the selection set below runs from 5 to 9.
    const int start = c.selectionStart();
    c.insertText(text);
    c.setPosition(start);
    c.setPosition(start + int(text.size()), QTextCursor::KeepAnchor);
    // textCursor() gave a copy; the selection shows once the copy is set back. linkSelection() can
    // then work on the inserted text.
    edit_->setTextCursor(c);
}

void HtmlEditor::showFormat()
{
    const QTextCharFormat f = edit_->currentCharFormat();
    const auto check = [this](const char* name, bool on) {
        if (QAction* a = command(QLatin1String(name)))
            a->setChecked(on);
    };
    // Weights above bold count as bold too; a semi-bold text leaves the button unticked.
    check("actBold", f.fontWeight() >= QFont::Bold);
    check("actItalic", f.fontItalic());
    check("actUnderline", f.fontUnderline());
    const Qt::Alignment a = edit_->alignment();
    // Tests single bits, so the AlignAbsolute flag that the left and right commands add does not
    // matter.
    check("actAlignLeft", a & Qt::AlignLeft);
    check("actAlignRight", a & Qt::AlignRight);
    check("actCenter", a & Qt::AlignHCenter);
    check("actJustify", a & Qt::AlignJustify);
}

} // namespace ui
