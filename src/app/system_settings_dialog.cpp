/*
 * Builds the four-tab system settings window: checkout rules, the billing-mode list, the front and
 * kitchen receipt printer frames, and the data location choice. Each page fills its widgets once,
 * while the constructor builds it, from the main store, the session or KW.ini through the
 * system_settings functions. Each save button hands the current widget values back to one of those
 * functions and shows its refusal or a success message. Printer tests and the server connection
 * test do their slow work on a QThread or a PortWriter and report back through slots guarded by
 * QPointer, so the window may close meanwhile. The billing-mode form comes from outside through
 * setBillingModeForm and is null until that is called.
 */
#include "app/system_settings_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>
#include <memory>
#include "app/system_screens.h"
#include "app/system_settings.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/settings.h"
#include "data/stores.h"
#include "service/printer_port.h"
#include "service/receipt.h"
#include "service/receipt_printer.h"
#include "ui/grid.h"
#include "ui/message.h"
#include "ui/store_guard.h"
#include "ui/numeric_edit.h"
#include "ui/screen_fit.h"

namespace kw {

namespace {
const QString kErrorTitle = QStringLiteral("错误");
// Process-wide hook for the add/edit form; while it is null, addMode and editMode show a notice
// instead of opening anything.
BillingModeForm g_billingModeForm = nullptr;

// Line edit that accepts only up to maxDigits decimal digits: with 4 it takes "" through "9999".
// The validator is parented to the edit, so it is deleted with it.
QLineEdit* digitsEdit(int maxDigits, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(maxDigits)), e));
    return e;
}

// Ticking a box enables the widgets that belong to it.
void enableWith(QCheckBox* box, std::initializer_list<QWidget*> list) {
    // The widget list is copied into the lambda because the initializer_list's backing array ends
    // with this call, while the connection lives on.
    auto apply = [widgets = QList<QWidget*>(list)](bool on) { for (QWidget* w : widgets) w->setEnabled(on); };
    QObject::connect(box, &QCheckBox::toggled, box, apply);
    // Applied once now because toggled fires only on later changes, so a box that was already
    // checked before this call would otherwise leave its widgets in the wrong state.
    apply(box->isChecked());
}
} // namespace

// Replaces any earlier form; the next add or edit click uses the new one, even in a window that is
// already open.
void setBillingModeForm(BillingModeForm form) { g_billingModeForm = form; }

// Each page builder runs while its tab is added and assigns the member widget pointers that the
// slots use, so those members are set only once the constructor has finished.
SystemSettingsDialog::SystemSettingsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("系统设置"));
    setObjectName(QStringLiteral("systemSettingsDialog"));
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(basicPage(), QStringLiteral("基本设置"));
    m_tabs->addTab(billingPage(), QStringLiteral("计费设置"));
    m_tabs->addTab(printerPage(), QStringLiteral("打印设置"));
    m_tabs->addTab(locationPage(), QStringLiteral("修改数据库路径"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    resize(640, 500);
}

// ---- 基本设置 -------------------------------------------------------------------------------

QWidget* SystemSettingsDialog::basicPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("SOLUTION"));
    pointsBox = new QCheckBox(QStringLiteral("启用会员积分"), page);
    pointsAmount = digitsEdit(4, page);
    pointsAmount->setMaximumWidth(80);
    zeroingBox = new QCheckBox(QStringLiteral("启用结账抹零"), page);
    zeroingLimit = new ui::NumericEdit(ui::NumericEdit::Range::Amount, QStringLiteral("0"), page);
    zeroingLimit->setMaximumWidth(80);
    roundingBox = new QCheckBox(QStringLiteral("结账时实收金额精确到元"), page);
    truncateOption = new QRadioButton(QStringLiteral("方法1（取整）"), page);
    nearestOption = new QRadioButton(QStringLiteral("方法2：（四舍五入）"), page);
    trayBox = new QCheckBox(QStringLiteral("程序允许启用托盘"), page);
    voucherBox = new QCheckBox(QStringLiteral("结账时允许使用代金券"), page);
    auto* save = new QPushButton(QStringLiteral("保存"), page);

    BasicSettings s;
    // If the guarded load does not complete, s keeps its defaults (everything off, truncate
    // method, 0 yuan per point) and the page shows those.
    ui::storeGuard(this, [&] { s = LoadBasicSettings(mainStore()); });
    pointsBox->setChecked(s.pointsOn);
    pointsAmount->setText(QString::number(s.yuanPerPoint));
    zeroingBox->setChecked(s.zeroingOn);
    zeroingLimit->setText(s.zeroingLimit.toStringTrim());
    roundingBox->setChecked(s.roundingOn);
    (s.roundingTruncate ? truncateOption : nearestOption)->setChecked(true);
    trayBox->setChecked(s.tray);
    voucherBox->setChecked(s.vouchers);

    auto* points = new QHBoxLayout;
    points->addWidget(pointsBox);
    points->addSpacing(12);
    points->addWidget(new QLabel(QStringLiteral("消费"), page));
    points->addWidget(pointsAmount);
    points->addWidget(new QLabel(QStringLiteral("元积1分"), page));
    points->addStretch();
    auto* zeroing = new QHBoxLayout;
    zeroing->addWidget(zeroingBox);
    zeroing->addSpacing(12);
    zeroing->addWidget(new QLabel(QStringLiteral("允许不大于"), page));
    zeroing->addWidget(zeroingLimit);
    zeroing->addWidget(new QLabel(QStringLiteral("元的抹零(0为不抹零)"), page));
    zeroing->addStretch();
    auto* method = new QGroupBox(QStringLiteral("实收金额取值方法"), page);
    auto* methodLayout = new QHBoxLayout(method);
    methodLayout->addWidget(truncateOption);
    methodLayout->addWidget(nearestOption);
    methodLayout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);

    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(12);
    layout->addLayout(points);
    layout->addLayout(zeroing);
    layout->addWidget(roundingBox);
    layout->addWidget(method);
    layout->addWidget(trayBox);
    layout->addWidget(voucherBox);
    layout->addStretch();
    layout->addLayout(buttons);

    // Wired after the values above are set, so each dependent widget starts enabled or disabled to
    // match its box.
    enableWith(pointsBox, {pointsAmount});
    enableWith(zeroingBox, {zeroingLimit});
    enableWith(roundingBox, {truncateOption, nearestOption});
    // editingFinished fires on Enter and when focus leaves the field, so these checks run as the
    // user moves on, not only on save.
    connect(pointsAmount, &QLineEdit::editingFinished, this, &SystemSettingsDialog::leavePoints);
    connect(zeroingLimit, &QLineEdit::editingFinished, this, &SystemSettingsDialog::leaveZeroing);
    connect(save, &QPushButton::clicked, this, &SystemSettingsDialog::saveBasic);
    return page;
}

void SystemSettingsDialog::leavePoints() {
    // An empty field counts as zero because toInt gives 0. m_asking stops re-entry: the modal box
    // takes focus from the field, which can fire editingFinished again. The flag is shared with
    // leaveZeroing, so only one prompt shows at a time.
    if (m_asking || !pointsBox->isChecked() || pointsAmount->text().toInt() != 0) return;
    m_asking = true;
    ui::info(this, kPointsMinimumMessage);
    // Forces the smallest allowed value, 1 yuan per point, and returns focus so the user sees the
    // corrected value.
    pointsAmount->setText(QStringLiteral("1"));
    pointsAmount->setFocus();
    m_asking = false;
}

void SystemSettingsDialog::leaveZeroing() {
    if (m_asking || !zeroingBox->isChecked() || !zeroingLimit->money().isZero()) return;
    m_asking = true;
    // Yes unticks zeroing, which also disables the limit through enableWith. No keeps zeroing on
    // and sends focus back to the limit so the user can enter a non-zero amount.
    if (ui::ask(this, QStringLiteral("抹零金额设为0元时将自动取消抹零！"))) {
        zeroingBox->setChecked(false);
    } else {
        zeroingLimit->setFocus();
    }
    m_asking = false;
}

void SystemSettingsDialog::saveBasic() {
    BasicSettings s;
    s.pointsOn = pointsBox->isChecked();
    // An empty amount is saved as 0, which leaves the points rule to SaveBasicSettings.
    s.yuanPerPoint = pointsAmount->text().toInt();
    s.zeroingOn = zeroingBox->isChecked();
    bool ok = true;
    s.zeroingLimit = zeroingLimit->money(&ok);
    s.roundingOn = roundingBox->isChecked();
    s.roundingTruncate = truncateOption->isChecked();
    s.tray = trayBox->isChecked();
    s.vouchers = voucherBox->isChecked();
    Refusal r;
    // When the guarded save does not complete, the method returns at once and the widgets keep
    // what was typed.
    if (!ui::storeGuard(this, [&] { r = SaveBasicSettings(mainStore(), s); }).done()) return;
    if (r.refused()) {
        ui::info(this, r.message());
        // The refusal is routed by its text: the points minimum message focuses the amount, and
        // any other refusal is taken to concern the zeroing limit.
        if (r.message() == kPointsMinimumMessage) pointsAmount->setFocus();
        else zeroingLimit->setFocus();
        return;
    }
    // The saved rules take effect only after a restart, as the message says.
    ui::info(this, kRestartMessage);
}

// ---- 计费设置 -------------------------------------------------------------------------------

QWidget* SystemSettingsDialog::billingPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("CLASS"));
    // One name column and four segment columns. The shares add up to 100 (15 + 21 + 21 + 21 + 22).
    m_modes = new ui::Grid({QStringLiteral("计费方式"), QStringLiteral("A段"), QStringLiteral("B段"), QStringLiteral("C段"), QStringLiteral("D段")}, page);
    m_modes->setShares({{0, 15}, {1, 21}, {2, 21}, {3, 21}, {4, 22}});
    auto* add = new QPushButton(QStringLiteral("增加"), page);
    auto* edit = new QPushButton(QStringLiteral("修改"), page);
    auto* remove = new QPushButton(QStringLiteral("删除"), page);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_modes, 1);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &SystemSettingsDialog::addMode);
    connect(edit, &QPushButton::clicked, this, &SystemSettingsDialog::editMode);
    connect(remove, &QPushButton::clicked, this, &SystemSettingsDialog::deleteMode);
    fillModes();
    return page;
}

void SystemSettingsDialog::fillModes() {
    QList<QStringList> rows;
    // If the load does not complete, rows stays empty and the grid is cleared rather than left
    // with old rows.
    ui::storeGuard(this, [&] { rows = BillingModeRows(mainStore()); });
    m_modes->setRows(rows);
}

void SystemSettingsDialog::addMode() {
    if (!g_billingModeForm) {
        ui::info(this, QStringLiteral("计费方式窗口尚未提供。"));
        return;
    }
    // An empty name asks the form for a new mode. The list is reloaded only when the form returns
    // true.
    if (g_billingModeForm(this, QString())) fillModes();
}

void SystemSettingsDialog::editMode() {
    // A negative row means nothing is selected; the click is ignored without a message.
    const int row = m_modes->selectedRow();
    if (row < 0) return;
    const QString name = m_modes->cell(row, 0);
    // Checked before the form opens, by name alone, so a mode that may not be edited never reaches
    // the form.
    if (const Refusal r = BillingModeEditRefusal(name); r.refused()) {
        ui::info(this, r.message());
        return;
    }
    if (!g_billingModeForm) {
        ui::info(this, QStringLiteral("计费方式窗口尚未提供。"));
        return;
    }
    if (g_billingModeForm(this, name)) fillModes();
}

void SystemSettingsDialog::deleteMode() {
    const int row = m_modes->selectedRow();
    if (row < 0) return;
    const QString name = m_modes->cell(row, 0);
    Refusal r;
    // The first check runs before the confirmation, so the user is never asked about a mode that
    // cannot be deleted.
    if (!ui::storeGuard(this, [&] { r = BillingModeDeleteRefusal(mainStore(), name); }).done()) return;
    if (r.refused()) {
        ui::info(this, r.message());
        return;
    }
    if (!ui::ask(this, QStringLiteral("删除后无法恢复，确定删除此计费方式吗？"))) return;
    // DeleteBillingMode checks again at delete time, because a table may have been given the mode
    // while the question was open.
    if (!ui::storeGuard(this, [&] { r = DeleteBillingMode(mainStore(), name); }).done()) return;
    if (r.refused()) ui::info(this, r.message());
    // Reloaded even after a refusal, so the list shows the store as it is now.
    fillModes();
}

// ---- 打印设置 -------------------------------------------------------------------------------

SystemSettingsDialog::PrinterFrame SystemSettingsDialog::printerFrame(bool isKitchen, QWidget* parent) {
    // Called twice, once for the front printer and once for the kitchen printer. The kitchen combo
    // lists fixed LPT ports and the front combo lists installed printers. Both are editable, so a
    // saved name that is not listed still shows.
    PrinterFrame f;
    f.frame = new QGroupBox(parent);
    f.box = new QCheckBox(isKitchen ? QStringLiteral("下单小票打印机设置") : QStringLiteral("前台小票打印机设置"), f.frame);
    f.port = new QComboBox(f.frame);
    f.port->setEditable(true);
    if (isKitchen) f.port->addItems({QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"), QStringLiteral("LPT4")});
    else f.port->addItems(QPrinterInfo::availablePrinterNames());
    f.width = new QComboBox(f.frame);
    f.width->addItems({QStringLiteral("58"), QStringLiteral("76")});
    f.title = new QLineEdit(f.frame);
    f.footer1 = new QLineEdit(f.frame);
    f.footer2 = new QLineEdit(f.frame);
    f.feed = digitsEdit(2, f.frame);
    f.feed->setMaximumWidth(50);

    // The frame starts from the session copy, which SavePrinter keeps current.
    const PrinterSettings& p = isKitchen ? session().kitchenPrinter : session().frontPrinter;
    f.box->setChecked(p.isEnabled());
    f.port->setCurrentText(p.port);
    // Any stored width other than "76", including an empty one, shows as 58.
    f.width->setCurrentText(p.width == u"76" ? QStringLiteral("76") : QStringLiteral("58"));
    f.title->setText(p.title);
    f.footer1->setText(p.footer1);
    f.footer2->setText(p.footer2);
    f.feed->setText(p.feedLines);

    auto* size = new QHBoxLayout;
    size->addWidget(f.width);
    size->addWidget(new QLabel(QStringLiteral("mm"), f.frame));
    size->addStretch();
    auto* feed = new QHBoxLayout;
    feed->addWidget(new QLabel(QStringLiteral("打印结束时空"), f.frame));
    feed->addWidget(f.feed);
    feed->addWidget(new QLabel(QStringLiteral("行"), f.frame));
    feed->addStretch();
    auto* save = new QPushButton(QStringLiteral("保存"), f.frame);
    auto* test = new QPushButton(QStringLiteral("测试"), f.frame);
    feed->addWidget(save);
    feed->addWidget(test);
    auto* form = new QFormLayout;
    form->addRow(isKitchen ? QStringLiteral("小票机端口：") : QStringLiteral("打印机名称："), f.port);
    form->addRow(QStringLiteral("尺寸："), size);
    form->addRow(QStringLiteral("小票标题："), f.title);
    form->addRow(QStringLiteral("小票脚注1："), f.footer1);
    form->addRow(QStringLiteral("小票脚注2："), f.footer2);
    form->addRow(feed);
    auto* layout = new QVBoxLayout(f.frame);
    layout->addWidget(f.box);
    layout->addLayout(form);
    // The buttons stay usable while the box is unticked: a disabled printer is saved that
    // way, and the front test prints regardless.
    enableWith(f.box, {f.port, f.width, f.title, f.footer1, f.footer2, f.feed});
    // isKitchen is captured by value so each frame's buttons act on their own printer. The dialog
    // as context drops the connection when the dialog is destroyed.
    connect(save, &QPushButton::clicked, this, [this, isKitchen] { savePrinter(isKitchen); });
    connect(test, &QPushButton::clicked, this, [this, isKitchen] { testPrinter(isKitchen); });
    return f;
}

QWidget* SystemSettingsDialog::printerPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("CLASS1"));
    // front and kitchen are kept as members because frameValues tells the two apart by address.
    front = printerFrame(false, page);
    kitchen = printerFrame(true, page);
    auto* frames = new QHBoxLayout;
    frames->addWidget(front.frame);
    frames->addWidget(kitchen.frame);
    auto* note = new QLabel(QStringLiteral("注：当切纸位置不理想时，请调节结束空行数"), page);
    note->setProperty("role", "warn");
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(frames);
    layout->addWidget(note);
    layout->addStretch();
    return page;
}

PrinterSettings SystemSettingsDialog::frameValues(const PrinterFrame& f) const {
    // Starts from the session's stored settings so that fields the frame does not show are kept.
    // The kitchen frame is recognised by address, so a copy of it would read as the front printer.
    PrinterSettings p = &f == &kitchen ? session().kitchenPrinter : session().frontPrinter;
    p.enabled = f.box->isChecked() ? QStringLiteral("T") : QStringLiteral("F");
    p.port = f.port->currentText().trimmed();
    p.width = f.width->currentText();
    p.title = f.title->text();
    p.footer1 = f.footer1->text();
    p.footer2 = f.footer2->text();
    // An empty feed field is saved as "0" lines.
    p.feedLines = f.feed->text().isEmpty() ? QStringLiteral("0") : f.feed->text();
    return p;
}

void SystemSettingsDialog::savePrinter(bool isKitchen) {
    const PrinterFrame& f = isKitchen ? kitchen : front;
    if (const Refusal r = SavePrinter(isKitchen, frameValues(f), session()); r.refused()) {
        ui::info(this, r.message());
        // Every refusal moves focus to the port field, whatever its cause.
        f.port->setFocus();
        return;
    }
    ui::info(this, isKitchen ? QStringLiteral("下单小票打印机设置成功。") : QStringLiteral("前台小票打印机设置成功。"));
}

void SystemSettingsDialog::testPrinter(bool isKitchen) {
    if (isKitchen) {
        // Never saved reads "" and means off, as "F" does.
        if (!session().kitchenPrinter.isEnabled()) {
            ui::info(this, kKitchenDisabledMessage);
            return;
        }
        // Saved as enabled but now unticked in the frame: the click does nothing, silently.
        if (!kitchen.box->isChecked()) return;
        const PrinterSettings p = frameValues(kitchen);
        // The writer is a child of the dialog and deletes itself once it has reported. self lets
        // the slot skip the message if the dialog is already being torn down.
        auto* writer = new PortWriter(this);
        QPointer<SystemSettingsDialog> self(this);
        connect(writer, &PortWriter::finished, this, [self, writer](bool ok, const QString&) {
            writer->deleteLater();
            if (!self) return;
            if (ok) ui::info(self, QStringLiteral("测试小票已送到小票机。"));
            else ui::info(self, QStringLiteral("设置不成功！请检查端口是否正确。"));
        });
        writer->start(KitchenTestTicket(p), p.port);
        return;
    }
    const PrinterSettings p = frameValues(front);
    QPrinterInfo target;
    // The port field holds the printer name and must match an installed printer exactly; with
    // several matches the last one wins.
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        if (info.printerName() == p.port) target = info;
    if (target.isNull()) {
        ui::warning(this, QStringLiteral("输出到打印机错误！"), QStringLiteral("输出到打印机"));
        return;
    }
    const ReceiptDoc doc = FrontTestReceipt(p, session().operatorName, now());
    // Shared by the worker and the finished slot, so the string lives until both are done. An
    // empty string means paintReceipt succeeded.
    auto error = std::make_shared<QString>();
    // Spooling may stall on a busy print server: off the GUI thread, as receipts are.
    QThread* thread = QThread::create([target, doc, width = p.width, error] {
        QPrinter printer(target, QPrinter::HighResolution);
        printer.setDocName(QStringLiteral("打印机测试"));
        *error = paintReceipt(printer, doc, width);
    });
    QPointer<QWidget> owner(this);
    // qApp as context lets the slot run even after the dialog is gone; owner then makes it return
    // quietly. Queued, so the message boxes open on the GUI thread.
    connect(thread, &QThread::finished, qApp, [owner, error] {
        if (!owner) return;
        if (error->isEmpty()) ui::info(owner, QStringLiteral("测试小票已送到打印机。"));
        else ui::warning(owner, QStringLiteral("输出到打印机错误！"), QStringLiteral("输出到打印机"));
    }, Qt::QueuedConnection);
    // The thread object deletes itself once its work has finished.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // On quit the application waits for an unfinished print, so the QThread is not destroyed while
    // it runs. This connection ends when the thread object is deleted.
    connect(qApp, &QCoreApplication::aboutToQuit, thread, [thread] { thread->wait(); });
    thread->start();
}

// ---- 修改数据库路径 ----------------------------------------------------------------------------

QWidget* SystemSettingsDialog::locationPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("DATA"));
    localOption = new QRadioButton(QStringLiteral("默认路径"), page);
    folderOption = new QRadioButton(QStringLiteral("网络路径"), page);
    serverOption = new QRadioButton(QStringLiteral("数据库服务器"), page);
    folderPath = new QLineEdit(page);
    // Read-only: the path changes only through NetworkPathDialog, whose OK button first checks the
    // folder.
    folderPath->setReadOnly(true);
    auto* browse = ui::browseButton(page);
    host = new QLineEdit(page);
    port = digitsEdit(5, page);
    dbname = new QLineEdit(page);
    user = new QLineEdit(page);
    password = new QLineEdit(page);
    password->setEchoMode(QLineEdit::Password);
    testButton = new QPushButton(QStringLiteral("测试连接"), page);
    auto* save = new QPushButton(QStringLiteral("保存"), page);

    // LoadStoreChoice leaves the password empty, so the field starts blank and its placeholder
    // says to leave it blank when the password should not change.
    const StoreChoice c = LoadStoreChoice();
    (c.kind == StoreChoice::SharedFolder ? folderOption : c.kind == StoreChoice::Server ? serverOption : localOption)->setChecked(true);
    // For local and server choices the folder field shows the default data directory, and browsing
    // starts there.
    folderPath->setText(c.kind == StoreChoice::SharedFolder ? c.path : DefaultDataDir());
    host->setText(c.host);
    port->setText(c.port);
    dbname->setText(c.dbname);
    user->setText(c.user);
    password->setPlaceholderText(QStringLiteral("不修改时留空"));

    auto* local = new QHBoxLayout;
    local->addWidget(localOption);
    local->addWidget(new QLabel(DefaultDataDir(), page), 1);
    auto* folder = new QHBoxLayout;
    folder->addWidget(folderOption);
    folder->addWidget(folderPath, 1);
    folder->addWidget(browse);
    auto* server = new QGroupBox(page);
    auto* serverForm = new QFormLayout(server);
    serverForm->addRow(QStringLiteral("服务器："), host);
    serverForm->addRow(QStringLiteral("端口："), port);
    serverForm->addRow(QStringLiteral("数据库："), dbname);
    serverForm->addRow(QStringLiteral("用户名："), user);
    serverForm->addRow(QStringLiteral("口令："), password);
    serverForm->addRow(QString(), testButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(local);
    layout->addLayout(folder);
    layout->addWidget(serverOption);
    layout->addWidget(server);
    layout->addStretch();
    layout->addLayout(buttons);

    // Enables only the controls of the checked kind. It runs on every toggle, including the button
    // being unchecked, and once directly for the initial state.
    auto sync = [this, browse, server] {
        browse->setEnabled(folderOption->isChecked());
        folderPath->setEnabled(folderOption->isChecked());
        server->setEnabled(serverOption->isChecked());
    };
    for (QRadioButton* b : {localOption, folderOption, serverOption}) connect(b, &QRadioButton::toggled, this, sync);
    sync();
    connect(browse, &QPushButton::clicked, this, [this] {
        NetworkPathDialog d(folderPath->text(), this);
        // Only an accepted dialog, which has passed NetworkPathRefusal, replaces the path.
        if (d.exec() == QDialog::Accepted) folderPath->setText(d.path());
    });
    connect(testButton, &QPushButton::clicked, this, &SystemSettingsDialog::testConnection);
    connect(save, &QPushButton::clicked, this, &SystemSettingsDialog::saveLocation);
    return page;
}

// Reads every field whatever the kind, so values typed for another kind go along too. All text is
// trimmed except the password, which is kept exactly as typed.
static StoreChoice choiceOf(const SystemSettingsDialog& d) {
    StoreChoice c;
    c.kind = d.folderOption->isChecked() ? StoreChoice::SharedFolder
           : d.serverOption->isChecked() ? StoreChoice::Server : StoreChoice::Local;
    c.path = d.folderPath->text().trimmed();
    c.host = d.host->text().trimmed();
    c.port = d.port->text().trimmed();
    c.dbname = d.dbname->text().trimmed();
    c.user = d.user->text().trimmed();
    c.password = d.password->text();
    return c;
}

void SystemSettingsDialog::saveLocation() {
    if (const Refusal r = SaveStoreChoice(choiceOf(*this)); r.refused()) {
        // A bad network path is shown as a critical error with the error title; any other refusal
        // is shown as plain information.
        if (r.message() == kBadNetworkPathMessage) ui::critical(this, r.message(), kErrorTitle);
        else ui::info(this, r.message());
        return;
    }
    // Cleared after a successful save so the typed password does not stay in the window.
    password->clear();
    ui::info(this, kRestartMessage);
}

void SystemSettingsDialog::testConnection() {
    // The typed values are copied before the thread starts, so edits made while connecting do not
    // affect this test. The button stays disabled until the result arrives, which prevents a
    // second test meanwhile.
    const StoreChoice c = choiceOf(*this);
    testButton->setEnabled(false);
    testButton->setText(QStringLiteral("正在连接…"));
    // Starts out as a refusal; the worker overwrites it with the real result.
    auto result = std::make_shared<Result<QString>>(Refusal());
    // The connection may take its whole timeout: the window stays responsive meanwhile.
    QThread* thread = QThread::create([c, result] { *result = TestPgConnection(c); });
    QPointer<SystemSettingsDialog> self(this);
    // Same pattern as the front printer test: qApp as context plus a QPointer check, queued onto
    // the GUI thread. The button is restored before any message shows.
    connect(thread, &QThread::finished, qApp, [self, result] {
        if (!self) return;
        self->testButton->setEnabled(true);
        self->testButton->setText(QStringLiteral("测试连接"));
        if (result->refused()) ui::warning(self, result->message());
        else ui::info(self, **result);
    }, Qt::QueuedConnection);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(qApp, &QCoreApplication::aboutToQuit, thread, [thread] { thread->wait(); });
    thread->start();
}

// ---- 网络数据库路径 --------------------------------------------------------------------------

NetworkPathDialog::NetworkPathDialog(const QString& path, QWidget* parent) : QDialog(parent) {
    // The path field is read-only and filled only through the folder chooser. SetFixedSize keeps
    // the dialog at the size of its layout.
    setWindowTitle(QStringLiteral("网络数据库路径"));
    setObjectName(QStringLiteral("networkPathDialog"));
    m_path = new QLineEdit(path, this);
    m_path->setReadOnly(true);
    m_path->setMinimumWidth(320);
    auto* browse = ui::browseButton(this);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("网络数据库路径："), this));
    row->addWidget(m_path, 1);
    row->addWidget(browse);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("选择数据库路径 "), m_path->text());
        // A cancelled chooser returns an empty string, which keeps the previous path. Native
        // separators make the path display in the platform's own form.
        if (!dir.isEmpty()) m_path->setText(QDir::toNativeSeparators(dir));
    });
    connect(ok, &QPushButton::clicked, this, &NetworkPathDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString NetworkPathDialog::path() const { return m_path->text().trimmed(); }

void NetworkPathDialog::confirm() {
    // A folder without kwcy.dat is refused and the dialog stays open so another folder can be
    // chosen.
    if (const Refusal r = NetworkPathRefusal(path()); r.refused()) {
        ui::critical(this, r.message(), QStringLiteral("错误"));
        return;
    }
    accept();
}

void systemSettingsScreen(QWidget* parent) {
    // Modal: exec blocks until the window closes, and the dialog is destroyed on return. Any
    // pending test slot then finds its QPointer null and shows nothing.
    SystemSettingsDialog d(parent);
    d.exec();
}

} // namespace kw
