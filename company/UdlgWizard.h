// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The base of the program's wizards: pages reached only by Back and Next, disabled pages
// skipped both ways, and "Finished" on the last page.
#pragma once

#include <QDialog>

class QPushButton;
class QTabWidget;

class TdlgWizard : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgWizard)

public:
    explicit TdlgWizard(QWidget* parent = nullptr);
    ~TdlgWizard() override;

    QTabWidget* pgctrlNewCoy = nullptr; // the descendant adds its pages here
    QPushButton* btnOK = nullptr;       // "&Next >>", "Finished" on the last page
    QPushButton* btnCancel = nullptr;
    QPushButton* HelpBtn = nullptr;
    QPushButton* btnBack = nullptr;

    // Takes the pages of a tab widget built in the designer, in their order, as the wizard's.
    void AddDesignedPages(QTabWidget& designed);
    // Call after the pages were added (the first page becomes active).
    virtual void FormCreate();
    virtual void btnOKClick();
    virtual void btnBackClick();

    void SetButtonsState();
    bool IsFirstPage() const;
    bool IsLastPage() const;
    int GetActivePageIndex() const;
    // A disabled page is skipped by Next and Back.
    void SetPageEnabled(int index, bool enabled);
    bool IsPageEnabled(int index) const;

    // The system's open (`open`) or save dialog with the name preset; `filter` is pairs of
    // description and pattern, all separated by "|". False when cancelled.
    bool ShowFileDialog(const QString& title, const QString& initialFolder,
                        const QString& defaultExtension, const QString& filter, QString& fileName,
                        bool open, bool fileMustExist, bool promptOverwrite,
                        bool keepCurrentFolder);
    // The Qt filter text for the program's "description|pattern|..." form.
    static QString DialogFilter(const QString& filter);

private:
    void movePage(int step);
};
