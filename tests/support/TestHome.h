// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A home of the test's own: HOME, the XDG folders and the installation settings file all point
// into a temporary folder while it lives.
#pragma once

#include <QTemporaryDir>

namespace testsupport {

class TestHome {
public:
    TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;
    QString path(const QString& relative = {}) const;
    QString registryFile() const
    {
        return path(QStringLiteral("home/.config/Quorvane/Zolvo13.ini"));
    }

private:
    QTemporaryDir dir_;
};

} // namespace testsupport
