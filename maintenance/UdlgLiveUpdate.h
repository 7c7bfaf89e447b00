// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The question shown when a newer release is found, and the live update options.
#pragma once

#include <memory>

#include <QDialog>

#include "company/UdlgBase.h"

struct TUpdateInfo;
namespace settings {
class RegistrySettings;
}
namespace Ui {
class TdlgLiveUpdate;
class TdlgLiveUpdtOption;
} // namespace Ui

class TdlgLiveUpdate : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgLiveUpdate)

public:
    TdlgLiveUpdate(const TUpdateInfo& info, settings::RegistrySettings& regSettings,
                   QWidget* parent = nullptr);
    ~TdlgLiveUpdate() override;

    // The start-up option is written however the dialog closes.
    void done(int result) override;

    std::unique_ptr<Ui::TdlgLiveUpdate> ui;

private:
    settings::RegistrySettings& regSettings_;
};

class TdlgLiveUpdtOption : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgLiveUpdtOption)

public:
    explicit TdlgLiveUpdtOption(settings::RegistrySettings& regSettings, QWidget* parent = nullptr);
    ~TdlgLiveUpdtOption() override;

    void btnOKClick() override;

    std::unique_ptr<Ui::TdlgLiveUpdtOption> ui;

private:
    settings::RegistrySettings& regSettings_;
};
