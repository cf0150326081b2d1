/*
 * Builds the reservation management screen, the add/edit form and the per-table reservation view,
 * plus the two entry points that run them. The management dialog keeps the fetched records in
 * m_rows beside the text model, so a selected view row maps straight back to its record; add, edit
 * and remove each run the form or a delete and then query again. Seating, in either list, only
 * stores an OpenBillContext and closes the dialog; the entry point opens the bill after the dialog
 * is gone. Database work inside a dialog goes through ui::storeGuard, while the entry points catch
 * a DbError raised while building or running a dialog.
 */
#include "service/reservations_dialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <tuple>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "service/command_outcome.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/settings.h"
#include "data/stores.h"
#include "data/limits.h"
#include "data/table_lock.h"
#include "data/tables.h"
#include "service/reservations.h"
#include "service/service_screens.h"
#include "service/service_queries.h"
#include "ui/button_row.h"
#include "ui/date_edit.h"
#include "ui/grid.h"
#include "ui/message.h"
#include "ui/store_guard.h"
#include "ui/numeric_edit.h"
#include "ui/text_table_model.h"

namespace kw {

namespace {

const QString kErrorTitle = QStringLiteral("错误");
const QString kSeatQuestion = QStringLiteral("  确定预订开台吗？");

// Hands the model back through the reference because callers need both: the view for selection and
// the model for fill().
QTableView* reservationList(ui::TextTableModel*& model, QWidget* parent) {
    model = new ui::TextTableModel(reservationHeaders(), parent);
    QTableView* v = ui::listView(model, parent);
    v->setObjectName(QStringLiteral("reservations"));
    ui::setColumnWidths(v, {80, 70, 90, 90, 70, 80, 110, 60, 140, 60});
    v->horizontalHeader()->setStretchLastSection(true);
    return v;
}

// Replaces every row at once; the rows must be the same list that selected() indexes, which is why
// callers pass m_rows.
void fill(ui::TextTableModel* model, const QList<rec::Reservation>& rows) {
    QList<QStringList> cells;
    for (const rec::Reservation& r : rows) cells << reservationCells(r);
    model->setRows(cells);
}

} // namespace

// ---- 预订登记 / 修改预订信息 --------------------------------------------------------------

ReservationFormDialog::ReservationFormDialog(const std::optional<rec::Reservation>& editing, QWidget* parent)
    : QDialog(parent), m_editing(editing) {
    setWindowTitle(editing ? QStringLiteral("修改预订信息") : QStringLiteral("预订登记"));
    setObjectName(QStringLiteral("reservationForm"));
    m_guest = new QLineEdit(this);
    m_guest->setObjectName(QStringLiteral("guestBox"));
    m_guest->setMaxLength(20);
    m_phone = new QLineEdit(this);
    m_phone->setMaxLength(30);
    m_deposit = new ui::NumericEdit(ui::NumericEdit::Range::Amount, QStringLiteral("0.00"), this);
    // The default time is the current hour on the hour, e.g. 14:37 gives 14:00, with today's date.
    const QDateTime t = now();
    m_date = new ui::DateEdit(t.date(), this);
    m_time = new QTimeEdit(QTime(t.time().hour(), 0), this);
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_area = new QComboBox(this);
    m_area->setObjectName(QStringLiteral("areaBox"));
    m_table = new QComboBox(this);
    m_table->setObjectName(QStringLiteral("tableBox"));
    m_remark = new QPlainTextEdit(this);
    m_remark->setTabChangesFocus(true);
    m_remark->setFixedHeight(70);
    // The areas are added before the area signal is connected, so filling the box loads no tables;
    // the index is then cleared so no area is preselected and the table box starts empty.
    ui::storeGuard(this, [&] { m_area->addItems(areaNames(mainStore())); });
    m_area->setCurrentIndex(-1);
    // Every area change rebuilds the table list from ReservableTables and clears the choice, so a
    // table from the previous area never stays selected.
    connect(m_area, &QComboBox::currentTextChanged, this, [this](const QString& area) {
        m_table->clear();
        ui::storeGuard(this, [&] { m_table->addItems(ReservableTables(mainStore(), area)); });
        m_table->setCurrentIndex(-1);
    });
    // Setting the area text fires the handler above and refills the tables, so it must come before
    // setting the table; a stored table missing from the refilled list leaves the table box blank.
    if (editing) {
        m_guest->setText(editing->customerName);
        m_phone->setText(editing->phone);
        m_deposit->setText(editing->deposit.toString());
        m_remark->setPlainText(editing->remark);
        // An unparsable stored date keeps today's date rather than clearing the box.
        const QDate d = QDate::fromString(editing->reserveDate, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid()) m_date->setDate(d);
        // left(5) keeps only hours and minutes, so a stored "18:30:00" still parses as 18:30; an
        // invalid time keeps the default hour.
        const QTime tm = QTime::fromString(editing->reserveTime.left(5), QStringLiteral("HH:mm"));
        if (tm.isValid()) m_time->setTime(tm);
        m_area->setCurrentText(editing->tableArea);
        m_table->setCurrentText(editing->reservedTable);
    }

    auto* form = new QGridLayout;
    int row = 0;
    // Each call puts a caption in column 0 and the widget in column 1 of the current row, then
    // moves to the next row.
    auto add = [&](const char* caption, QWidget* w) {
        form->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        form->addWidget(w, row++, 1);
    };
    add("客人姓名：", m_guest);
    add("联系电话：", m_phone);
    add("预订押金：", m_deposit);
    auto* when = new QHBoxLayout;
    when->addWidget(m_date);
    when->addWidget(m_time);
    form->addWidget(new QLabel(QStringLiteral("预订时间："), this), row, 0);
    form->addLayout(when, row++, 1);
    add("餐台区域：", m_area);
    add("预订餐台：", m_table);
    form->addWidget(new QLabel(QStringLiteral("备注："), this), row, 0, Qt::AlignTop);
    form->addWidget(m_remark, row++, 1);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("saveButton"));
    auto* cancel = new QPushButton(QStringLiteral("退出"), this);
    cancel->setObjectName(QStringLiteral("exitButton"));
    // Only the save button is auto-default, so Enter saves and never exits.
    ok->setAutoDefault(true);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &ReservationFormDialog::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void ReservationFormDialog::save() {
    // An empty deposit counts as 0; both Money::parse and amountTextRefusal must accept the text,
    // and when parsing fails without a refusal message a generic one is shown.
    const QString depositText = m_deposit->text().trimmed().isEmpty() ? QStringLiteral("0") : m_deposit->text();
    bool depositOk = false;
    const Money deposit = Money::parse(depositText, &depositOk);
    const QString depositRefusal = amountTextRefusal(depositText).message();
    if (!depositOk || !depositRefusal.isEmpty()) {
        ui::info(this, depositRefusal.isEmpty() ? QStringLiteral("预订押金不正确！") : depositRefusal);
        m_deposit->setFocus();
        return;
    }
    // Writes the amount back as Money formats it, so the box matches what is stored.
    m_deposit->setText(deposit.toString());
    // The braces follow ReservationInput's field order: area, table, guest, date, time, deposit,
    // phone, remark.
    ReservationInput in{m_area->currentText(), m_table->currentText(), m_guest->text(),
                        m_date->date().toString(QStringLiteral("yyyy-MM-dd")), m_time->time().toString(QStringLiteral("HH:mm")),
                        deposit, m_phone->text(), m_remark->toPlainText()};
    bool ok = false;
    ui::storeGuard(this, [&] {
        const Refusal r = m_editing ? UpdateReservation(mainStore(), m_editing->reservationId, in)
                                    : AddReservation(mainStore(), in).refusal();
        // After a refusal, focus goes to the first empty field of guest, area and table; other
        // refusals leave focus where it is.
        if (ui::refusalShown(this, r)) {
            if (in.guest.trimmed().isEmpty()) m_guest->setFocus();
            else if (in.area.isEmpty()) m_area->setFocus();
            else if (in.table.isEmpty()) m_table->setFocus();
            return;
        }
        ok = true;
    });
    // ok is set only at the end of the guarded block, so any refusal keeps the form open for
    // correction.
    if (!ok) return;
    m_saved = true;
    accept();
}

// ---- 预定管理 --------------------------------------------------------------------------

ReservationsDialog::ReservationsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("预定管理"));
    setObjectName(QStringLiteral("reservationsDialog"));
    m_state = new QComboBox(this);
    m_state->setObjectName(QStringLiteral("state"));
    // The states are added before the signals are connected, so the only initial query is the one
    // at the end of the constructor.
    m_state->addItems({kOpenReservation, kSeatedReservation});
    m_search = new QLineEdit(this);
    m_search->setMaxLength(30);
    m_search->setObjectName(QStringLiteral("search"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("count"));
    m_view = reservationList(m_model, this);
    connect(m_state, &QComboBox::currentTextChanged, this, &ReservationsDialog::query);
    connect(m_search, &QLineEdit::textChanged, this, &ReservationsDialog::query);
    connect(m_view, &QTableView::doubleClicked, this, &ReservationsDialog::edit);

    auto* buttons = new QHBoxLayout;
    // Each entry is caption, object name and slot, connected in the loop below so the four buttons
    // are built the same way.
    const std::tuple<const char*, const char*, void (ReservationsDialog::*)()> actions[] = {
        {"添加", "addButton", &ReservationsDialog::add}, {"编辑", "editButton", &ReservationsDialog::edit},
        {"删除", "deleteButton", &ReservationsDialog::remove}, {"预订入座", "seatButton", &ReservationsDialog::seat}};
    for (const auto& [caption, name, slot] : actions)
        connect(ui::addButton(buttons, QString::fromUtf8(caption), name, this), &QPushButton::clicked, this, slot);
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setObjectName(QStringLiteral("exitButton"));
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(exit);

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("状态："), this));
    filter->addWidget(m_state);
    filter->addSpacing(16);
    filter->addWidget(new QLabel(QStringLiteral("区域/餐台/姓名："), this));
    filter->addWidget(m_search, 1);
    auto* caption = new QHBoxLayout;
    caption->addWidget(new QLabel(QStringLiteral("预订信息"), this));
    caption->addStretch();
    caption->addWidget(new QLabel(QStringLiteral("预订个数："), this));
    caption->addWidget(m_count);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(filter);
    layout->addLayout(caption);
    layout->addWidget(m_view, 1);
    resize(960, 520);
    query();
}

// Refetches with the current state and search, refreshes the count and selects the first row, so
// edit, delete and seat work without a click.
void ReservationsDialog::query() {
    ui::storeGuard(this, [&] { m_rows = Reservations(mainStore(), m_state->currentText(), m_search->text()); });
    fill(m_model, m_rows);
    m_count->setText(QString::number(m_rows.size()));
    if (!m_rows.isEmpty()) m_view->selectRow(0);
}

// The pointer points into m_rows and is valid only until the next query() replaces the list;
// callers copy what they need before that.
const rec::Reservation* ReservationsDialog::selected() const {
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() && i.row() < m_rows.size() ? &m_rows.at(i.row()) : nullptr;
}

// The list is queried again even after a cancel; only an accepted form marks the board as changed.
void ReservationsDialog::add() {
    ReservationFormDialog form(std::nullopt, this);
    if (form.exec() == QDialog::Accepted) m_changed = true;
    query();
}

void ReservationsDialog::edit() {
    const rec::Reservation* r = selected();
    if (!r) {
        ui::info(this, QStringLiteral("请选定要修改的预订信息！"));
        return;
    }
    // The form takes its own copy of the record, so the query() below cannot leave it dangling.
    ReservationFormDialog form(*r, this);
    if (form.exec() == QDialog::Accepted) m_changed = true;
    query();
}

void ReservationsDialog::remove() {
    const rec::Reservation* r = selected();
    if (!r) {
        ui::info(this, QStringLiteral("没有预订信息！"));
        return;
    }
    if (!ui::ask(this, QStringLiteral("删除后无法恢复，确定删除此预订信息吗？"))) return;
    // The id is copied because m_rows may be replaced before the pointer is needed again.
    const qint64 id = r->reservationId;
    ui::storeGuard(this, [&] {
        if (!ui::refusalShown(this, DeleteReservation(mainStore(), id))) m_changed = true;
    });
    query();
}

void ReservationsDialog::seat() {
    // The open-bill right is checked before anything else, even before a row is selected.
    if (!session().hasRight(QStringLiteral("宾客开单"))) {
        ui::info(this, kNoRightMessage);
        return;
    }
    const rec::Reservation* r = selected();
    // Without a selection, seating silently does nothing.
    if (!r) return;
    ui::storeGuard(this, [&] {
        // The table's lease is not taken here; refusals from SeatingContext stop before the
        // confirmation question, and only a confirmed seating stores the context and closes.
        const Result<OpenBillContext> ctx = SeatingContext(mainStore(), *r);
        if (ui::refusalShown(this, ctx.refusal())) return;
        if (!ui::ask(this, r->reservedTable + kSeatQuestion)) return;
        m_seating = *ctx;
        accept();
    });
}

// ---- 预订情况 --------------------------------------------------------------------------

ReservationSituationDialog::ReservationSituationDialog(const CommandOutcome& o, QWidget* parent)
    : QDialog(parent), m_table(o.table), m_plain{o.table, o.billingMode, o.seats, o.areaMinimum, Money(), std::nullopt} {
    setWindowTitle(QStringLiteral("此餐台预订情况"));
    setObjectName(QStringLiteral("reservationSituation"));
    m_view = reservationList(m_model, this);
    // The reservations and the table's area are read in one guarded block; if the table is not
    // found in ctb, the area minimum from the command outcome stays.
    ui::storeGuard(this, [&] {
        m_rows = OpenReservationsOf(mainStore(), m_table);
        // The table's own area, whatever tab the board shows.
        const RowSet t = mainStore().query(QStringLiteral("SELECT 餐台区域 FROM ctb WHERE 餐台编号 = ?"), {m_table});
        if (!t.isEmpty()) m_plain.areaMinimum = areaMinimum(mainStore(), t.first().text(tbl::ctb::tableArea));
    });
    fill(m_model, m_rows);
    // Selecting the first row lets "预订入座" work without a click.
    if (!m_rows.isEmpty()) m_view->selectRow(0);

    auto* open = new QPushButton(QStringLiteral("宾客开单"), this);
    auto* seat = new QPushButton(QStringLiteral("预订入座"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消开单"), this);
    // None of the three buttons is auto-default, so Enter triggers none of them.
    for (QPushButton* b : {open, seat, cancel}) b->setAutoDefault(false);
    connect(open, &QPushButton::clicked, this, &ReservationSituationDialog::openWithout);
    connect(seat, &QPushButton::clicked, this, &ReservationSituationDialog::seatSelected);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(open);
    buttons->addWidget(seat);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("餐台 ") + m_table + QStringLiteral(" 的预订："), this));
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    resize(900, 360);
}

// Opens the bill with m_plain as built in the constructor: no deposit and no reservation id.
void ReservationSituationDialog::openWithout() {
    if (m_table.isEmpty()) {
        ui::info(this, QStringLiteral("请选择要开单的餐台。"));
        return;
    }
    m_seating = m_plain;
    accept();
}

void ReservationSituationDialog::seatSelected() {
    const QModelIndex i = m_view->currentIndex();
    // A missing table and a missing row selection get the same message.
    if (m_table.isEmpty() || !i.isValid() || i.row() >= m_rows.size()) {
        ui::info(this, QStringLiteral("请选择要开单的餐台。"));
        return;
    }
    if (!ui::ask(this, m_table + kSeatQuestion)) return;
    // Starts from the plain context and adds only the selected reservation's deposit and id,
    // keeping the table's area minimum.
    OpenBillContext ctx = m_plain;
    ctx.deposit = m_rows.at(i.row()).deposit;
    ctx.reservationId = m_rows.at(i.row()).reservationId;
    m_seating = ctx;
    accept();
}

// ---- entry points ------------------------------------------------------------------------

bool reservationsScreen(QWidget* parent) {
    std::optional<OpenBillContext> seating;
    bool changed = false;
    // Both constructing and running the dialog are inside the try, since the constructor already
    // queries the store.
    try {
        ReservationsDialog d(parent);
        d.exec();
        seating = d.seating();
        changed = d.changed();
    } catch (const DbError& e) {
        ui::critical(parent, e.message(), kErrorTitle);
        // After a database error the board is told to refresh, as table states may be uncertain.
        return true;
    }
    // The open-bill screen takes the table's lease; a table busy elsewhere is refused there.
    if (seating) return openBillScreen(parent, *seating) || changed;
    // Without a seating, only add, edit or delete changes mark the board for refresh.
    return changed;
}

bool reservationSituationScreen(QWidget* parent, const CommandOutcome& o) {
    std::optional<OpenBillContext> seating;
    try {
        ReservationSituationDialog d(o, parent);
        d.exec();
        seating = d.seating();
    } catch (const DbError& e) {
        ui::critical(parent, e.message(), kErrorTitle);
        return true;
    }
    // Leaving the per-table view without opening a bill reports no change; otherwise the open-bill
    // screen's result decides.
    return seating ? openBillScreen(parent, *seating) : false;
}

} // namespace kw
