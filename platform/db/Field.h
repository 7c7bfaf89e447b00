// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A column of a dataset as the program's rules see it: type, size, label and format, flags,
// and the current row's value with the checks and events of an assignment.
#pragma once

#include <functional>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/db/Currency.h"
#include "platform/db/Schema.h"

namespace db {

class Dataset;

enum class FieldKind { Data, Calculated, Lookup };

struct LookupDef {
    Dataset* dataset = nullptr;
    QStringList keyFields;       // fields of this dataset
    QStringList lookupKeyFields; // matching fields of the look-up dataset
    QString resultField;
};

class Field {
public:
    using Handler = std::function<void(Field&)>;

    Field(Dataset& dataset, QString name, FieldType type, int size, FieldKind kind);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    Dataset& dataset() const { return dataset_; }
    const QString& name() const { return name_; }
    FieldType type() const { return type_; }
    int size() const { return size_; }
    FieldKind kind() const { return kind_; }
    int index() const { return index_; }

    QString label() const { return label_.isEmpty() ? name_ : label_; }
    // The refusal of a value the field cannot hold: its label and, for a number, its range.
    QString invalidValueMessage(const QString& text) const;
    void setLabel(const QString& label) { label_ = label; }
    const QString& displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& format) { displayFormat_ = format; }
    bool isRequired() const { return required_; }
    void setRequired(bool on) { required_ = on; }
    bool isReadOnly() const { return readOnly_ || type_ == FieldType::AutoInc; }
    void setReadOnly(bool on) { readOnly_ = on; }
    bool isVisible() const { return visible_; }
    void setVisible(bool on) { visible_ = on; }
    const LookupDef& lookup() const { return lookup_; }
    void setLookup(const LookupDef& def) { lookup_ = def; }
    // Column of the table that a live dataset writes this field to.
    const QString& originColumn() const { return originColumn_; }

    // Value of the current row; an invalid QVariant is NULL (distinct from an empty text).
    QVariant value() const;
    QVariant oldValue() const; // as read from the database
    bool isNull() const { return !value().isValid(); }
    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    Currency asCurrency() const;
    bool asBoolean() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;

    // Assigns a value to the current row: converted to the field's type (text cut to size, a
    // date without time, small integers range-checked), then OnValidate (which may refuse it by
    // throwing), then OnChange. The dataset must be editing or inserting.
    void setValue(const QVariant& value);
    void clear() { setValue(QVariant()); }

    Handler onValidate;
    Handler onChange;

    // Converts a value to this field's type; throws EngineError (InvalidValue) when it cannot.
    QVariant convert(const QVariant& value) const;

private:
    friend class Dataset;

    Dataset& dataset_;
    QString name_;
    FieldType type_;
    int size_;
    FieldKind kind_;
    int index_ = -1; // slot in the row's values
    bool persistent_ = false;
    QString label_;
    QString displayFormat_;
    bool required_ = false;
    bool readOnly_ = false;
    bool visible_ = true;
    LookupDef lookup_;
    QString originColumn_;
};

} // namespace db
