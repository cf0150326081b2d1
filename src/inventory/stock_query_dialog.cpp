#include "inventory/stock_query_dialog.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "backoffice/screen_support.h"
#include "data/formats.h"
#include "data/stores.h"
#include "inventory/inventory_screens.h"
#include "reports/grid_report.h"
#include "reports/grid_report_gui.h"

namespace kw {

// The stock rows under kcb's column names; alarm rows in red. No rows: one blank row.
class StockTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setLines(QList<StockLine> lines) {
        beginResetModel();
        m_lines = std::move(lines);
        endResetModel();
    }
    const QList<StockLine>& lines() const { return m_lines; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : std::max<int>(1, m_lines.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 8; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        static const char16_t* const names[] = {u"商品类型", u"商品编号", u"商品名称", u"商品简拼",
                                                u"商品单位", u"商品单价", u"库存数量", u"库存金额"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 8) return QString::fromUtf16(names[section]);
        return {};
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= m_lines.size()) return {};
        const StockLine& l = m_lines.at(index.row());
        if (role == Qt::ForegroundRole) return l.alarm ? QVariant(QColor(Qt::red)) : QVariant();
        if (role == Qt::TextAlignmentRole && index.column() >= 5) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole) return {};
        switch (index.column()) {
        case 0: return l.productType;
        case 1: return l.productNo;
        case 2: return l.productName;
        case 3: return l.shortCode;
        case 4: return l.unit;
        case 5: return formatQuantity(l.unitPrice.toDouble());
        case 6: return formatQuantity(l.stockQty);
        case 7: return l.stockValue.toString();
        default: return {};
        }
    }

private:
    QList<StockLine> m_lines;
};

namespace {
const char16_t* const kPanelCaptions[] = {u"进货数量：", u"进货金额：", u"退货数量：", u"退货金额：", u"调拨数量：",
                                          u"调拨金额：", u"消耗出库：", u"消耗出库：", u"销售数量：", u"折后金额："};
}

StockQueryDialog::StockQueryDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("库存查询"));
    setObjectName(QStringLiteral("stockQueryDialog"));
    m_warehouse = new QComboBox(this);
    m_category = new QComboBox(this);
    m_text = new QLineEdit(this);
    m_text->setMaxLength(50);
    auto* find = new QPushButton(QStringLiteral("查询"), this);
    StockQuery q(mainStore());
    storeCall(this, [&] {
        m_warehouse->addItems(q.warehouseChoices());
        m_category->addItems(q.categoryChoices());
    });
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("仓库："), this));
    filters->addWidget(m_warehouse);
    filters->addWidget(new QLabel(QStringLiteral("类别："), this));
    filters->addWidget(m_category);
    filters->addWidget(new QLabel(QStringLiteral("编号/名称/简拼："), this));
    filters->addWidget(m_text, 1);
    filters->addWidget(find);

    m_model = new StockTableModel(this);
    m_view = new QTableView(this);
    m_view->setModel(m_model);
    setUpListView(m_view);
    m_view->horizontalHeader()->setDefaultSectionSize(84);   // all eight columns in view
    m_view->setMinimumSize(680, 360);

    m_count = new QLabel(this);
    auto* note = new QLabel(QStringLiteral("显示红色为报警商品。"), this);
    note->setStyleSheet(QStringLiteral("color: red;"));
    auto* footer = new QHBoxLayout;
    footer->addWidget(note);
    footer->addStretch();
    footer->addWidget(m_count);

    auto* panel = new QGroupBox(QStringLiteral("项目统计"), this);
    auto* form = new QFormLayout(panel);
    m_panelName = new QLabel(panel);
    form->addRow(QStringLiteral("商品名称："), m_panelName);
    for (const char16_t* caption : kPanelCaptions) {
        auto* value = new QLabel(panel);
        value->setMinimumWidth(90);
        m_panelValues << value;
        form->addRow(QString::fromUtf16(caption), value);
    }
    auto* side = new QVBoxLayout;
    side->addWidget(panel);
    side->addStretch();
    auto addButton = [&](const QString& caption, auto slot) {
        auto* b = new QPushButton(caption, this);
        connect(b, &QPushButton::clicked, this, slot);
        side->addWidget(b);
    };
    addButton(QStringLiteral("报警商品"), &StockQueryDialog::alarmOnly);
    addButton(QStringLiteral("导出Excel"), &StockQueryDialog::exportSheet);
    addButton(QStringLiteral("打印单据"), &StockQueryDialog::print);
    addButton(QStringLiteral("退出管理"), &QDialog::accept);

    auto* main = new QVBoxLayout;
    main->addLayout(filters);
    main->addWidget(m_view, 1);
    main->addLayout(footer);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(main, 1);
    layout->addLayout(side);
    resize(1000, 560);

    connect(m_warehouse, &QComboBox::activated, this, &StockQueryDialog::filterChosen);
    connect(m_category, &QComboBox::activated, this, &StockQueryDialog::filterChosen);
    connect(m_text, &QLineEdit::returnPressed, this, &StockQueryDialog::query);
    connect(find, &QPushButton::clicked, this, &StockQueryDialog::query);
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex& i) { showMovements(i.row()); });
    query();
}

void StockQueryDialog::filterChosen() {
    m_text->clear();
    query();
}

void StockQueryDialog::query() {
    m_filterNote.clear();
    const StockFilter f{m_warehouse->currentText(), m_category->currentText(), m_text->text()};
    QList<StockLine> lines;
    if (!storeCall(this, [&] { lines = StockQuery(mainStore()).lines(f); })) return;
    m_model->setLines(std::move(lines));
    setCount();
}

void StockQueryDialog::alarmOnly() {
    QList<StockLine> kept;
    for (const StockLine& l : m_model->lines())
        if (l.alarm) kept << l;
    m_model->setLines(std::move(kept));
    m_filterNote = QStringLiteral("报警");
    setCount();
}

void StockQueryDialog::setCount() {
    m_count->setText(QStringLiteral("商品总数：") + QString::number(m_model->lines().size()));
}

void StockQueryDialog::showMovements(int row) {
    if (row < 0 || row >= m_model->lines().size()) return;
    const QString name = m_model->lines().at(row).productName;
    ProductMovements m;
    if (!storeCall(this, [&] { m = StockQuery(mainStore()).movements(name); })) return;
    m_panelName->setText(name);
    const QString values[] = {formatQuantity(m.purchased), m.purchasedAmount.toString(),
                              formatQuantity(m.returned), m.returnedAmount.toString(),
                              formatQuantity(m.transferred), m.transferredAmount.toString(),
                              formatQuantity(m.issued), m.issuedAmount.toString(),
                              formatQuantity(m.sold), m.soldAmount.toString()};
    for (int i = 0; i < m_panelValues.size(); ++i) m_panelValues.at(i)->setText(values[i]);
}

QString StockQueryDialog::panelText() const {
    QStringList out{m_panelName->text()};
    for (int i = 0; i < m_panelValues.size(); ++i) out << QString::fromUtf16(kPanelCaptions[i]) + m_panelValues.at(i)->text();
    return out.join(u'\n');
}

void StockQueryDialog::print() {
    if (m_model->lines().isEmpty()) {
        ui::info(this, QStringLiteral("数据为空打印失败！"));
        return;
    }
    GridReport r{.title = QStringLiteral("库存清单"), .subtitle = QString(), .grandTotalSpec = QStringLiteral("库存金额^0.00")};
    takeViewRows(r, *m_view, {1, 3});
    PrintGridReport(this, r);
}

void StockQueryDialog::exportSheet() {
    GridReport r{.title = QStringLiteral("库存清单"),
                 .sheetName = m_warehouse->currentText() + m_filterNote + QStringLiteral("商品清单")};
    takeViewRows(r, *m_view, {1, 3});
    // The category column stays on screen only.
    if (!r.columns.isEmpty()) r.columns.removeFirst();
    if (!r.textColumns.isEmpty()) r.textColumns.removeFirst();
    for (QStringList& row : r.rows)
        if (!row.isEmpty()) row.removeFirst();
    if (m_model->lines().isEmpty()) r.rows.clear();
    ExportGridReport(this, r);
}

void stockQueryScreen(QWidget* parent) {
    StockQueryDialog d(parent);
    d.exec();
}

} // namespace kw
