// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Texts built into the program: the schema script of a company database and its seed rows.
#pragma once

#include <QByteArray>
#include <QString>

// The script that creates (or completes) the tables and indexes of a company database.
QString companySchemaScript();
// The rows that every new company database starts with, as JSON: per table its columns, its
// rows, the values common to all its rows, and shared texts referred to by name.
QByteArray companySeedData();
