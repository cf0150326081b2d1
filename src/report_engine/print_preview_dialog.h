#pragma once
// The print preview: one page of a laid-out report at a time, drawn by the same painter that
// prints it, at one of six zoom steps; from here the operator pages through, changes the page
// setup (the report is laid out again) and prints. A report given without its pages is laid
// out on a thread of the preview's own: the preview opens at once and each page can be seen as
// soon as it is laid out, so thousands of pages never hold the window.
#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;

namespace kw {
struct PageLayout;
struct PrinterPapers;
struct ReportDocument;
struct ReportJob;

class PrintPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // doc: the job laid out with layout (LayOutReport); the layout is saved again on closing.
    PrintPreviewDialog(const PageLayout& layout, const ReportJob& job, const ReportDocument& doc,
                       QWidget* parent = nullptr);
    // Lays the job out with layout in the background (ReportPageCount must accept it).
    PrintPreviewDialog(const PageLayout& layout, const ReportJob& job, QWidget* parent = nullptr);
    ~PrintPreviewDialog() override;

    // Tests: called on the layout thread after every page laid out, with the pages done.
    static void setLayoutHook(std::function<void(int pagesDone)> hook);

    // Where the page setup gets the printer's papers; QueryPaperCapabilities unless set.
    void setPaperSource(std::function<PrinterPapers()> source);

    const ReportDocument& document();               // every page: waits for the layout
    const ReportJob& job() const { return *m_job; }
    bool layingOut() const { return m_run != nullptr; }
    int laidOutPages() const;
    void waitForLayout();

    int currentPage() const { return m_page; }      // from 1
    int pageCount() const;                          // as laid out when the layout is done
    int zoomPercent() const;
    // The page as drawn at the current zoom.
    QSize pageImageSize() const;

    void done(int result) override;

private:
    struct LayoutRun;
    void build();
    void startLayout(const PageLayout& layout, const ReportJob& job);
    void takePages();
    void stopLayout();
    void goTo(int page);
    void takePageBox();
    void drawPage();
    void openPrinterDialog();
    void openPageSetup();
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::unique_ptr<PageLayout> m_layout;
    std::unique_ptr<ReportJob> m_job;
    std::unique_ptr<ReportDocument> m_doc;
    std::function<PrinterPapers()> m_paperSource;
    std::shared_ptr<LayoutRun> m_run;
    int m_pageCount = 0;
    int m_page = 1;
    bool m_saved = false;
    QToolButton* m_first = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_last = nullptr;
    QLineEdit* m_pageBox = nullptr;
    QComboBox* m_zoom = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_layoutStatus = nullptr;
    QScrollArea* m_area = nullptr;
    QLabel* m_image = nullptr;
    QPoint m_dragStart;
    QPoint m_dragScroll;
    bool m_dragging = false;
};

} // namespace kw
