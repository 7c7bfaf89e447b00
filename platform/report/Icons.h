// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <initializer_list>

#include <QIcon>

namespace report {

// The icon of a command from the desktop's theme: the first of the names that the theme holds,
// also as the symbolic icon that themes such as Adwaita keep in place of the classic one. Null
// when the theme has none of them; a tool button then shows its text.
QIcon commandIcon(std::initializer_list<const char*> names);

} // namespace report
