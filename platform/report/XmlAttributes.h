// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Reading the attributes of the report files (layouts and prepared reports): each value checked
// against its kind, a fault reported with the line and column it stands on.
#pragma once

#include <QColor>
#include <QString>
#include <QXmlStreamReader>

#include "platform/report/Error.h"
#include "platform/report/LayoutWords.h"

namespace report {

class XmlAttributeReader {
public:
    explicit XmlAttributeReader(const QByteArray& data)
        : m_xml(data)
    {}

protected:
    [[noreturn]] void fail(const QString& reason) const
    {
        throw LayoutError(reason, m_xml.lineNumber(), m_xml.columnNumber());
    }

    bool has(const char* name) const
    {
        return m_xml.attributes().hasAttribute(QLatin1String(name));
    }
    QString text(const char* name, const QString& def = {}) const
    {
        return has(name) ? m_xml.attributes().value(QLatin1String(name)).toString() : def;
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
        if (v == QLatin1String("none"))
            return {};
        const QColor c = QColor::fromString(v);
        if (!c.isValid())
            fail(QStringLiteral("\"%1\" must be a colour such as #336699 or none, not \"%2\"")
                     .arg(QLatin1String(name), v));
        return c;
    }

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

    QXmlStreamReader m_xml;
};

} // namespace report
