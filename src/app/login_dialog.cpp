/*
 * Builds and runs the login screen. The constructor lays out the widgets. openStores reads the
 * store location, opens the stores when needed, builds a LoginService over them and fills the
 * operator list. login checks the typed name and password with that service and branches on the
 * outcome; a success goes on to finishLogin, which records the login, may ask for opening cash and
 * start a shift, loads the session, emits loggedIn and hides the screen. The service refers to the
 * stores, so it is always dropped before they can be replaced.
 */
#include "app/login_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "app/initial_cash_dialog.h"
#include "app/login.h"
#include "data/app_info.h"
#include "data/settings.h"
#include "demo/demo_data.h"
#include "ui/message.h"

namespace kw {

static const QString kSystemTitle = QStringLiteral("系统提示");

// Keeps a hidden widget's space in the layout, so showing the busy note or the data-folder button
// neither resizes the fixed-size dialog nor shifts the rows around it.
static void keepSpaceWhenHidden(QWidget* w) {
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
}

LoginDialog::LoginDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("系统登录"));
    setObjectName(QStringLiteral("loginDialog"));

    auto* product = new QLabel(QString::fromUtf16(kAppName), this);
    product->setObjectName(QStringLiteral("productName"));
    product->setAlignment(Qt::AlignCenter);
    QFont big = product->font();
    big.setPointSize(22);
    big.setBold(true);
    product->setFont(big);

    auto* version = new QLabel(QStringLiteral("版本 ") + QString::fromLatin1(kAppVersion), this);
    version->setAlignment(Qt::AlignCenter);

    auto* note = new QLabel(QStringLiteral("初始用户名称 admin ，初始密码为空"), this);
    note->setObjectName(QStringLiteral("loginNote"));

    m_name = new QComboBox(this);
    m_name->setEditable(true);
    m_name->setInsertPolicy(QComboBox::NoInsert);
    // NoInsert stops typed names from joining the list, which openStores refills from the store's
    // operators.
    m_name->setEditText(QStringLiteral("admin"));
    m_name->setMinimumWidth(200);

    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("用户名称："), this), 0, 0);
    form->addWidget(m_name, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("用户密码："), this), 1, 0);
    form->addWidget(m_password, 1, 1);

    m_busy = new QLabel(QStringLiteral("正在登录，请稍候...."), this);
    m_busy->setObjectName(QStringLiteral("loginBusy"));
    m_busy->setAlignment(Qt::AlignCenter);
    keepSpaceWhenHidden(m_busy);
    m_busy->hide();

    m_login = new QPushButton(QStringLiteral("登录"), this);
    // Enter triggers 登录; the other buttons turn off auto-default so focusing them does not take
    // Enter away from it.
    m_login->setDefault(true);
    m_exit = new QPushButton(QStringLiteral("退出"), this);
    m_exit->setAutoDefault(false);
    m_dataDir = new QPushButton(QStringLiteral("数据目录…"), this);
    m_dataDir->setAutoDefault(false);
    m_dataDir->setToolTip(QStringLiteral("选择存放 kwcy.dat 的文件夹"));
    keepSpaceWhenHidden(m_dataDir);
    m_dataDir->hide();
    m_demo = new QPushButton(QStringLiteral("生成演示数据"), this);
    m_demo->setObjectName(QStringLiteral("demoButton"));
    m_demo->setAutoDefault(false);
    m_demo->setToolTip(QStringLiteral("在空数据库中生成一家演示餐厅，用于熟悉本系统"));
    m_demo->hide();

    m_demoNote = new QLabel(QStringLiteral("演示数据已生成。"), this);
    m_demoNote->setObjectName(QStringLiteral("demoNote"));
    m_demoNote->setAlignment(Qt::AlignCenter);
    m_demoNote->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_dataDir);
    buttons->addWidget(m_demo);
    buttons->addStretch();
    buttons->addWidget(m_login);
    buttons->addWidget(m_exit);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 20, 28, 16);
    layout->setSpacing(10);
    layout->addWidget(product);
    layout->addWidget(version);
    layout->addSpacing(8);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addWidget(m_busy);
    layout->addWidget(m_demoNote);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_login, &QPushButton::clicked, this, &LoginDialog::login);
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_dataDir, &QPushButton::clicked, this, &LoginDialog::chooseDataDir);
    connect(m_demo, &QPushButton::clicked, this, &LoginDialog::fillDemoData);

    m_password->setFocus();
    // The callback drops the service before clearing the stores it refers to; the destructor
    // removes it by m_release, so it cannot run once the dialog is gone.
    m_release = addConnectionRelease([this] {
        m_service.reset();
        m_stores = {};
    });
}

LoginDialog::~LoginDialog() { removeConnectionRelease(m_release); }

bool LoginDialog::load() {
    return openStores(false);
}

bool LoginDialog::openStores(bool reopen) {
    const StoreLocation location = ReadStoreLocation();
    session().dataDir = location.dataDir;
    // The service refers to the stores: drop it before they may be replaced.
    m_service.reset();
    m_demo->hide();
    m_demoNote->hide();
    QStringList names;
    bool emptyStore = false;
    try {
        // With reopen false, current stores opened elsewhere are reused and m_stores is left
        // untouched; reopen true, after a new data folder is chosen, always opens the location
        // again and makes it current.
        if (reopen || !hasCurrentStores()) {
            Stores opened = OpenStores(location);
            setCurrentStores(opened);
            m_stores = std::move(opened);
        }
        m_service = std::make_unique<LoginService>(mainStore(), lockStore());
        names = m_service->operatorNames();
        emptyStore = CanFillDemoRestaurant(mainStore());
    } catch (const DbError& e) {
        // After a failure the only ways on are choosing another data folder or leaving; login()
        // also returns early while m_service is null.
        m_service.reset();
        m_login->setEnabled(false);
        m_dataDir->show();
        ui::critical(this, e.message(), kSystemTitle);
        return false;
    }
    // clear() also wipes the edit text, so the typed name is saved and put back; a name missing
    // from the refilled list stays in the box.
    const QString typed = m_name->currentText();
    m_name->clear();
    m_name->addItems(names);
    m_name->setEditText(typed);
    m_login->setEnabled(true);
    m_dataDir->hide();
    m_demo->setVisible(emptyStore);
    return true;
}

void LoginDialog::fillDemoData() {
    if (!ui::ask(this, QStringLiteral("将在当前数据库中生成一家演示餐厅的数据（区域、餐台、菜品、员工、会员），是否继续？"),
                 kSystemTitle))
        return;
    // The error is only captured inside the try, so the wait cursor is restored on both paths
    // before any message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    try {
        FillDemoRestaurant(mainStore());
    } catch (const DbError& e) {
        failure = e.message();
    }
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        ui::critical(this, failure, kSystemTitle);
        return;
    }
    m_demo->hide();
    m_demoNote->show();
    m_password->setFocus();
}

void LoginDialog::chooseDataDir() {
    // Start from the nearest folder that exists: the configured one is often the missing one.
    QString start = session().dataDir;
    // Walks up one folder at a time, e.g. /a/b/c missing and /a/b missing, so it starts at /a; a
    // root is its own absolutePath, and the break ends the loop there.
    while (!start.isEmpty() && !QFileInfo(start).isDir()) {
        const QString parent = QFileInfo(start).absolutePath();
        if (parent == start) break;
        start = parent;
    }
    const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("选择存放 kwcy.dat 的数据目录"), start);
    if (dir.isEmpty()) return;
    // Both settings must be written before reopening, because openStores reads the location back
    // through ReadStoreLocation; if either write fails, the stores are not reopened.
    if (!WriteSetting(QStringLiteral("dt"), QStringLiteral("yxfs"), QStringLiteral("F")) ||
        !WriteSetting(QStringLiteral("dt"), QStringLiteral("Path"), QDir::toNativeSeparators(dir))) {
        ui::critical(this, QStringLiteral("无法写入配置文件 KW.ini！"), kSystemTitle);
        return;
    }
    openStores(true);
}

void LoginDialog::login() {
    if (!m_service) return;
    const QString name = m_name->currentText();
    LoginOutcome out;
    try {
        out = m_service->checkPassword(name, m_password->text());
    } catch (const DbError& e) {
        ui::critical(this, e.message(), kSystemTitle);
        return;
    }
    switch (out.kind) {
    case LoginOutcome::NoSuchOperator:
        return;
    case LoginOutcome::Disabled:
        ui::info(this, out.message, out.title);
        m_name->setFocus();
        return;
    case LoginOutcome::WrongPassword:
        ui::plain(this, out.message, out.title);
        m_password->clear();
        m_password->setFocus();
        return;
    // m_exiting is set before the signal, so a close that follows does not emit exitRequested a
    // second time through closeEvent.
    case LoginOutcome::TooManyWrong:
        ui::critical(this, out.message, out.title);
        m_exiting = true;
        emit exitRequested();
        return;
    case LoginOutcome::Ok:
        finishLogin(name);
        return;
    }
}

void LoginDialog::finishLogin(const QString& name) {
    setBusy(true);
    // Paints the busy note before the database work, without letting clicks reach the buttons
    // meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);   // let the busy note paint
    try {
        m_service->recordLogin(name);
        if (!m_service->hasOpenShift(name)) {
            InitialCashDialog cash(this);
            // Closes accepted only once [curr] cr is written; rejected when it could not be and
            // the operator gave up: no shift, back to the login screen.
            if (cash.exec() != QDialog::Accepted) {
                setBusy(false);
                m_password->setFocus();
                return;
            }
            m_service->startShift(name);
        }
        m_service->loadSession(name, session());
    } catch (const DbError& e) {
        setBusy(false);
        ui::critical(this, e.message(), kSystemTitle);
        return;
    }
    // The password is cleared, so it is not still there when showForLogin shows the screen again.
    setBusy(false);
    m_password->clear();
    emit loggedIn();
    hide();
}

void LoginDialog::showForLogin() {
    if (!m_service) openStores(false);   // let go of meanwhile (a restore that failed)
    setBusy(false);
    m_password->clear();
    show();
    raise();
    activateWindow();
    m_password->setFocus();
}

void LoginDialog::setBusy(bool busy) {
    m_busy->setVisible(busy);
    // 登录 comes back only while a service exists, so after a failed open setBusy(false) leaves it
    // disabled.
    m_login->setEnabled(!busy && m_service);
    m_exit->setEnabled(!busy);
}

void LoginDialog::closeEvent(QCloseEvent* e) {
    // Only an operator closing the visible screen ends the program; the hidden screen may
    // still receive a close while the program shuts down.
    if (isVisible() && !m_exiting) {
        m_exiting = true;
        emit exitRequested();
    }
    e->accept();
}

// QDialog maps Esc to reject(); this empty override swallows it.
void LoginDialog::reject() {
    // Esc does not close the login screen; 退出 and the window's close button do.
}

} // namespace kw
