#include "reports/statistics_chart_widget.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QPainter>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <vector>

#include "reports/statistics_chart.h"

namespace kw {

namespace {

QString bucketName(ChartBucket b) {
    switch (b) {
    case ChartBucket::Day: return QStringLiteral("按日");
    case ChartBucket::Week: return QStringLiteral("按周");
    case ChartBucket::Month: return QStringLiteral("按月");
    }
    return {};
}

QChart* baseChart(const QString& title) {
    auto* c = new QChart;
    c->setTitle(title);
    QFont f = c->titleFont();
    f.setBold(true);
    c->setTitleFont(f);
    c->setAnimationOptions(QChart::NoAnimation);
    c->setMargins(QMargins(2, 2, 2, 2));
    c->legend()->setAlignment(Qt::AlignRight);
    return c;
}

void smaller(QAbstractAxis* axis, double points) {
    QFont f = axis->labelsFont();
    f.setPointSizeF(points);
    axis->setLabelsFont(f);
}

QValueAxis* amountAxis(double max) {
    auto* a = new QValueAxis;
    a->setRange(0, max > 0 ? max * 1.08 : 1);
    a->setLabelFormat(QStringLiteral("%.0f"));
    a->applyNiceNumbers();
    a->setTitleText(QStringLiteral("金额(元)"));
    return a;
}

QChart* makeTakings(const TakingsChart& t) {
    QChart* c = baseChart(QStringLiteral("应收金额%1，分结账方式　合计：%2").arg(bucketName(t.bucket), t.total.toString()));
    auto* series = new QStackedBarSeries;
    std::vector<double> stacked(size_t(t.starts.size()), 0.0);
    for (int k = 0; k < t.kinds.size(); ++k) {
        // Display only: the figures themselves are exact sums.
        auto* set = new QBarSet(t.kinds[k] + QStringLiteral(" ") + t.kindTotals[k].toString());
        for (int b = 0; b < t.starts.size(); ++b) {
            const double v = t.amounts[k][b].toDouble();
            *set << v;
            stacked[size_t(b)] += v;
        }
        series->append(set);
    }
    // A few buckets would each fill a wide band: their bars stay as narrow as a week's.
    series->setBarWidth(t.starts.size() < 6 ? 0.13 * double(t.starts.size()) + 0.05 : 0.8);
    c->addSeries(series);
    auto* axis = new QBarCategoryAxis;
    // Many buckets: upright labels, as short as a day's (a longer upright label is cut to "…").
    const bool upright = t.starts.size() > 12;
    for (const QDate& d : t.starts)
        axis->append(upright && t.bucket == ChartBucket::Month ? d.toString(QStringLiteral("yy-MM")) : bucketLabel(t.bucket, d));
    if (upright) axis->setLabelsAngle(-90);
    // A label is cut to "…" when its line is higher than its bucket is wide: a small face
    // keeps three years of months legible.
    if (t.starts.size() > 24) smaller(axis, 7);
    c->addAxis(axis, Qt::AlignBottom);
    series->attachAxis(axis);
    QValueAxis* amounts = amountAxis(stacked.empty() ? 0 : *std::max_element(stacked.begin(), stacked.end()));
    c->addAxis(amounts, Qt::AlignLeft);
    series->attachAxis(amounts);
    return c;
}

QChart* makeTop(const QList<SalesSummaryRow>& top) {
    QChart* c = baseChart(QStringLiteral("销售金额前十名商品"));
    auto* series = new QHorizontalBarSeries;
    auto* set = new QBarSet(QStringLiteral("合计金额"));
    auto* axis = new QBarCategoryAxis;
    double max = 0;
    // The largest at the top: a horizontal series draws its first category at the bottom.
    for (auto it = top.crbegin(); it != top.crend(); ++it) {
        *set << it->amount.toDouble();
        max = std::max(max, it->amount.toDouble());
        axis->append(it->name.isEmpty() ? it->product : it->name);
    }
    set->setLabelColor(Qt::black);
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPrecision(15);   // whole amounts, never "2.39e+07"
    series->setBarWidth(0.7);
    c->addSeries(series);
    // Ten names must fit the panel's height (a name higher than its bar's band is cut to "…").
    smaller(axis, 7.5);
    c->addAxis(axis, Qt::AlignLeft);
    series->attachAxis(axis);
    QValueAxis* amounts = amountAxis(max * 1.1);
    c->addAxis(amounts, Qt::AlignBottom);
    series->attachAxis(amounts);
    c->legend()->setVisible(false);
    return c;
}

} // namespace

ChartPanel::ChartPanel(QWidget* parent) : QWidget(parent) {
    m_view = new QChartView(this);
    m_view->setObjectName(QStringLiteral("chart"));
    m_view->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    clear();
}

QString ChartPanel::title() const { return m_view->chart()->title(); }

QStringList ChartPanel::barSetNames() const {
    QStringList out;
    for (QAbstractSeries* s : m_view->chart()->series())
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(s))
            for (QBarSet* set : bars->barSets()) out << set->label();
    return out;
}

QStringList ChartPanel::categories() const {
    for (QAbstractAxis* a : m_view->chart()->axes())
        if (auto* c = qobject_cast<QBarCategoryAxis*>(a)) return c->categories();
    return {};
}

void ChartPanel::display(std::function<QChart*()> make) {
    m_make = std::move(make);
    QChart* old = m_view->chart();
    m_view->setChart(m_make ? m_make() : baseChart(QString()));
    delete old;   // the view hands its chart back to the caller
}

void ChartPanel::showTakings(const TakingsChart& chart) {
    if (chart.isEmpty()) return clear();
    display([chart] { return makeTakings(chart); });
}

void ChartPanel::showTopProducts(const QList<SalesSummaryRow>& top) {
    if (top.isEmpty()) return clear();
    display([top] { return makeTop(top); });
}

void ChartPanel::clear() { display({}); }

QByteArray ChartPanel::printImage() const {
    if (!m_make) return {};
    const QSize size(1500, 860);
    QGraphicsScene scene;
    QChart* c = m_make();   // owned by the scene
    scene.addItem(c);
    // Larger texts than on screen: the page shrinks the image to about 120 dots an inch.
    auto grow = [](QFont f) { f.setPointSizeF(f.pointSizeF() * 1.4); return f; };
    c->setTitleFont(grow(c->titleFont()));
    c->legend()->setFont(grow(c->legend()->font()));
    for (QAbstractAxis* a : c->axes()) {
        a->setLabelsFont(grow(a->labelsFont()));   // the image is wider, so its buckets too
        a->setTitleFont(grow(a->titleFont()));
    }
    for (QAbstractSeries* s : c->series())
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(s))
            for (QBarSet* set : bars->barSets()) set->setLabelFont(grow(set->labelFont()));
    c->setGeometry(QRectF(QPointF(0, 0), size));
    scene.setSceneRect(QRectF(QPointF(0, 0), size));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        scene.render(&p);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace kw
