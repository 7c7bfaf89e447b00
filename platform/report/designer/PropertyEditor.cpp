// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/designer/PropertyEditor.h"

#include <cmath>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/report/Error.h"
#include "platform/report/ObjectProperties.h"
#include "platform/report/designer/LayoutEditing.h"

namespace report {

namespace {

// A multi-line text that reports its change when it loses the focus, as a line edit does.
class TextBox : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    // Called when focus leaves the box and the text was changed; an empty function is skipped, so
    // the box also works before this is set.
    std::function<void()> finished;

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        // The base class handles the focus change first, because finished() can change the layout
        // and have the editor rebuilt.
        QPlainTextEdit::focusOutEvent(event);
        if (finished && document()->isModified()) {
            // The flag is cleared before the call, so losing the focus again while finished() runs
            // does not report the same text twice.
            document()->setModified(false);
            finished();
        }
    }
};

} // namespace

// The designer is kept by reference and used by every callback, so it must outlive the editor.
// build() already runs here, so there is a panel before the first showTarget().
PropertyEditor::PropertyEditor(LayoutEditing& designer, QWidget* parent)
    : QScrollArea(parent)
    , designer_(designer)
{
    setWidgetResizable(true);
    setMinimumWidth(260);
    build();
}

// Only the name is kept, not a pointer, and the form is rebuilt even when the target stays the
// same. After a rename or a delete this has to be called with a name that exists, since the
// callbacks look the target up by name_.
void PropertyEditor::showTarget(Target target, const QString& name)
{
    target_ = target;
    name_ = name;
    build();
}

// Puts the layout's current values into the existing widgets by running the reader each add
// function registered. Nothing is rebuilt, so the target must still exist and have the same kind
// of rows; the readers do not check for a missing object or band.
void PropertyEditor::refresh()
{
    reading_ = true;
    for (const auto& read : readers_)
        read();
    reading_ = false;
}

// Creates a new panel for the target, swaps it for the old one and fills it through refresh(). The
// readers are cleared first because they hold pointers to widgets of the panel that is about to
// go.
void PropertyEditor::build()
{
    readers_.clear();
    panel_ = new QWidget;
    form_ = new QFormLayout(panel_);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    switch (target_) {
    case Target::Object:
        buildObject();
        break;
    case Target::Band:
        buildBand();
        break;
    case Target::Page:
        buildPage();
        break;
    case Target::None:
        form_->addRow(new QLabel(tr("Select an object, a band or the page")));
        break;
    }
    // The old panel goes later: a change made from one of its widgets may rebuild the editor
    // while that widget is still sending its signal.
    if (QWidget* old = takeWidget())
        old->deleteLater();
    // The scroll area takes ownership of the panel. setWidget() deletes a widget it replaces at
    // once, so the old one has to be taken out before this call.
    setWidget(panel_);
    // The add functions leave their widgets without values; the readers they registered supply
    // them here.
    refresh();
}

// The common way from a widget to the layout: the setter runs inside changeLayout and so becomes
// an undoable step. The merge key is the name and the label, so with "Text1" as the target, Height
// going from 10 to 10.5 to 11 shares the key "Text1/Height", while a change of another property
// has its own key. Labels within one form must therefore differ.
void PropertyEditor::edit(const QString& property, const std::function<void()>& change)
{
    // A value that refresh() is writing into a widget must not come back as a change by the user.
    if (reading_)
        return;
    // The layout argument is ignored because the setters find their target through designer_
    // themselves. The change is captured by reference, so it has to run before changeLayout
    // returns.
    designer_.changeLayout(
        tr("Change %1 of %2").arg(property, name_.isEmpty() ? tr("the page") : name_),
        [&](Layout&) { change(); }, name_ + QLatin1Char('/') + property);
}

// A single line reports its text on Enter or when it loses the focus, a multi-line box only when
// it loses the focus, since Enter starts a new line there.
void PropertyEditor::addText(const QString& label, std::function<QString()> get,
                             std::function<void(const QString&)> set, bool multiLine)
{
    if (multiLine) {
        auto* box = new TextBox(panel_);
        // Tab moves on to the next field instead of entering a tab character, which also ends the
        // edit.
        box->setTabChangesFocus(true);
        box->setMinimumHeight(70);
        box->finished = [this, box, label, set] { edit(label, [&] { set(box->toPlainText()); }); };
        readers_.push_back([box, get] {
            // Setting the text moves the cursor to the start and drops the box's own undo history,
            // so it is done only when the text differs.
            if (box->toPlainText() != get())
                box->setPlainText(get());
            // From here on the flag stands for the user's typing alone, which is what
            // focusOutEvent() tests.
            box->document()->setModified(false);
        });
        form_->addRow(label, box);
        return;
    }
    auto* line = new QLineEdit(panel_);
    // Enter sends this signal and leaving the field sends it again. Comparing with the stored
    // value keeps the second one, or a visit without typing, from recording a step.
    connect(line, &QLineEdit::editingFinished, this, [this, line, label, get, set] {
        if (line->text() != get())
            edit(label, [&] { set(line->text()); });
    });
    readers_.push_back([line, get] { line->setText(get()); });
    form_->addRow(label, line);
}

// The box limits values to the range and shows two decimals. A stored 12.346 appears as 12.35, but
// the layout keeps 12.346 until the user changes the number.
void PropertyEditor::addNumber(const QString& label, double min, double max,
                               std::function<double()> get, std::function<void(double)> set,
                               const QString& suffix)
{
    auto* box = new QDoubleSpinBox(panel_);
    box->setRange(min, max);
    box->setDecimals(2);
    box->setSingleStep(0.5);
    box->setSuffix(suffix);
    // Without this, typing 125 would report 1, 12 and 125 as separate changes; now the value comes
    // once, on Enter, on leaving the box or on a step.
    box->setKeyboardTracking(false);
    connect(box, &QDoubleSpinBox::valueChanged, this,
            [this, label, set](double v) { edit(label, [&] { set(v); }); });
    readers_.push_back([box, get] {
        // setValue() would send valueChanged, and the limited or rounded value must not be written
        // back to the layout.
        const QSignalBlocker block(box);
        box->setValue(get());
    });
    form_->addRow(label, box);
}

void PropertyEditor::addBool(const QString& label, std::function<bool()> get,
                             std::function<void(bool)> set)
{
    auto* box = new QCheckBox(panel_);
    connect(box, &QCheckBox::toggled, this,
            [this, label, set](bool v) { edit(label, [&] { set(v); }); });
    readers_.push_back([box, get] {
        const QSignalBlocker block(box);
        box->setChecked(get());
    });
    form_->addRow(label, box);
}

// Works with positions in the list, not texts: get returns the index to show and set receives the
// chosen one. An index of -1 leaves the box without a selection.
void PropertyEditor::addChoice(const QString& label, const QStringList& items,
                               std::function<int()> get, std::function<void(int)> set,
                               bool editable)
{
    auto* box = new QComboBox(panel_);
    box->addItems(items);
    box->setEditable(editable);
    // Unlike currentIndexChanged, activated is sent only when the user picks an item, even if it
    // is the one already shown.
    connect(box, &QComboBox::activated, this,
            [this, label, set](int i) { edit(label, [&] { set(i); }); });
    readers_.push_back([box, get] {
        const QSignalBlocker block(box);
        box->setCurrentIndex(get());
    });
    form_->addRow(label, box);
}

// The text line and the picker button both store through apply. An invalid QColor stands for no
// colour, shown as an empty line with the placeholder.
void PropertyEditor::addColor(const QString& label, std::function<QColor()> get,
                              std::function<void(const QColor&)> set)
{
    auto* row = new QWidget(panel_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* line = new QLineEdit(row);
    line->setPlaceholderText(tr("none"));
    auto* pick = new QPushButton(tr("..."), row);
    pick->setMaximumWidth(30);
    layout->addWidget(line, 1);
    layout->addWidget(pick);
    auto apply = [this, label, set](const QColor& c) { edit(label, [&] { set(c); }); };
    connect(line, &QLineEdit::editingFinished, this, [line, get, apply] {
        const QString text = line->text().trimmed();
        const QColor c = text.isEmpty() || text == QLatin1String("none") ? QColor() : QColor(text);
        // An empty line or "none" passes as no colour, while an unknown colour name gives an
        // invalid QColor with text left over and is ignored. The comparison with get() avoids a
        // second step when Enter is followed by leaving the field.
        if ((c.isValid() || text.isEmpty() || text == QLatin1String("none")) && c != get())
            apply(c);
    });
    connect(pick, &QPushButton::clicked, this, [this, get, apply] {
        // A cancelled dialog returns an invalid colour, which changes nothing; a colour is removed
        // through the text line only.
        const QColor c = QColorDialog::getColor(get().isValid() ? get() : QColor(Qt::black), this);
        if (c.isValid())
            apply(c);
    });
    readers_.push_back([line, get] { line->setText(get().isValid() ? get().name() : QString()); });
    form_->addRow(label, row);
}

// Builds the name row, then one row for each entry of the property table for the object's kind,
// and a load button for pictures. An unknown name leaves the form empty.
void PropertyEditor::buildObject()
{
    ReportObject* o = designer_.layout().findObject(name_);
    if (!o)
        return;
    // Looks the object up on each use, because undo and other changes can replace the layout's
    // objects and a kept pointer would dangle. The pointer o serves only while the form is being
    // built.
    auto obj = [this] { return designer_.layout().findObject(name_); };
    form_->addRow(new QLabel(QStringLiteral("<b>%1</b>").arg(name_.toHtmlEscaped())));

    // A new name must be free; the designer then rebuilds with the renamed object selected.
    auto* name = new QLineEdit(o->name(), panel_);
    connect(name, &QLineEdit::editingFinished, this, [this, name] {
        const QString wanted = name->text().trimmed();
        if (wanted.isEmpty() || wanted == name_)
            return;
        ReportObject* other = designer_.layout().findObject(wanted);
        // Objects and bands share one set of names here, so a band's name is refused as well and
        // the old name is put back in the field.
        if (other || designer_.layout().findBand(wanted)) {
            name->setText(name_);
            return;
        }
        const QString old = name_;
        designer_.changeLayout(tr("Rename %1").arg(old),
                               [&](Layout& l) { l.findObject(old)->setName(wanted); });
        // The editor is rebuilt for the new name once this line edit has finished its signal.
        QMetaObject::invokeMethod(
            this, [this, wanted] { designer_.selectObject(wanted); }, Qt::QueuedConnection);
    });
    form_->addRow(tr("Name"), name);

    // Every other property as the object's table lists it.
    using Type = PropertyType;
    for (const Property<ReportObject>& p : objectProperties(o->kind())) {
        const QString label = tr(p.label);
        // Copies the table entry into the callbacks, so they do not depend on the loop variable
        // after the form is built.
        const auto get = [obj, p] { return p.get(*obj()); };
        const auto set = [obj, p](const QVariant& v) { p.set(*obj(), v); };
        switch (p.type) {
        case Type::Length:
        case Type::Points:
            addNumber(
                label, p.minimum, p.maximum, [get] { return get().toDouble(); },
                [set](double v) { set(v); },
                p.type == Type::Points ? tr(" pt") : QStringLiteral(" mm"));
            break;
        case Type::Bool:
            addBool(
                label, [get] { return get().toBool(); }, [set](bool v) { set(v); });
            break;
        case Type::Text:
            if (!p.choices.isEmpty()) {
                const QStringList items = p.choices;
                // The layout stores the text itself, so it is translated to an index and back. A
                // stored text that is not in the list gives -1 and shows no selection, and stays
                // as it is until the user picks an item.
                addChoice(
                    label, items, [get, items] { return int(items.indexOf(get().toString())); },
                    [set, items](int v) { set(items.value(v, items.value(0))); });
            } else {
                addText(
                    label, [get] { return get().toString(); }, [set](const QString& v) { set(v); },
                    p.multiLine);
            }
            break;
        case Type::Color: {
            // A colour that must be one falls back to its default when cleared.
            const QColor fallback = p.defaultValue.value<QColor>();
            addColor(
                label, [get] { return get().value<QColor>(); },
                [set, fallback](const QColor& c) {
                    set(QVariant::fromValue(c.isValid() ? c : fallback));
                });
            break;
        }
        case Type::Choice: {
            QStringList items;
            // Only the shown texts are translated; the layout stores the index, so the order of
            // the choices decides what a stored number means.
            for (const QString& c : p.choices)
                items << tr(qPrintable(c));
            addChoice(
                label, items, [get] { return get().toInt(); }, [set](int v) { set(v); });
            break;
        }
        case Type::Frame: {
            const auto frame = [get] { return get().value<Frame>(); };
            // The frame is one property value, so a change reads it whole, alters one member and
            // writes it back. Switching the left side on thus keeps the other sides, the width and
            // the colour.
            const auto change = [get, set](const std::function<void(Frame&)>& f) {
                Frame fr = get().value<Frame>();
                f(fr);
                set(QVariant::fromValue(fr));
            };
            const std::pair<const char*, bool Frame::*> sides[] = {
                {"Frame left", &Frame::left},
                {"Frame top", &Frame::top},
                {"Frame right", &Frame::right},
                {"Frame bottom", &Frame::bottom}};
            for (const auto& [text, side] : sides) {
                // A structured binding cannot be captured by a lambda before C++20, hence the
                // plain copy of the member pointer.
                const auto member = side;
                addBool(
                    tr(text), [frame, member] { return frame().*member; },
                    [change, member](bool v) { change([&](Frame& f) { f.*member = v; }); });
            }
            addNumber(
                tr("Frame width"), 0, 10, [frame] { return frame().width; },
                [change](double v) { change([&](Frame& f) { f.width = v; }); });
            addColor(
                tr("Frame colour"), [frame] { return frame().color; },
                [change](const QColor& c) {
                    // Clearing the frame colour stores black instead of no colour.
                    change([&](Frame& f) { f.color = c.isValid() ? c : QColor(Qt::black); });
                });
            break;
        }
        }
    }

    if (o->kind() == ObjectKind::Image) {
        // The cast relies on the kind test above, which holds for as long as name_ refers to this
        // picture object.
        auto img = [obj] { return static_cast<ImageObject*>(obj()); };
        auto* load = new QPushButton(tr("Load Picture..."), panel_);
        connect(load, &QPushButton::clicked, this, [this, img] {
            const QString file =
                QFileDialog::getOpenFileName(this, tr("Load Picture"), QString(),
                                             tr("Pictures (*.png *.jpg *.jpeg *.bmp *.gif)"));
            if (file.isEmpty())
                return;
            // Goes to changeLayout directly, without a merge key. A file that cannot be read
            // throws Error inside the change, which by changeLayout's contract leaves the layout
            // as it was.
            designer_.changeLayout(tr("Load picture into %1").arg(name_), [&](Layout&) {
                if (!img()->embedFile(file))
                    throw Error(tr("Cannot read the picture \"%1\"").arg(file));
            });
            refresh();
        });
        form_->addRow(QString(), load);
    }
}

// The rows are listed here by band kind instead of coming from a property table. The band is
// looked up by name on each use, as in buildObject(), and an unknown name leaves the form empty.
void PropertyEditor::buildBand()
{
    Band* b = designer_.layout().findBand(name_);
    if (!b)
        return;
    auto band = [this] { return designer_.layout().findBand(name_); };
    form_->addRow(new QLabel(QStringLiteral("<b>%1</b>").arg(name_.toHtmlEscaped())));
    addNumber(
        tr("Height"), 0, 1000, [=] { return band()->height; },
        [=](double v) { band()->height = v; });
    addBool(
        tr("Visible"), [=] { return band()->visible; }, [=](bool v) { band()->visible = v; });
    addText(
        tr("Visible if"), [=] { return band()->visibleIf; },
        [=](const QString& v) { band()->visibleIf = v; });
    addBool(
        tr("Stretch"), [=] { return band()->stretch; }, [=](bool v) { band()->stretch = v; });
    addBool(
        tr("Shrink"), [=] { return band()->shrink; }, [=](bool v) { band()->shrink = v; });
    if (b->kind() == BandKind::PageHeader || b->kind() == BandKind::PageFooter) {
        addBool(
            tr("On first page"), [=] { return band()->printOnFirstPage; },
            [=](bool v) { band()->printOnFirstPage = v; });
        addBool(
            tr("On last page"), [=] { return band()->printOnLastPage; },
            [=](bool v) { band()->printOnLastPage = v; });
    }
    if (b->kind() == BandKind::ReportSummary)
        addBool(
            tr("At page bottom"), [=] { return band()->printAtBottom; },
            [=](bool v) { band()->printAtBottom = v; });
    if (b->kind() == BandKind::MasterData) {
        // The number box holds a double, so the count is rounded to the nearest whole number: 2.4
        // is stored as 2 and 2.5 as 3. The minimum of 1 keeps at least one column.
        addNumber(
            tr("Columns"), 1, 20, [=] { return double(band()->columns); },
            [=](double v) { band()->columns = int(std::lround(v)); });
        addNumber(
            tr("Column width"), 0, 1000, [=] { return band()->columnWidth; },
            [=](double v) { band()->columnWidth = v; });
        addNumber(
            tr("Column gap"), 0, 1000, [=] { return band()->columnGap; },
            [=](double v) { band()->columnGap = v; });
    }
    // The header and the footer of a group both show these rows and change the same group, but
    // their merge keys differ because the key holds the band's name.
    if (groupOfBand(designer_.layout(), name_)) {
        auto group = [this] { return groupOfBand(designer_.layout(), name_); };
        form_->addRow(new QLabel(tr("<b>Group %1</b>").arg(group()->name.toHtmlEscaped())));
        addText(
            tr("Condition"), [=] { return group()->condition; },
            [=](const QString& v) {
                // This runs inside changeLayout, so the throw rejects the edit and the old
                // condition stays. Text of blanks only counts as empty; other text is stored
                // untrimmed.
                if (v.trimmed().isEmpty())
                    throw Error(tr("A group needs a condition"));
                group()->condition = v;
            });
        addBool(
            tr("Start new page"), [=] { return group()->startNewPage; },
            [=](bool v) { group()->startNewPage = v; });
        addText(
            tr("New page if"), [=] { return group()->startNewPageIf; },
            [=](const QString& v) { group()->startNewPageIf = v; });
        addBool(
            tr("Restart page numbers"), [=] { return group()->resetPageNumber; },
            [=](bool v) { group()->resetPageNumber = v; });
    }
    if (b->isData()) {
        addText(
            tr("Dataset"), [=] { return band()->dataset; },
            [=](const QString& v) { band()->dataset = v; });
        if (b->kind() == BandKind::DetailData) {
            addText(
                tr("Master field"), [=] { return band()->masterField; },
                [=](const QString& v) { band()->masterField = v; });
            addText(
                tr("Detail field"), [=] { return band()->detailField; },
                [=](const QString& v) { band()->detailField = v; });
        }
    }
}

// Edits the page setup and the report's name. It uses workingLayout() because layout() is const;
// the setters run through edit(), which keeps the changes inside changeLayout.
void PropertyEditor::buildPage()
{
    // The explicit reference return type matters: without it the lambda would return a copy, and
    // the setters would change that copy instead of the layout.
    auto page = [this]() -> PageSetup& { return designer_.workingLayout().page; };
    auto layout = [this]() -> Layout& { return designer_.workingLayout(); };
    form_->addRow(new QLabel(tr("<b>Page</b>")));
    addText(
        tr("Report name"), [=] { return layout().name; },
        [=](const QString& v) { layout().name = v; });
    // The index is cast to the enum and back, so the items must stay in the order of
    // PageSetup::Paper. Choosing A5, the second item, stores Paper(1).
    addChoice(
        tr("Paper"), {tr("A4"), tr("A5"), tr("Letter"), tr("Legal"), tr("Custom")},
        [=] { return int(page().paper); }, [=](int v) { page().paper = PageSetup::Paper(v); });
    // Index 1 is landscape, so the order of the two items must match both callbacks.
    addChoice(
        tr("Orientation"), {tr("Portrait"), tr("Landscape")},
        [=] { return page().landscape ? 1 : 0; }, [=](int v) { page().landscape = v == 1; });
    // The custom size rows are present whichever paper is chosen, so switching the paper needs no
    // rebuild of the form.
    addNumber(
        tr("Custom width"), 10, 2000, [=] { return page().customSize.width(); },
        [=](double v) { page().customSize.setWidth(v); });
    addNumber(
        tr("Custom height"), 10, 2000, [=] { return page().customSize.height(); },
        [=](double v) { page().customSize.setHeight(v); });
    addNumber(
        tr("Left margin"), 0, 200, [=] { return page().marginLeft; },
        [=](double v) { page().marginLeft = v; });
    addNumber(
        tr("Top margin"), 0, 200, [=] { return page().marginTop; },
        [=](double v) { page().marginTop = v; });
    addNumber(
        tr("Right margin"), 0, 200, [=] { return page().marginRight; },
        [=](double v) { page().marginRight = v; });
    addNumber(
        tr("Bottom margin"), 0, 200, [=] { return page().marginBottom; },
        [=](double v) { page().marginBottom = v; });
}

} // namespace report
