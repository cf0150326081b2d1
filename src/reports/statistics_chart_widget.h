#pragma once
// The chart panels of the report screens (Qt Charts): 营业统计's takings per day, week or month
// stacked by payment kind, 商品销售查询's ten best selling products. Each also draws itself as an
// image for the printed report's chart page.
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QChart;
class QChartView;

namespace kw {
struct TakingsChart;
struct SalesSummaryRow;

class ChartPanel : public QWidget {
    Q_OBJECT
public:
    explicit ChartPanel(QWidget* parent = nullptr);
    void showTakings(const TakingsChart& chart);
    void showTopProducts(const QList<SalesSummaryRow>& top);
    void clear();
    // What is shown: the title, the bar sets' names (a payment kind and its total, or the
    // series) and the categories along the axis (days, weeks, months or products).
    QString title() const;
    QStringList barSetNames() const;
    QStringList categories() const;
    // The chart drawn anew at a size fit for a printed page, as PNG; empty when nothing is shown.
    QByteArray printImage() const;
private:
    void display(std::function<QChart*()> make);
    QChartView* m_view = nullptr;
    std::function<QChart*()> m_make;   // builds the chart shown, again for printing
};

} // namespace kw
