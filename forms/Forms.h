// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// SQL texts built into the program: the schema script of a company database.
#pragma once

#include <QString>

// The script that creates (or completes) the tables and indexes of a company database.
QString companySchemaScript();
