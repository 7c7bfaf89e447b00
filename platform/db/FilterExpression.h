// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Filter texts of datasets: comparisons, AND/OR/NOT, parentheses, LIKE, IS [NOT] NULL, IN,
// UPPER/LOWER/TRIM, arithmetic, quoted literals with doubled quotes. Evaluated in the process
// against a row; a filter never reaches SQL.
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QVariant>

namespace db {

class FilterExpression {
public:
    using FieldValue = std::function<QVariant(const QString& field)>;

    // Throws EngineError (SqlError) naming the position of a fault.
    FilterExpression(const QString& text, bool caseInsensitive);
    ~FilterExpression();

    bool matches(const FieldValue& value) const;
    struct Node;

private:
    std::unique_ptr<Node> root_;
    bool caseInsensitive_;
};

// Ordering of two values of the program's types; NULL sorts first.
int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive);

} // namespace db
