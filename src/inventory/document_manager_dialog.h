#pragma once
// The management screen of one document kind ("商品采购管理", "商品退货管理", "调拨管理",
// "消耗出库管理"): the documents of a date range, the lines of the selected one ("单据信息"),
// all lines of the range in the 明细 view, their totals, print, export, the entry screen,
// deleting a whole document and the advanced query.
#include <QDialog>
#include "inventory/document_queries.h"

class QDateEdit;
class QLabel;
class QRadioButton;
class QStackedWidget;
class QTableView;

namespace kw {
namespace ui { class TextTableModel; }

class DocumentManagerDialog : public QDialog {
    Q_OBJECT
public:
    DocumentManagerDialog(DocKind kind, QWidget* parent = nullptr);
    DocKind kind() const { return m_kind; }
    bool detailsView() const;
    QTableView* documentView() const { return m_documents; }
    QTableView* lineView() const { return m_lines; }
    QTableView* detailView() const { return m_details; }
    QDateEdit* fromBox() const { return m_from; }
    QDateEdit* toBox() const { return m_to; }
    // "单据合计：" … of the documents, "项目个数：" … of one document's lines and of the details.
    QString documentFigures() const;
    QString lineFigures() const;
    QString detailFigures() const;

    void setDetailsView(bool details);
    void query();                         // "查询": the pickers' range, no filters
    // The advanced query's "查询". NoMatch: the grids stay as they were, the count shows 0.
    enum class FilterOutcome { Shown, NoMatch, Failed };
    FilterOutcome applyFilter(const DocumentFilter& f);
    void addDocument();
    void deleteDocument();
    void advancedQuery();
    void exportSheet();
    void print();
    void printDocument();                 // double-click: the selected document's lines

private:
    void fill(const DocumentFilter& f, const DocumentTotals& totals);
    void loadLines();
    QStringList selectedDocument() const;
    DocKind m_kind;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QRadioButton* m_documentsOption;
    QRadioButton* m_detailsOption;
    QLabel* m_viewCaption;
    QStackedWidget* m_pages;
    PagedQueryModel* m_documentModel;
    ui::TextTableModel* m_lineModel;
    PagedQueryModel* m_detailModel;
    QTableView* m_documents;
    QTableView* m_lines;
    QTableView* m_details;
    QLabel* m_count;
    QLabel* m_amount;
    QLabel* m_paid = nullptr;
    QLabel* m_lineCount;
    QLabel* m_lineQuantity;
    QLabel* m_lineAmount;
    QLabel* m_detailCount;
    QLabel* m_detailQuantity;
    QLabel* m_detailAmount;
};

} // namespace kw
