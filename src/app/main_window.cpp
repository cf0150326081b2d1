#include "app/main_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include "app/product.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/settings.h"
#include "data/stores.h"
#include "data/table_lock.h"
#include "ui/message.h"

namespace kw {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QString::fromUtf16(kProductName) + QLatin1Char(' ') + QString::fromLatin1(kVersion));
    resize(1024, 720);

    m_central = new QWidget(this);
    m_central->setObjectName(QStringLiteral("centralArea"));
    m_centralLayout = new QVBoxLayout(m_central);
    m_centralLayout->setContentsMargins(0, 0, 0, 0);
    auto* placeholder = new QLabel(QString::fromUtf16(kProductName), m_central);
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setObjectName(QStringLiteral("centralPlaceholder"));
    setCentralContent(placeholder);
    setCentralWidget(m_central);

    m_operator = new QLabel(this);
    m_warehouse = new QLabel(this);
    m_department = new QLabel(QStringLiteral("本机部门："), this);
    m_clock = new QLabel(this);
    m_clock->setObjectName(QStringLiteral("clockLabel"));
    statusBar()->addWidget(m_operator, 1);
    statusBar()->addWidget(m_warehouse, 1);
    statusBar()->addWidget(m_department, 1);
    statusBar()->addPermanentWidget(m_clock);

    refreshStatus();
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(300);
    connect(m_clockTimer, &QTimer::timeout, this, &MainWindow::updateClock);
    m_clockTimer->start();
    updateClock();
}

void MainWindow::setCentralContent(QWidget* content) {
    if (m_content) m_content->deleteLater();
    m_content = content;
    m_centralLayout->addWidget(content);
}

void MainWindow::refreshStatus() {
    const SessionState& s = session();
    m_operator->setText(QStringLiteral("当前操作员：") + s.operatorName);
    m_warehouse->setText(QStringLiteral("本机仓库：") + s.warehouseName);
    // The department is read at login but kept nowhere on screen: the label stays empty.
}

QString MainWindow::weekdayText(const QDate& date) {
    static const char16_t* const names[] = {u"星期一", u"星期二", u"星期三", u"星期四",
                                            u"星期五", u"星期六", u"星期日"};
    const int d = date.dayOfWeek();   // 1 = Monday … 7 = Sunday
    return d >= 1 && d <= 7 ? QString::fromUtf16(names[d - 1]) : QString();
}

QString MainWindow::dateText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy年MM月dd日")) + QLatin1Char(' ') + weekdayText(date);
}

void MainWindow::updateClock() {
    const QDateTime t = now();
    if (t.date() != m_shownDate) {
        m_shownDate = t.date();
        m_datePart = dateText(m_shownDate);
    }
    m_clock->setText(m_datePart + QLatin1Char(' ') + t.time().toString(QStringLiteral("HH:mm:ss")));
}

void MainWindow::closeEvent(QCloseEvent* e) {
    if (m_closing) { e->accept(); return; }
    if (!session().shiftHandedOver &&
        !ui::ask(this, QStringLiteral("确定退出本系统吗？"), ui::kInfoTitle, QMessageBox::Information)) {
        e->ignore();
        return;
    }
    m_closing = true;
    emit closing();
    try {
        if (hasCurrentStores()) CompactLockDatabase(lockStore());
    } catch (const DbError&) {
        // Compacting the lock store is housekeeping; the program ends regardless.
    }
    m_clockTimer->stop();
    e->accept();
    emit exitRequested();
}

} // namespace kw
