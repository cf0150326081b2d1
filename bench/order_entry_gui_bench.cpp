// One confirmed item in the real order entry screen on a big store (the demo restaurant with
// 100,000 products and 20,000 members, FillBigCatalog), offscreen at its 1240×700: 确定 of the
// quantity panel (checks, line and stock in the store, the line added to the grid, the totals,
// the moved stock read back) and the repaint it causes, until the window is painted again.
// Target: ≤ 10 ms median with the paint. Beside it the same confirmation without the screen.
// PostgreSQL runs when KW_BENCH_PG names a server.
#include <benchmark/benchmark.h>
#include "bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QStyleFactory>
#include <QTreeWidget>
#include <map>
#include <memory>

#include "data/database.h"
#include "data/settings.h"
#include "data/stores.h"
#include "data/table_lock.h"
#include "demo/demo_data.h"
#include "service/order_entry_dialog.h"
#include "service/product_list_model.h"
#include "service/product_list_view.h"
#include "ui/numeric_edit.h"

namespace {

void seed(kw::Database& db) {
    kw::DemoScale scale;
    scale.openBills = 20;
    scale.linesPerBill = 8;
    kw::FillDemoRestaurant(db, scale);
    kw::FillBigCatalog(db, 100000, 20000);
    // Enough of every drink that no item asks "库存不足" (a question box would stop the run).
    db.exec(QStringLiteral("UPDATE kcbxx SET 库存数量 = 1000000"));
}

// The engine's stores made current, as the screens find them after login.
bool useStores(benchmark::State& state) {
    kw::Stores* s = kwbench::seededStores(state, QStringLiteral("kw_bench_order_screen"), seed, kwbench::Settle::ServerStatistics);
    if (!s) return false;
    kw::setCurrentStores(*s);
    kw::SessionState& session = kw::session();
    session.operatorName = QStringLiteral("admin");
    session.warehouseName = QStringLiteral("总仓库");
    session.kitchenPrinter.enabled = QStringLiteral("F");
    session.kitchenPrinter.printOnExit = QStringLiteral("0");
    return true;
}

// The screen on a table of its own, showing the stocked drinks.
struct Screen {
    std::unique_ptr<kw::OrderEntryDialog> dialog;
    explicit Screen(const QString& table) {
        auto lease = kw::TableLease::acquire(kw::mainStore(), kw::lockStore(), {table});
        dialog = std::make_unique<kw::OrderEntryDialog>(table, QStringLiteral("小王"), lease.refused() ? nullptr : *lease);
        dialog->show();
        QTreeWidgetItem* drinks = dialog->categoryTree()->findItems(QStringLiteral("酒水"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
        if (drinks) emit dialog->categoryTree()->itemClicked(drinks, 0);
        QApplication::processEvents();
    }
    ~Screen() { dialog->finishButton()->click(); }
};

void BM_ConfirmItemOnScreen(benchmark::State& state) {
    if (!useStores(state)) return;
    const kw::RowSet open = kw::mainStore().query(QStringLiteral("SELECT 餐台编号 FROM ctb WHERE 餐台状态 = '占用' ORDER BY ID"));
    Screen screen(open.first().text(QStringLiteral("餐台编号")));
    kw::OrderEntryDialog& d = *screen.dialog;
    std::vector<double> us;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.productList()->selectRow(i++ % 10);
        d.chooseProduct();
        QApplication::processEvents();   // the panel shown and painted
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        d.confirmItem();
        QApplication::processEvents();   // what the item changed, painted
        us.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    kwbench::percentiles(state, us);
    state.counters["lines"] = double(d.entry().added().size());
}

void engines(benchmark::internal::Benchmark* b) { b->ArgName("pg")->Arg(0)->Arg(1); }

} // namespace

BENCHMARK(BM_ConfirmItemOnScreen)->Apply(engines)->Iterations(300)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's own look: its style, font and style sheet.
    Q_INIT_RESOURCE(kw);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    QFile qss(QStringLiteral(":/kw/style.qss"));
    if (qss.open(QIODevice::ReadOnly)) app.setStyleSheet(QString::fromUtf8(qss.readAll()));
    kwbench::benchHome();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kw::setCurrentStores({});
    kwbench::closeSeededStores();
    return 0;
}
