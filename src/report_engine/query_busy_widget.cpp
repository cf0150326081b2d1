/*
 * Shows a label, a busy bar and 取消 for one BackgroundQuery. The widget starts hidden. When the
 * query starts, a 200 ms single-shot timer is armed, and the widget appears only if the query is
 * still running when the timer fires. When the query ends, the timer stops and the widget hides.
 * 取消 calls the query's cancel directly.
 */
#include "report_engine/query_busy_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "report_engine/background_query.h"

namespace kw {

QueryBusyWidget::QueryBusyWidget(BackgroundQuery* query, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("queryBusy"));
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 0);   // no measure: a running bar
    bar->setTextVisible(false);
    bar->setMaximumWidth(160);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancelQuery"));
    // Keeps Enter in the surrounding window from pressing 取消 and cancelling the query.
    cancel->setAutoDefault(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("正在查询…"), this));
    layout->addWidget(bar);
    layout->addWidget(cancel);
    setVisible(false);
    // A query of a few milliseconds does not flash the bar.
    auto* delay = new QTimer(this);
    delay->setSingleShot(true);
    delay->setInterval(200);
    connect(delay, &QTimer::timeout, this, [this, query] { setVisible(query->running()); });
    connect(query, &BackgroundQuery::runningChanged, this, [this, delay](bool running) {
        if (running) delay->start();
        else {
            delay->stop();
            setVisible(false);
        }
    });
    connect(cancel, &QPushButton::clicked, query, &BackgroundQuery::cancel);
}

} // namespace kw
