// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/report/DataSource.h"
#include "platform/report/Format.h"
#include "platform/report/Layout.h"
#include "platform/report/Prepared.h"

namespace report {

// Report variables in named categories; each value is an expression ('Date', 10, True...).
class Variables {
public:
    struct Variable {
        QString category;
        QString name;
        QString expression;
    };

    // An expression that yields the text as it is: quoted, each quote doubled.
    static QString quoted(const QString& text);

    void clear();
    void addCategory(const QString& category);
    // Adds or replaces the variable (names ignore case); the category is added when missing.
    void set(const QString& category, const QString& name, const QString& expression);
    bool contains(const QString& name) const;
    QString expression(const QString& name) const;
    QStringList categories() const { return m_categories; }
    QStringList names(const QString& category) const;
    const std::vector<Variable>& all() const { return m_variables; }

private:
    QStringList m_categories;
    std::vector<Variable> m_variables;
};

// Prepares pages from a layout over the datasets and variables the program publishes. Needs a
// QGuiApplication (text is measured with the report fonts) but no screen.
class Engine {
public:
    using Hook = std::function<void(Engine&)>;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void setLayout(Layout layout);
    void loadFromFile(const QString& path);
    void loadFromData(const QByteArray& data);
    QByteArray saveToData() const { return m_layout.saveToData(); }
    void saveToFile(const QString& path) const { m_layout.saveToFile(path); }
    Layout& layout() { return m_layout; }
    const Layout& layout() const { return m_layout; }

    // Name of the prepared report for exports and e-mailed files; the layout's name when empty.
    void setReportName(const QString& name) { m_reportName = name; }
    QString reportName() const;

    // Objects and bands by name, to move, resize or hide them before preparing.
    ReportObject* findObject(const QString& name) const { return m_layout.findObject(name); }
    Band* findBand(const QString& name) const { return m_layout.findBand(name); }

    // Publishes a dataset under its user name; the engine does not own it.
    void addDataSource(DataSource& source);
    void removeDataSource(const QString& userName);
    void clearDataSources() { m_sources.clear(); }
    DataSource* dataSource(const QString& userName) const;
    // Every published dataset, in the order of publishing.
    const std::vector<DataSource*>& dataSources() const { return m_sources; }

    // Published datasets that the layout reads, in the order the layout names them.
    std::vector<DataSource*> usedDataSources() const;
    // Opens the closed ones through their before-open hooks; throws Cancelled when one declines.
    void openUsedDataSources();

    Variables& variables() { return m_variables; }
    const Variables& variables() const { return m_variables; }

    void setFormatSettings(const FormatSettings& settings) { m_settings = settings; }
    const FormatSettings& formatSettings() const { return m_settings; }

    // Run when preparing starts, before datasets open, and when the pages are done.
    void setBeginReport(Hook hook) { m_beginReport = std::move(hook); }
    void setEndReport(Hook hook) { m_endReport = std::move(hook); }

    // Builds the pages. Throws ExpressionError naming the object of a bad expression, Cancelled
    // when a before-open hook declines, Error for an unknown dataset.
    PreparedReport prepare();

private:
    Layout m_layout;
    QString m_reportName;
    std::vector<DataSource*> m_sources;
    Variables m_variables;
    FormatSettings m_settings;
    Hook m_beginReport;
    Hook m_endReport;
};

} // namespace report
