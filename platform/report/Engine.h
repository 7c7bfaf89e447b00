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
    QStringList categories() const { return categories_; }
    QStringList names(const QString& category) const;
    const std::vector<Variable>& all() const { return variables_; }

private:
    QStringList categories_;
    std::vector<Variable> variables_;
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
    QByteArray saveToData() const { return layout_.saveToData(); }
    void saveToFile(const QString& path) const { layout_.saveToFile(path); }
    Layout& layout() { return layout_; }
    const Layout& layout() const { return layout_; }

    // Name of the prepared report for exports and e-mailed files; the layout's name when empty.
    void setReportName(const QString& name) { reportName_ = name; }
    QString reportName() const;

    // Objects and bands by name, to move, resize or hide them before preparing.
    ReportObject* findObject(const QString& name) const { return layout_.findObject(name); }
    Band* findBand(const QString& name) const { return layout_.findBand(name); }

    // Publishes a dataset under its user name; the engine does not own it.
    void addDataSource(DataSource& source);
    void removeDataSource(const QString& userName);
    void clearDataSources() { sources_.clear(); }
    DataSource* dataSource(const QString& userName) const;
    // Every published dataset, in the order of publishing.
    const std::vector<DataSource*>& dataSources() const { return sources_; }

    // Published datasets that the layout reads, in the order the layout names them.
    std::vector<DataSource*> usedDataSources() const;
    // Opens the closed ones through their before-open hooks; throws Cancelled when one declines.
    void openUsedDataSources();

    Variables& variables() { return variables_; }
    const Variables& variables() const { return variables_; }

    void setFormatSettings(const FormatSettings& settings) { settings_ = settings; }
    const FormatSettings& formatSettings() const { return settings_; }

    // Run when preparing starts, before datasets open, and when the pages are done.
    void setBeginReport(Hook hook) { beginReport_ = std::move(hook); }
    void setEndReport(Hook hook) { endReport_ = std::move(hook); }

    // Builds the pages. Throws ExpressionError naming the object of a bad expression, Cancelled
    // when a before-open hook declines, Error for an unknown dataset.
    PreparedReport prepare();

private:
    Layout layout_;
    QString reportName_;
    std::vector<DataSource*> sources_;
    Variables variables_;
    FormatSettings settings_;
    Hook beginReport_;
    Hook endReport_;
};

} // namespace report
