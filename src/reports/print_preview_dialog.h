#pragma once
// The print preview: one page of a laid-out report at a time, drawn by the same painter that
// prints it, at one of six zoom steps; from here the operator pages through, changes the page
// setup (the report is laid out again) and prints.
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
    ~PrintPreviewDialog() override;

    // Where the page setup gets the printer's papers; QueryPaperCapabilities unless set.
    void setPaperSource(std::function<PrinterPapers()> source);

    const ReportDocument& document() const { return *m_doc; }
    const ReportJob& job() const { return *m_job; }

    int currentPage() const { return m_page; }      // from 1
    int pageCount() const;
    int zoomPercent() const;
    // The page as drawn at the current zoom.
    QSize pageImageSize() const;

    void done(int result) override;

private:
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
    int m_page = 1;
    bool m_saved = false;
    QToolButton* m_first = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_last = nullptr;
    QLineEdit* m_pageBox = nullptr;
    QComboBox* m_zoom = nullptr;
    QLabel* m_status = nullptr;
    QScrollArea* m_area = nullptr;
    QLabel* m_image = nullptr;
    QPoint m_dragStart;
    QPoint m_dragScroll;
    bool m_dragging = false;
};

} // namespace kw
