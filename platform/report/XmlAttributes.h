// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Reading and writing the attributes of the report files (layouts and prepared reports): each
// value checked against its kind, a fault reported with the line and column it stands on.
#pragma once

#include <QColor>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "platform/report/Error.h"
#include "platform/report/LayoutWords.h"
#include "platform/report/ObjectProperties.h"
#include "platform/report/XmlText.h"

namespace report {

// Base for the readers of report files. A derived class moves xml_ along, and the helpers look at
// the element it stands on, so they have to be called while that is a start element. They share
// one contract: an absent attribute gives the caller's default, unchecked, and a present one that
// does not parse ends in fail().
class XmlAttributeReader {
public:
    explicit XmlAttributeReader(const QByteArray& data)
        : xml_(data)
    {}

protected:
    // Throws with the position the stream reader has reached at the time of the call. Because it
    // never returns, boolean() and word() can end in it without a return statement.
    [[noreturn]] void fail(const QString& reason) const
    {
        throw LayoutError(reason, xml_.lineNumber(), xml_.columnNumber());
    }

    bool has(const char* name) const { return xml_.attributes().hasAttribute(QLatin1String(name)); }
    // The default stands in for a missing attribute only; one that is present but empty gives an
    // empty string.
    QString text(const char* name, const QString& def = {}) const
    {
        return has(name) ? xml_.attributes().value(QLatin1String(name)).toString() : def;
    }

    double number(const char* name, double def = 0) const
    {
        if (!has(name))
            return def;
        bool ok = false;
        const double v = text(name).toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("\"%1\" must be a number, not \"%2\"")
                     .arg(QLatin1String(name), text(name)));
        return v;
    }

    // Decimal digits within the range of int; "2.0" fails here although number() would take it.
    int integer(const char* name, int def) const
    {
        if (!has(name))
            return def;
        bool ok = false;
        const int v = text(name).toInt(&ok);
        if (!ok)
            fail(QStringLiteral("\"%1\" must be a whole number, not \"%2\"")
                     .arg(QLatin1String(name), text(name)));
        return v;
    }

    // The match is exact: "True", "1" and an empty value are faults, not false.
    bool boolean(const char* name, bool def) const
    {
        if (!has(name))
            return def;
        const QString v = text(name);
        if (v == QLatin1String("true"))
            return true;
        if (v == QLatin1String("false"))
            return false;
        fail(
            QStringLiteral("\"%1\" must be true or false, not \"%2\"").arg(QLatin1String(name), v));
    }

    QColor color(const char* name, const QColor& def) const
    {
        if (!has(name))
            return def;
        const QString v = text(name);
        // "none" has to be caught before the parsing, where an invalid colour counts as a fault.
        // It gives an invalid QColor, which XmlAttributeWriter::color() turns back into "none".
        if (v == QLatin1String("none"))
            return {};
        const QColor c = QColor::fromString(v);
        if (!c.isValid())
            fail(QStringLiteral("\"%1\" must be a colour such as #336699 or none, not \"%2\"")
                     .arg(QLatin1String(name), v));
        return c;
    }

    // Looks the attribute up in a table of words; an unknown word fails with the list of those
    // allowed.
    template <typename E> E word(const char* name, const Words<E>& words, E def) const
    {
        if (!has(name))
            return def;
        const QString v = text(name);
        if (auto value = valueOf(words, v))
            return *value;
        fail(QStringLiteral("\"%1\" must be one of %2, not \"%3\"")
                 .arg(QLatin1String(name), wordList(words), v));
    }

    double mm(const char* name, double def) const
    {
        if (!has(name))
            return def;
        bool ok = false;
        const double v = text(name).toDouble(&ok);
        // Both limits are allowed: 10000 passes and 10000.5 fails. The range is checked on values
        // from the file, not on the default.
        if (!ok || v < -10000 || v > 10000)
            fail(QStringLiteral("\"%1\" must be a number of millimetres, not \"%2\"")
                     .arg(QLatin1String(name), text(name)));
        return v;
    }

    // Reads three attributes with fixed names. Sides add up, so "left top" sets two of them, and
    // "none" changes nothing, which makes "none left" the same as "left".
    Frame frame() const
    {
        Frame f;
        const QString sides = text("frame", QStringLiteral("none"));
        for (const QString& side : sides.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (side == QLatin1String("all"))
                f.left = f.top = f.right = f.bottom = true;
            else if (side == QLatin1String("left"))
                f.left = true;
            else if (side == QLatin1String("top"))
                f.top = true;
            else if (side == QLatin1String("right"))
                f.right = true;
            else if (side == QLatin1String("bottom"))
                f.bottom = true;
            else if (side != QLatin1String("none"))
                fail(QStringLiteral("\"frame\" lists sides: all, left, top, right, bottom or none, "
                                    "not \"%1\"")
                         .arg(side));
        }
        // Width and colour are read and checked even when no side is set, so a bad value there
        // fails in either case.
        f.width = mm("frameWidth", 0.2);
        f.color = color("frameColor", Qt::black);
        return f;
    }

    // The attributes of a property table into the target; the element's text is the caller's.
    template <class T> void readProperties(T& target, const PropertyTable<T>& table) const
    {
        using Type = typename Property<T>::Type;
        // Each property with an attribute name is set, to its default when the attribute is
        // missing, so whatever the target held for it before is overwritten.
        for (const Property<T>& p : table) {
            if (!p.attribute)
                continue;
            const char* a = p.attribute;
            switch (p.type) {
            case Type::Length:
                p.set(target, mm(a, p.defaultValue.toDouble()));
                break;
            case Type::Points: {
                const double size = number(a, p.defaultValue.toDouble());
                // Zero is refused and 500 accepted. The table's default passes through the same
                // check.
                if (size <= 0 || size > 500)
                    fail(QStringLiteral("\"%1\" must be a point size between 0 and 500")
                             .arg(QLatin1String(a)));
                p.set(target, size);
                break;
            }
            case Type::Bool:
                p.set(target, boolean(a, p.defaultValue.toBool()));
                break;
            case Type::Text:
                p.set(target, text(a, p.defaultValue.toString()));
                break;
            case Type::Color:
                p.set(target,
                      QVariant::fromValue(color(a, p.defaultValue.template value<QColor>())));
                break;
            case Type::Choice: {
                if (!has(a)) {
                    p.set(target, p.defaultValue);
                    break;
                }
                // The file holds the word while the setter gets its index: with the words a, b, c,
                // the text "c" sets 2. The order of the words must therefore match the numbers the
                // property uses.
                const qsizetype index = p.words.indexOf(text(a));
                if (index < 0)
                    fail(QStringLiteral("\"%1\" must be one of %2, not \"%3\"")
                             .arg(QLatin1String(a), p.words.join(QStringLiteral(", ")), text(a)));
                p.set(target, int(index));
                break;
            }
            case Type::Frame:
                // frame() knows its attribute names and defaults itself, so neither the table's
                // name nor its default is used. As writeProperties() leaves out a frame equal to
                // the table's default, that default has to be what frame() gives without
                // attributes: no sides, 0.2 wide, black.
                p.set(target, QVariant::fromValue(frame()));
                break;
            }
        }
    }

    QXmlStreamReader xml_;
};

// Writing the attributes of the report files, each kind of value one way.
class XmlAttributeWriter {
public:
    // The stream writer keeps the pointer and does not own the device, which has to be open for
    // writing and outlive this object.
    explicit XmlAttributeWriter(QIODevice* device)
        : xml_(device)
    {}
    explicit XmlAttributeWriter(QByteArray* data)
        : xml_(data)
    {}

protected:
    // Names and captions are one line: what XML cannot hold is left out of them.
    void attr(const char* name, const QString& value)
    {
        // Works only between the start of an element and its first content, as QXmlStreamWriter
        // closes the start tag after that.
        xml_.writeAttribute(QLatin1String(name), xmltext::forHtml(value));
    }
    // An empty value leaves no trace in the file, so it comes back as the default given by the
    // reader.
    void optional(const char* name, const QString& value)
    {
        if (!value.isEmpty())
            attr(name, value);
    }
    // Twelve significant digits hide the rounding noise of doubles: 0.30000000000000004 is written
    // as 0.3.
    void mm(const char* name, double value) { attr(name, QString::number(value, 'g', 12)); }
    void boolean(const char* name, bool value)
    {
        attr(name, value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void color(const char* name, const QColor& c)
    {
        // Alpha is written only when the colour is not opaque, and then in front: red with alpha
        // 128 becomes #80ff0000. QColor::fromString reads both forms.
        attr(name, !c.isValid() ? QStringLiteral("none")
                                : c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb));
    }
    void frame(const Frame& f)
    {
        QStringList sides;
        if (f.left && f.top && f.right && f.bottom) {
            sides << QStringLiteral("all");
        } else {
            if (f.left)
                sides << QStringLiteral("left");
            if (f.top)
                sides << QStringLiteral("top");
            if (f.right)
                sides << QStringLiteral("right");
            if (f.bottom)
                sides << QStringLiteral("bottom");
        }
        attr("frame", sides.isEmpty() ? QStringLiteral("none") : sides.join(QLatin1Char(' ')));
        // Without this pair the reader falls back to 0.2 and black, so the width and colour of a
        // frame for which any() is false are not kept.
        if (f.any()) {
            mm("frameWidth", f.width);
            color("frameColor", f.color);
        }
    }
    // Element text, escaped (and marked so) when it holds what XML cannot keep as it is.
    void elementText(const QString& text)
    {
        if (xmltext::needsEscape(text)) {
            // The mark is an attribute, so it has to precede the characters, and the element's
            // other attributes have to be written before this call.
            boolean("escaped", true);
            xml_.writeCharacters(xmltext::escape(text));
        } else {
            xml_.writeCharacters(text);
        }
    }

    template <class T> void writeProperties(const T& source, const PropertyTable<T>& table)
    {
        using Type = typename Property<T>::Type;
        for (const Property<T>& p : table) {
            if (!p.attribute)
                continue;
            const QVariant v = p.get(source);
            const char* a = p.attribute;
            // A value that the reader takes anyway is left out, so that a saved layout holds
            // what was set; an object's box is always written, for whoever reads the file.
            const bool box = qstrcmp(a, "left") == 0 || qstrcmp(a, "top") == 0 ||
                             qstrcmp(a, "width") == 0 || qstrcmp(a, "height") == 0;
            // A value left out is read back as the table's default at that time, so changing a
            // default also changes what files already saved mean.
            if (!box && v == p.defaultValue)
                continue;
            switch (p.type) {
            case Type::Length:
            case Type::Points:
                mm(a, v.toDouble());
                break;
            case Type::Bool:
                boolean(a, v.toBool());
                break;
            case Type::Text:
                attr(a, v.toString());
                break;
            case Type::Color:
                color(a, v.template value<QColor>());
                break;
            case Type::Choice:
                // The getter has to return an index within the words; QStringList::value() gives
                // an empty string for any other.
                attr(a, p.words.value(v.toInt()));
                break;
            case Type::Frame:
                frame(v.template value<Frame>());
                break;
            }
        }
    }

    QXmlStreamWriter xml_;
};

} // namespace report
