// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <functional>
#include <vector>

#include <QScrollArea>

class QFormLayout;

namespace report {

class LayoutEditing;

// The properties of the selected object, band or page, each edit one undoable step of the
// designer.
class PropertyEditor : public QScrollArea {
    Q_OBJECT

public:
    enum class Target { None, Page, Band, Object };

    explicit PropertyEditor(LayoutEditing& designer, QWidget* parent = nullptr);

    void showTarget(Target target, const QString& name = {});
    Target target() const { return target_; }
    QString targetName() const { return name_; }
    // Reads the values again, keeping the widgets (after the mouse moved the object).
    void refresh();

private:
    void build();
    void buildObject();
    void buildBand();
    void buildPage();
    void addText(const QString& label, std::function<QString()> get,
                 std::function<void(const QString&)> set, bool multiLine = false);
    void addNumber(const QString& label, double min, double max, std::function<double()> get,
                   std::function<void(double)> set, const QString& suffix = QStringLiteral(" mm"));
    void addBool(const QString& label, std::function<bool()> get, std::function<void(bool)> set);
    void addChoice(const QString& label, const QStringList& items, std::function<int()> get,
                   std::function<void(int)> set, bool editable = false);
    void addColor(const QString& label, std::function<QColor()> get,
                  std::function<void(const QColor&)> set);
    // Records one change of the current object, band or page; key merges repeated edits.
    void edit(const QString& property, const std::function<void()>& change);

    LayoutEditing& designer_;
    Target target_ = Target::None;
    QString name_;
    QWidget* panel_ = nullptr;
    QFormLayout* form_ = nullptr;
    std::vector<std::function<void()>> readers_;
    bool reading_ = false;
};

} // namespace report
