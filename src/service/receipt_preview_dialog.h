#pragma once
// "小票预览": the checkout receipt as it comes out of the receipt printer, drawn by the same
// painter, for a cashier who has no printer at hand; from here it is saved as a PDF or printed.
#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;

namespace kw {
class Checkout;
struct ReceiptDoc;

class ReceiptPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // widthSetting: the roll width setting ("58" or wide), as for printing.
    ReceiptPreviewDialog(const ReceiptDoc& doc, const QString& widthSetting, const QString& fileStem,
                         QWidget* parent = nullptr);
    ~ReceiptPreviewDialog() override;

    // "保存PDF": asks for the file, then writes it; problems are shown. True when written.
    bool savePdf();
    // Writes the PDF to the file without asking. An error text, or empty.
    QString writePdf(const QString& fileName) const;

    QLabel* paper() const { return m_paper; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* printButton() const { return m_print; }

private:
    std::unique_ptr<ReceiptDoc> m_doc;
    QString m_width;
    QString m_fileStem;
    QScrollArea* m_area = nullptr;
    QLabel* m_paper = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_print = nullptr;
};

// "预览小票" of the checkout screen: the receipt of the bill as "打印小票" would print it now.
void previewReceipt(QWidget* parent, const Checkout& c);

} // namespace kw
