// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <functional>

#include <QDialog>
#include <QFlags>
#include <QWidget>

#include "platform/report/Export.h"
#include "platform/report/Layout.h"
#include "platform/report/Prepared.h"

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidget;

namespace report {

class Engine;
class PageView;

// Shows prepared pages, one at a time, painted by the page painter: navigation, zoom, page
// thumbnails, text search, page set-up, printing, exports and saving of the prepared report.
// A window may embed it (and drive it through its slots with the own toolbar hidden) or show
// it in a PreviewDialog. Every command can be hidden by the caller.
class PreviewWidget : public QWidget {
    Q_OBJECT

public:
    enum class Command {
        Print = 0x001,
        Load = 0x002,        // open a saved prepared report
        Save = 0x004,        // save the prepared report
        Export = 0x008,      // the export menu (PDF, Excel, RTF, HTML, CSV)
        QuickExport = 0x010, // the PDF button
        PageSetup = 0x020,   // needs an engine to prepare the pages again
        Find = 0x040,
        Thumbnails = 0x080,
        Zoom = 0x100,
        Navigator = 0x200,
        Design = 0x400, // shown once a design handler is set
        Close = 0x800,
        EditPage = 0x1000, // texts of the shown page edited with a double click
        Outline = 0x2000,  // the group headers of the report, to go to their pages
    };
    static constexpr int CommandCount = 14;

    // A group header as the outline lists it: its first text, its page, its depth among groups.
    struct OutlineEntry {
        QString text;
        int page = 0;
        int level = 0;
    };
    Q_DECLARE_FLAGS(Commands, Command)
    enum class ZoomMode { Custom, FitWidth, FitPage };

    static constexpr double MinZoom = 0.25;
    static constexpr double MaxZoom = 2.0;

    explicit PreviewWidget(QWidget* parent = nullptr);
    ~PreviewWidget() override;

    // Shows the first page of the report.
    void setReport(PreparedReport report);
    const PreparedReport& report() const { return report_; }
    // With an engine the preview can prepare the pages again (page set-up).
    void setEngine(Engine* engine)
    {
        engine_ = engine;
        updateCommands();
    }
    Engine* engine() const { return engine_; }
    // Proposed file name (without folder and suffix) of exports and saves; the report's name
    // when empty.
    void setDocumentName(const QString& name) { documentName_ = name; }
    QString documentName() const;

    // --- commands ----------------------------------------------------------------------
    void setCommandVisible(Command command, bool visible);
    void setCommandsVisible(Commands commands)
    {
        visible_ = commands;
        updateCommands();
    }
    bool isCommandVisible(Command command) const;
    QAction* action(Command command) const;
    QToolBar* toolBar() const { return toolBar_; }
    void setDesignHandler(std::function<void()> handler);
    // Called with the user's message when a command fails; a message box when not set.
    void setErrorHandler(std::function<void(const QString&)> handler)
    {
        errorHandler_ = std::move(handler);
    }
    // PDF files exported through the export menu are opened with the desktop's viewer.
    void setOpenPdfAfterExport(bool open) { openPdf_ = open; }

    // --- pages -------------------------------------------------------------------------
    int pageCount() const { return report_.pageCount(); }
    int currentPage() const { return page_; } // 0-based
    // "%d of %d": the current page and the page count.
    QString pageLabel() const;

    // --- zoom --------------------------------------------------------------------------
    double zoom() const { return zoom_; } // 1.0 is actual size
    ZoomMode zoomMode() const { return zoomMode_; }
    // Whether the shown page, at that zoom, is no wider than the view.
    bool pageFitsWidth(double zoom) const;
    void setZoomMode(ZoomMode mode);

    // --- search ------------------------------------------------------------------------
    // Finds the text (case ignored) after the one last found, or from the current page, goes
    // to its page and marks it; false when no later page holds it, and the next search then
    // starts from the first page.
    bool find(const QString& text);
    // Page and item of the text last found; page -1 when none.
    int foundPage() const { return foundPage_; }
    const PreparedItem* foundItem() const;

    // --- files (these throw Error; the toolbar reports failures through the error handler) ---
    // Writes the pages in a format; an empty path asks for a file. False when the user cancelled.
    bool exportTo(ExportFormat format, const QString& path = {});
    bool savePrepared(const QString& path = {});
    bool loadPrepared(const QString& path = {});
    // Changes the layout's page set-up and prepares the pages again through the engine, staying
    // on the current page where there still is one.
    void applyPageSetup(const PageSetup& setup);

    bool thumbnailsVisible() const;
    bool outlineVisible() const;
    const std::vector<OutlineEntry>& outline() const { return outlineEntries_; }

    // --- editing of prepared pages ------------------------------------------------------------
    bool isEditing() const { return editing_; }
    // Changes a printed text of a page; saves and exports carry the change, the layout does not.
    void setItemText(int page, int item, const QString& text);
    // Index of the text item of the current page under a point of the page view, or -1.
    int textItemAt(const QPoint& viewPos) const;

public slots:
    void setCurrentPage(int page);
    void firstPage() { setCurrentPage(0); }
    void previousPage() { setCurrentPage(page_ - 1); }
    void nextPage() { setCurrentPage(page_ + 1); }
    void lastPage() { setCurrentPage(pageCount() - 1); }
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    void setThumbnailsVisible(bool visible);
    void setOutlineVisible(bool visible);
    // With the print dialog; false when the user cancelled it.
    bool print();
    // The page set-up dialog; with OK the pages are prepared again.
    void pageSetup();
    void findNext();
    // While editing, a double click on a text of the page asks for its new text.
    void setEditing(bool on);

signals:
    void pageChanged(int page, int count);
    void zoomChanged(double zoom);
    void reportChanged();
    void exported(report::ExportFormat format, const QString& path);
    void designRequested();
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildToolBar();
    void updateCommands();
    void updatePage();
    void updateZoomCombo();
    void applyFitZoom();
    void fillThumbnails();
    void fillOutline();
    double pxPerMm() const;
    void run(const std::function<void()>& command);
    void exportFromMenu(ExportFormat format);
    QString askFile(const QString& title, ExportFormat format, bool save) const;

    PreparedReport report_;
    Engine* engine_ = nullptr;
    QString documentName_;
    int page_ = 0;
    double zoom_ = 1.0;
    ZoomMode zoomMode_ = ZoomMode::Custom;
    Commands visible_ = Commands((1 << CommandCount) - 1) & ~Commands(Command::Close);
    std::function<void()> designHandler_;
    std::function<void(const QString&)> errorHandler_;
    bool openPdf_ = false;

    QString findText_;
    int foundPage_ = -1;
    int foundItem_ = -1;
    bool searchFromStart_ = false;

    QToolBar* toolBar_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QListWidget* thumbnails_ = nullptr;
    QTreeWidget* outline_ = nullptr;
    std::vector<OutlineEntry> outlineEntries_;
    QScrollArea* scroll_ = nullptr;
    PageView* view_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QComboBox* zoomCombo_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QToolButton* exportButton_ = nullptr;
    QAction* actions_[CommandCount] = {};
    std::vector<QAction*> navigator_;
    std::vector<QAction*> zoomActions_;
    std::vector<QAction*> findActions_;
    QAction* zoomComboAction_ = nullptr;
    QAction* pageLabelAction_ = nullptr;
    QAction* findEditAction_ = nullptr;
    bool thumbnailsFilled_ = false;
    bool editing_ = false;
};

// The preview in a modal window of its own; Close ends it.
class PreviewDialog : public QDialog {
    Q_OBJECT

public:
    explicit PreviewDialog(QWidget* parent = nullptr);
    PreviewDialog(PreparedReport report, QWidget* parent = nullptr);

    PreviewWidget* preview() const { return preview_; }

private:
    PreviewWidget* preview_;
};

// Paper, orientation and margins of a layout.
class PageSetupDialog : public QDialog {
    Q_OBJECT

public:
    explicit PageSetupDialog(const PageSetup& setup, QWidget* parent = nullptr);
    PageSetup setup() const;

private:
    void updateSize();

    PageSetup setup_;
    QComboBox* paper_;
    QComboBox* orientation_;
    QDoubleSpinBox* width_;
    QDoubleSpinBox* height_;
    QDoubleSpinBox* margins_[4];
};

} // namespace report

Q_DECLARE_OPERATORS_FOR_FLAGS(report::PreviewWidget::Commands)
