// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QVariant>

#include "platform/report/Format.h"

namespace report {

// Expression language of layouts, e.g.  Sum("DL-Invoices"."Tot.Aft.Tax") > 0 AND NOT Paid
//   'text' (quote doubled inside), 12.5, True, False, Null     literals
//   Dataset."Field", "Own Company"."Tax Reg#"                 fields (double quotes name things)
//   lhDate, "lbDiscount%"                                      variables
//   Page, TotalPages, Line                                     page number, pages, row of the band
//   + - * / mod, & (joins as text), = <> < > <= >=, AND OR NOT, IIF(c, a, b), functions
// Text objects hold text with expressions in brackets: "Page [Page] of [TotalPages]"; "[[" prints
// a bracket.

enum class AggregateKind { Sum, Count, Avg, Min, Max };

namespace detail {
class Node;
}

// What an expression is evaluated against; the engine provides it while it prepares pages.
class EvalContext {
public:
    virtual ~EvalContext();
    virtual QVariant fieldValue(int dataset, int field) const = 0;
    virtual QVariant variableValue(int variable) = 0;
    virtual QVariant aggregateValue(int aggregate) const = 0;
    virtual int pageNumber() const = 0;
    virtual int totalPages() const = 0;
    virtual int lineNumber() const = 0;
    virtual const FormatSettings& settings() const = 0;
};

class Expression;

// Binds names while an expression compiles; each call returns an index or -1 when unknown.
class Resolver {
public:
    virtual ~Resolver();
    virtual int dataset(const QString& name) = 0;
    virtual int field(int dataset, const QString& name) = 0;
    virtual int variable(const QString& name) = 0;
    // Takes the aggregated expression (null for Count); band is the named data band or empty.
    virtual int aggregate(AggregateKind kind, std::unique_ptr<Expression> argument,
                          const QString& band) = 0;
};

class Expression {
public:
    // Throws ExpressionError naming objectName when the text does not compile.
    static std::unique_ptr<Expression> compile(const QString& text, const QString& objectName,
                                               Resolver& resolver);
    ~Expression();

    // Throws ExpressionError naming the object when evaluation fails (division by zero, ...).
    QVariant evaluate(EvalContext& context) const;
    bool evaluateBool(EvalContext& context) const;
    QString text() const { return text_; }
    QString objectName() const { return objectName_; }
    bool usesTotalPages() const { return usesTotalPages_; }

private:
    Expression(QString text, QString objectName);

    QString text_;
    QString objectName_;
    std::unique_ptr<detail::Node> root_;
    bool usesTotalPages_ = false;
};

// Literal text with bracketed expressions, as text objects hold it.
class TextTemplate {
public:
    struct Display {
        enum class Kind { None, Number, DateTime } kind = Kind::None;
        QString mask;
    };

    static std::unique_ptr<TextTemplate> compile(const QString& text, const QString& objectName,
                                                 Resolver& resolver);
    // `number`, when given, receives the value of a template that is one numeric expression
    // with nothing but spaces around it; it is emptied otherwise.
    QString evaluate(EvalContext& context, const Display& display,
                     std::optional<double>* number = nullptr) const;
    bool usesTotalPages() const;
    bool isConstant() const { return parts_.size() <= 1 && (parts_.empty() || !parts_[0].expr); }

    // Splits text into literal runs and expression texts (odd positions are expressions).
    static QStringList split(const QString& text, const QString& objectName);

private:
    struct Part {
        QString literal;
        std::unique_ptr<Expression> expr;
    };
    std::vector<Part> parts_;
};

// Truthiness used by conditions and IIF: false, 0, null and "" are false.
bool isTrue(const QVariant& value);

} // namespace report
