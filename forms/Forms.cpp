// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "forms/Forms.h"

#include <QFile>

#include <stdexcept>

namespace {

QByteArray resourceData(const QString& path)
{
    QFile file(path);
    // A missing resource is a build fault, not something a user can mend.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing built-in resource " + path.toStdString());
    return file.readAll();
}

} // namespace

QString companySchemaScript()
{
    return QString::fromUtf8(resourceData(QStringLiteral(":/forms/CompanySchema.sql")));
}

QByteArray companySeedData()
{
    return resourceData(QStringLiteral(":/forms/CompanySeed.json"));
}
