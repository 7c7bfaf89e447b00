// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Jobs": the company's jobs with their numbering, and the job sheet of the current job.
#pragma once

#include <functional>
#include <memory>

#include "records/UdgRecordListBase.h"

class QComboBox;
class TdmodRecordLists;
namespace Ui {
class TdgJobs;
}

// How the jobs window hands a job sheet to the document output: the current job is the current
// row of TdmodRecordLists::qJobs, the layout the DocTemplates ID chosen. A missing routine
// leaves its command disabled.
struct TJobSheetOutput {
    std::function<void(const QString& templateID)> Preview;
    std::function<void(const QString& templateID)> Print;
    std::function<void(const QString& templateID)> Email;
    // "Options && Layouts": the job sheet layouts, with the chosen one preselected.
    std::function<void(const QString& templateID)> ManageLayouts;
};

class TdgJobs : public TdgRecordListBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgJobs)

public:
    TdgJobs(TdmodRecordLists& lists, TJobSheetOutput output, QWidget* parent = nullptr);
    ~TdgJobs() override;
    // Opens the window modally with the user's level for jobs.
    static int Execute(TdmodRecordLists& lists, TJobSheetOutput output, QWidget* parent = nullptr);

    void FormCreate() override;
    void FormShow() override;
    void aAddExecute() override;
    void aFindExecute() override;
    void grdListRowChanged() override;
    void aPreviewExecute();
    void aPrintExecute();
    void aEmailExecute();
    void aOptionsExecute();

    QWidget* pnlOutput = nullptr;
    QComboBox* cbxTemplate = nullptr;
    ui::Action* aPreview = nullptr;
    ui::Action* aPrint = nullptr;
    ui::Action* aEmail = nullptr;
    ui::Action* aOptions = nullptr;
    std::unique_ptr<Ui::TdgJobs> ui;

private:
    // The job number can be typed over only when the program did not give it.
    void showJobNoState();
    void listLayouts(const QString& selectID);
    QString chosenTemplate() const;
    // Saves a pending edit; false (after the message, with the window closing) when the save
    // moved the job out of the current filter.
    bool saveKeepingJob(const QString& refusal);

    TJobSheetOutput output_;
};
