// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <QString>

#include "platform/core/Error.h"

namespace report {

// Base of every failure the report engine reports; the message is meant for the user.
class Error : public core::Error {
public:
    explicit Error(const QString& message);
};

// A layout file or byte array that cannot be read; line and column are 1-based, 0 when unknown.
class LayoutError : public Error {
public:
    // source names the file, when there is one, in front of the position.
    LayoutError(const QString& message, qint64 line, qint64 column, const QString& source = {});
    qint64 line() const { return line_; }
    qint64 column() const { return column_; }
    QString reason() const { return reason_; }

private:
    QString reason_;
    qint64 line_;
    qint64 column_;
};

// An expression that does not compile or fails while it is evaluated, with the object it sits in.
class ExpressionError : public Error {
public:
    ExpressionError(const QString& objectName, const QString& expression, const QString& reason);
    QString objectName() const { return objectName_; }
    QString expression() const { return expression_; }
    QString reason() const { return reason_; }

private:
    QString objectName_;
    QString expression_;
    QString reason_;
};

// Raised when a before-open hook declines to open its dataset; the report shows nothing.
class Cancelled : public Error {
public:
    explicit Cancelled(const QString& message = QStringLiteral("Report Cancelled"));
};

} // namespace report
