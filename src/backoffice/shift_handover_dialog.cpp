/*
 * Builds the modal 交班管理 dialog with three tabs. 操作员交班 shows the shift's money and lets the cashier
 * set an amount kept back and hand over. 收银信息 breaks the shift down by payment kind. 交班信息 lists
 * past handovers, filtered by operator and optionally by date. The constructor computes the shift
 * figures once into m_figures, and showFigures copies them into the value labels through the
 * m_values map. Editing the kept-back amount recomputes the handed-in amount against
 * handoverTotal(). handOver writes through the store and, when that succeeds, saves the kept
 * amount as a setting before accepting; shiftHandoverScreen runs the dialog and reports whether
 * this happened.
 */
#include "backoffice/shift_handover_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include "ui/button_row.h"
#include "ui/cell_table_view.h"
#include "backoffice/money_screens.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/settings.h"
#include "data/stores.h"
#include "report_engine/grid_report.h"
#include "report_engine/grid_report_gui.h"
#include "ui/date_edit.h"
#include "ui/grid.h"
#include "ui/message.h"
#include "ui/numeric_edit.h"
#include "ui/store_guard.h"

namespace kw {

namespace {
// The captions double as keys into m_values. showFigures matches keys by prefix, so each caption
// must stay distinct and none may begin with another, or one figure would be written into another
// caption's labels.
const QString kPeriod = QStringLiteral("当班时间：");
const QString kOperator = QStringLiteral("操作员：");
const QString kOpening = QStringLiteral("当班前余额：");
const QString kTurnover = QStringLiteral("当班营业额：");
const QString kIncome = QStringLiteral("额外收入：");
const QString kExpense = QStringLiteral("额外支出：");
const QString kTotal = QStringLiteral("交接总额：");
// 收银信息, in their order; the last is the shift's recharge cash, which lies in the drawer
// beside the takings but is not part of 交接总额.
const QStringList kRegister = {QStringLiteral("应收总额："), QStringLiteral("抹零："), QStringLiteral("代金券："),
                               QStringLiteral("现金："), QStringLiteral("刷卡："), QStringLiteral("支票："),
                               QStringLiteral("存储卡："), QStringLiteral("挂账："), QStringLiteral("免费："),
                               QStringLiteral("实收总额："), QStringLiteral("会员充值：")};
} // namespace

ShiftHandoverDialog::ShiftHandoverDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("交班管理"));
    setObjectName(QStringLiteral("shiftHandoverDialog"));
    setModal(true);
    resize(900, 560);

    // Registers each value label twice. The first key is the caption plus the owner tab's address,
    // so labels on both tabs keep their own entries. The second is the bare caption, added only
    // the first time, so figure() returns the 操作员交班 label for 当班时间 and 操作员 because that tab is
    // built first.
    auto valueLabel = [this](const QString& key, const QString& text, QWidget* owner) {
        auto* l = new QLabel(text, owner);
        l->setProperty("role", "accent");
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_values.insert(key + QString::number(quintptr(owner)), l);
        if (!m_values.contains(key)) m_values.insert(key, l);
        return l;
    };

    // Tab 操作员交班.
    auto* handover = new QWidget(this);
    auto* hg = new QGridLayout;
    hg->setHorizontalSpacing(14);
    hg->setVerticalSpacing(12);
    int row = 0;
    // Seven caption/value rows. Each value starts as a placeholder (时间, admin or 0.00) until
    // showFigures overwrites it; the first three keep theirs when the figures are not open.
    for (const QString& c : {kPeriod, kOperator, kOpening, kTurnover, kIncome, kExpense, kTotal}) {
        hg->addWidget(new QLabel(c, handover), row, 0, Qt::AlignRight);
        hg->addWidget(valueLabel(c, c == kPeriod ? QStringLiteral("时间") : c == kOperator ? QStringLiteral("admin") : QStringLiteral("0.00"), handover), row, 1);
        ++row;
    }
    // After the seven figure rows, row is 7, so the kept-back box takes row 7 and the handed-in
    // label row 8.
    m_keptBack = new ui::NumericEdit(ui::NumericEdit::Range::Amount, QStringLiteral("0.00"), handover);
    m_keptBack->setMaximumWidth(160);
    m_handedIn = ui::totalLabel(handover);
    hg->addWidget(new QLabel(QStringLiteral("预留金额："), handover), row, 0, Qt::AlignRight);
    hg->addWidget(m_keptBack, row++, 1);
    hg->addWidget(new QLabel(QStringLiteral("上交金额："), handover), row, 0, Qt::AlignRight);
    hg->addWidget(m_handedIn, row++, 1);
    hg->setColumnStretch(0, 2);
    hg->setColumnStretch(1, 3);
    auto* note = new QLabel(QStringLiteral("注：当班营业额不包括存储卡收入！"), handover);
    note->setProperty("role", "remark");
    auto* hb = new QHBoxLayout;
    hb->addWidget(note);
    hb->addStretch();
    m_handOver = ui::addButton(hb, QStringLiteral("交班"), "handOverButton", handover);
    m_cancel = ui::addButton(hb, QStringLiteral("取消"), "cancelButton", handover);
    auto* hv = new QVBoxLayout(handover);
    hv->setContentsMargins(40, 20, 40, 12);
    hv->addLayout(hg);
    hv->addStretch();
    hv->addLayout(hb);

    // Tab 收银信息.
    auto* cash = new QWidget(this);
    auto* cg = new QGridLayout(cash);
    cg->setContentsMargins(40, 20, 40, 20);
    cg->setHorizontalSpacing(14);
    cg->setVerticalSpacing(10);
    cg->addWidget(new QLabel(kPeriod, cash), 0, 0, Qt::AlignRight);
    cg->addWidget(valueLabel(kPeriod, QStringLiteral("时间"), cash), 0, 1, 1, 3);
    cg->addWidget(new QLabel(kOperator, cash), 1, 0, Qt::AlignRight);
    cg->addWidget(valueLabel(kOperator, QStringLiteral("admin"), cash), 1, 1, 1, 3);
    // Two caption/value pairs per row, starting at row 2. For example, i = 3 lands at row 3,
    // columns 2 and 3, and the eleventh caption (i = 10) at row 7, columns 0 and 1.
    for (int i = 0; i < kRegister.size(); ++i) {
        const int r = 2 + i / 2, c = (i % 2) * 2;
        cg->addWidget(new QLabel(kRegister[i], cash), r, c, Qt::AlignRight);
        cg->addWidget(valueLabel(kRegister[i], QStringLiteral("0.00"), cash), r, c + 1);
    }
    auto* rechargeNote = new QLabel(QStringLiteral("注：会员充值为当班收取的充值现金，不计入当班营业额和交接总额。"), cash);
    rechargeNote->setProperty("role", "remark");
    // With eleven captions, (11 + 1) / 2 = 6, so the note spans row 8 under the last pair and row
    // 9 absorbs the spare height.
    cg->addWidget(rechargeNote, 2 + int(kRegister.size() + 1) / 2, 0, 1, 4);
    cg->setRowStretch(3 + int(kRegister.size() + 1) / 2, 1);
    cg->setColumnStretch(1, 1);
    cg->setColumnStretch(3, 1);

    // Tab 交班信息.
    auto* list = new QWidget(this);
    m_operator = new QComboBox(list);
    m_useDate = new QCheckBox(QStringLiteral("交班日期"), list);
    m_date = new ui::DateEdit(QDate::currentDate(), list);
    // The date stays disabled until the 交班日期 box is checked, through the toggled connection below.
    m_date->setEnabled(false);
    m_shifts = new CellTableView(ShiftHeaders(), {900, 2300, 2300, 900, 1100, 1100, 1000, 1000, 1000, 1000}, list);
    // The last six of the ten columns are numeric.
    m_shifts->cells()->setNumericColumns({4, 5, 6, 7, 8, 9});
    auto* lt = new QHBoxLayout;
    lt->addWidget(new QLabel(kOperator, list));
    lt->addWidget(m_operator);
    lt->addSpacing(12);
    lt->addWidget(m_useDate);
    lt->addWidget(m_date);
    QPushButton* find = ui::addButton(lt, QStringLiteral("查询"), "queryButton", list);
    lt->addStretch();
    QPushButton* print = ui::addButton(lt, QStringLiteral("打印"), "printButton", list);
    auto* lv = new QVBoxLayout(list);
    lv->addLayout(lt);
    lv->addWidget(m_shifts, 1);

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(handover, QStringLiteral("操作员交班"));
    m_tabs->addTab(cash, QStringLiteral("收银信息"));
    m_tabs->addTab(list, QStringLiteral("交班信息"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);

    // Every keystroke recomputes the handed-in amount. When editing finishes, the text is
    // rewritten in Money's format, which fires textChanged once more with the normalized value.
    connect(m_keptBack, &QLineEdit::textChanged, this, &ShiftHandoverDialog::keptBackEdited);
    connect(m_keptBack, &QLineEdit::editingFinished, this, [this] { m_keptBack->setText(m_keptBack->money().toString()); });
    connect(m_handOver, &QPushButton::clicked, this, &ShiftHandoverDialog::handOver);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_useDate, &QCheckBox::toggled, m_date, &QWidget::setEnabled);
    connect(find, &QPushButton::clicked, this, &ShiftHandoverDialog::queryShifts);
    connect(print, &QPushButton::clicked, this, &ShiftHandoverDialog::printShifts);

    ui::storeGuard(this, [&] {
        m_figures = ComputeShift(mainStore(), session().operatorName);
        // kAllOperators heads the operator list so a query can cover every operator.
        m_operator->addItem(kAllOperators);
        m_operator->addItems(OperatorNames(mainStore()));
    });
    m_operator->setCurrentText(session().operatorName);
    // Connected only after the list is filled and the current operator selected, so neither
    // addItem nor setCurrentText fires a query; the constructor runs queryShifts once itself just
    // below.
    connect(m_operator, &QComboBox::currentTextChanged, this, &ShiftHandoverDialog::queryShifts);
    showFigures();
    queryShifts();
    m_keptBack->setFocus();
}

void ShiftHandoverDialog::showFigures() {
    const ShiftFigures& f = m_figures;
    // Writes the text into every label whose key starts with the caption, which reaches both the
    // per-tab entries and the bare-caption entry of that caption.
    auto set = [this](const QString& caption, const QString& text) {
        for (auto it = m_values.begin(); it != m_values.end(); ++it)
            if (it.key().startsWith(caption)) it.value()->setText(text);
    };
    // Period, operator and opening cash are written only for an open shift; otherwise the
    // placeholders from the constructor remain.
    if (f.open) {
        set(kPeriod, f.periodText(timestampText()));
        set(kOperator, f.operatorName);
        set(kOpening, f.openingCash.toString());
    }
    // Must keep the order of kRegister, since the loop pairs the two by index; rechargeCash comes
    // last to match 会员充值.
    const Money registerFigures[] = {f.due, f.zeroing, f.voucher, f.cash, f.card, f.cheque, f.storedValue,
                                     f.credit, f.free, f.takings, f.rechargeCash};
    for (int i = 0; i < kRegister.size(); ++i) set(kRegister[i], registerFigures[i].toString());
    set(kTurnover, f.takings.toString());
    set(kIncome, f.income.toString());
    set(kExpense, f.expense.toString());
    set(kTotal, f.handoverTotal().toString());
    // Handed-in starts at the full handover total, matching the kept-back box's initial 0.00.
    m_handedIn->setText(f.handoverTotal().toString());
}

void ShiftHandoverDialog::keptBackEdited() {
    // The shown handed-in amount is the handover total minus the kept amount; for example, a total
    // of 500.00 with 120.00 kept shows 380.00.
    const Money total = m_figures.handoverTotal();
    const Money kept = m_keptBack->money();
    if (KeptBackRefusal(kept, total).refused()) {
        // Everything stays in the drawer: nothing is handed in.
        const QSignalBlocker quiet(m_keptBack);
        m_keptBack->setText(total.toString());
        m_handedIn->setText(Money().toString());
        ui::info(this, QStringLiteral("预留金额不能大于交接总额！"));
        return;
    }
    m_handedIn->setText((total - kept).toString());
}

void ShiftHandoverDialog::handOver() {
    // The kept amount is read once after the confirmation, so HandOver and the saved setting get
    // the same value.
    if (!ui::ask(this, QStringLiteral("确定交班吗？"))) return;
    const Money kept = m_keptBack->money();
    bool carriedOn = false;   // no refusal, no store failure
    // carriedOn becomes true only when the lambda reaches its end. A refusal is shown and returns
    // early, and in either failing case the dialog stays open.
    ui::storeGuard(this, [&] {
        const Result<ShiftFigures> r = HandOver(mainStore(), session().operatorName, kept, &m_figures);
        if (r.refused()) {
            ui::info(this, r.message());
            return;
        }
        carriedOn = true;
    });
    if (!carriedOn) return;
    // The handover counts as done before the setting is written, so a failed write only warns; the
    // dialog still accepts.
    m_handedOver = true;
    // The next shift on this workstation starts with the cash kept.
    if (!WriteSetting(QStringLiteral("curr"), QStringLiteral("cr"), kept.toString()))
        ui::warning(this, QStringLiteral("预留金额未能写入配置文件，下次登录时请重新设定初始金额。"));
    accept();
}

void ShiftHandoverDialog::queryShifts() {
    // The date filter applies only while 交班日期 is checked; unchecked, nullopt goes to ShiftRows. If
    // the store call does not complete, the list is emptied rather than left showing older rows.
    if (!ui::storeGuard(this, [&] {
        m_shifts->setRows(ShiftRows(mainStore(), m_operator->currentText(),
                                    m_useDate->isChecked() ? std::optional<QDate>(m_date->date()) : std::nullopt));
    }).done()) {
        m_shifts->setRows({});
    }
}

void ShiftHandoverDialog::printShifts() {
    // Emptiness is judged by the second cell of the first row.
    if (m_shifts->cells()->cell(0, 1).isEmpty()) {
        ui::info(this, QStringLiteral("数据为空打印失败！"));
        return;
    }
    GridReport r{.title = QStringLiteral("操作员交班信息"), .subtitle = QStringLiteral("操作员：") + m_operator->currentText()};
    takeViewRows(r, *m_shifts);
    PrintGridReport(this, r);
}

// Returns true only when handOver reached accept(); cancelling or closing the dialog returns
// false.
bool shiftHandoverScreen(QWidget* parent) {
    ShiftHandoverDialog d(parent);
    d.exec();
    return d.handedOver();
}

} // namespace kw
