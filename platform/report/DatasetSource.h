// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include "platform/report/DataSource.h"

namespace db {
class Dataset;
}

namespace report {

// Publishes one of the program's datasets to layouts under a user name. The report moves the
// dataset's cursor; money reaches expressions as a number, so totals and masks work on it.
class DatasetSource : public DataSource {
public:
    DatasetSource(const QString& userName, db::Dataset& dataset);

    db::Dataset& dataset() const { return dataset_; }

    // Every field of the dataset, calculated and look-up ones included; aliases pick and rename.
    QStringList fieldNames() const override;
    bool isOpen() const override;
    void open() override;
    void close() override;
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(int field) const override;
    int recordCount() const override;

private:
    db::Dataset& dataset_;
};

} // namespace report
