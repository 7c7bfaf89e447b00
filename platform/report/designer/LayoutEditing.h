// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// What the designer's panels need of the designer: the working layout and undoable changes to
// it. The property editor knows the designer only through this.
#pragma once

#include <functional>

#include <QString>

#include "platform/report/Layout.h"

namespace report {

class LayoutEditing {
public:
    virtual ~LayoutEditing() = default;

    virtual const Layout& layout() const = 0;
    // The layout that changes go to; change it only inside changeLayout.
    virtual Layout& workingLayout() = 0;
    // Changes the layout through a function and records it as one undoable step; a function
    // that throws Error leaves the layout as it was. Steps with the same merge key merge.
    virtual void changeLayout(const QString& description,
                              const std::function<void(Layout&)>& change,
                              const QString& mergeKey = {}) = 0;
    virtual void selectObject(const QString& object) = 0;
};

// The group whose header or footer the band is, or null.
Group* groupOfBand(const Layout& layout, const QString& band);

} // namespace report
