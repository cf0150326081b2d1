#pragma once
// "输出到打印机": the printer, the pages (all, the page shown in the preview or a range), the
// number of copies and the progress of printing a laid-out report.
#include <QDialog>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QPrinter;

namespace kw {
struct ReportDocument;

class PrinterOutputDialog : public QDialog {
    Q_OBJECT
public:
    // doc must outlive the dialog; currentPage (from 1) is the page the preview shows.
    PrinterOutputDialog(const ReportDocument& doc, int currentPage, QWidget* parent = nullptr);

    // Prints to this printer instead of the one chosen in the list (a PDF file in the tests).
    // The dialog does not own it.
    void setOutputPrinter(QPrinter* printer) { m_outputPrinter = printer; }

    void reject() override;

private:
    void print();
    void openPrinterSetup();
    void showProgress(int done, int all);

    const ReportDocument& m_doc;
    int m_currentPage;
    QPrinter* m_outputPrinter = nullptr;
    bool m_printing = false;
    QComboBox* m_printers = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_current = nullptr;
    QRadioButton* m_range = nullptr;
    QComboBox* m_from = nullptr;
    QComboBox* m_to = nullptr;
    QSpinBox* m_copies = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_percent = nullptr;
};

} // namespace kw
