// Several workstation processes serve random tables of one store at once; one of them is
// killed with SIGKILL in the middle of its work. Afterwards the store must hold together:
// nothing half-written by the kill, no line or return lost or doubled, the stock equal to
// what the lines moved, and no lock left once the killed station logs in again.
#include "support/store_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <memory>
#include <vector>
#include "demo/demo_data.h"
#include "data/database.h"
#include "data/money.h"
#include "data/table_lock.h"

using namespace kw;

namespace {

constexpr int kStations = 4;
constexpr int kVictim = 1;               // index of the station that is killed
constexpr int kSeconds = 10;             // each station's working time
constexpr double kTolerance = 1e-6;

QString simulatorPath() {
#ifdef KW_WORKSTATION_SIM
    if (QFileInfo::exists(QStringLiteral(KW_WORKSTATION_SIM))) return QStringLiteral(KW_WORKSTATION_SIM);
#endif
    return QCoreApplication::applicationDirPath() + QStringLiteral("/workstation_sim");
}

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The value of one key of the summary line ("… errors=0 …"), -1 when missing.
qint64 summaryValue(const QString& summary, const QString& key) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\b") + key + QStringLiteral("=(-?\\d+)")).match(summary);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

struct Line {
    QString holder;          // table (xfb) or bill number (zdxx)
    QString table, product, category, tracked, state, warehouse, orderId;
    double quantity = 0, returned = 0;
    Money amount;
};

} // namespace

class MultiProcess : public kwtest::StoreTest {
protected:
    QList<Line> linesOf(const char* table) {
        const bool bill = QByteArray(table) == "zdxx";
        QList<Line> out;
        const QString sql = QStringLiteral("SELECT %1 AS owner, 餐台编号, 商品编号, 商品类别, 是否计算, 商品状态, 仓库名称, 点菜ID, 消费数量, 退单数量, 消费金额 FROM %2")
                                .arg(bill ? QStringLiteral("结账单号") : QStringLiteral("餐台编号"), QString::fromUtf8(table));
        for (const Row r : db().query(sql))
            out << Line{r.text(u"owner"), r.text(u"餐台编号"), r.text(u"商品编号"), r.text(u"商品类别"), r.text(u"是否计算"),
                        r.text(u"商品状态"), r.text(u"仓库名称"), r.text(u"点菜ID"), r.number(u"消费数量"), r.number(u"退单数量"),
                        Money::fromDb(r.value(u"消费金额"))};
        return out;
    }
    QHash<QString, double> stockOf(const QString& sql) {
        QHash<QString, double> h;
        for (const Row r : db().query(sql)) h.insert(r.text(u"product"), r.number(u"qty"));
        return h;
    }
};
KW_BOTH_ENGINES(MultiProcess);

TEST_P(MultiProcess, StoreHoldsTogetherWhenAWorkstationIsKilled) {
    DemoScale scale;
    scale.tables = 12;   // few tables for many stations: they keep meeting at the same ones
    FillDemoRestaurant(db(), scale);
    const QString kcbSql = QStringLiteral("SELECT 商品编号 AS product, 库存数量 AS qty FROM kcb");
    const QString kcbxxSql = QStringLiteral("SELECT 商品编号 AS product, 库存数量 AS qty FROM kcbxx WHERE 仓库名称 = '总仓库'");
    const QHash<QString, double> initialKcb = stockOf(kcbSql), initialKcbxx = stockOf(kcbxxSql);
    ASSERT_FALSE(initialKcb.isEmpty());

    // The stations' output goes to the build tree, where a failure can be looked into.
    const bool pg = GetParam() == kwtest::EngineParam::PostgreSQL;
    const QString logDir = QCoreApplication::applicationDirPath() + QStringLiteral("/multiprocess/") + (pg ? QStringLiteral("pg") : QStringLiteral("sqlite"));
    QDir(logDir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(logDir));
    const QString sim = simulatorPath();
    ASSERT_TRUE(QFileInfo(sim).isExecutable()) << "workstation_sim not found at " << sim.toStdString();

    std::vector<std::unique_ptr<QProcess>> stations;
    QStringList owners;
    for (int i = 0; i < kStations; ++i) {
        const QString owner = QStringLiteral("ws%1").arg(i + 1);
        owners << owner;
        auto p = std::make_unique<QProcess>();
        p->setProgram(sim);
        p->setArguments({pg ? QStringLiteral("--pg") : QStringLiteral("--sqlite"), pg ? kwtest::pgConnection() : dataDir,
                         QStringLiteral("--owner"), owner, QStringLiteral("--seconds"), QString::number(kSeconds),
                         QStringLiteral("--seed"), QString::number(1000 + i), QStringLiteral("--log"), logDir + QLatin1Char('/') + owner + QStringLiteral(".log")});
        // Files, not pipes: nobody reads a pipe while this thread waits, and a full one would stall the station.
        p->setStandardOutputFile(logDir + QLatin1Char('/') + owner + QStringLiteral(".out"));
        p->setStandardErrorFile(logDir + QLatin1Char('/') + owner + QStringLiteral(".err"));
        p->start();
        ASSERT_TRUE(p->waitForStarted(10000)) << p->errorString().toStdString();
        stations.push_back(std::move(p));
    }

    // Once it is well into its work, the victim dies at whatever it is doing: between two
    // statements of a transaction, after taking a lock, before giving one back.
    const QString victimLog = logDir + QLatin1Char('/') + owners[kVictim] + QStringLiteral(".log");
    EXPECT_TRUE(QTest::qWaitFor([&] { return readText(victimLog).count(QLatin1Char('\n')) >= 20; }, kSeconds * 1000))
        << "the station to kill did not get going";
    QProcess& victim = *stations[kVictim];
    ASSERT_EQ(victim.state(), QProcess::Running) << "the station to kill had already ended";
    victim.kill();   // SIGKILL
    ASSERT_TRUE(victim.waitForFinished(10000));
    EXPECT_EQ(victim.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(readText(logDir + QLatin1Char('/') + owners[kVictim] + QStringLiteral(".log")).isEmpty()) << "the killed station did nothing";

    qint64 returns = 0, gifts = 0, settled = 0;
    for (int i = 0; i < kStations; ++i) {
        if (i == kVictim) continue;
        QProcess& p = *stations[i];
        ASSERT_TRUE(p.waitForFinished((kSeconds + 30) * 1000)) << owners[i].toStdString() << " did not end";
        const QString out = readText(logDir + QLatin1Char('/') + owners[i] + QStringLiteral(".out"));
        const QString err = readText(logDir + QLatin1Char('/') + owners[i] + QStringLiteral(".err"));
        const QString summary = out.trimmed().section(QLatin1Char('\n'), -1);
        SCOPED_TRACE(owners[i].toStdString() + ": " + summary.toStdString() + "\n" + err.left(4000).toStdString());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_TRUE(summary.startsWith(QStringLiteral("summary ")));
        EXPECT_EQ(summaryValue(summary, QStringLiteral("errors")), 0);
        EXPECT_EQ(summaryValue(summary, QStringLiteral("held")), 0);
        EXPECT_GT(summaryValue(summary, QStringLiteral("operations")), 0);
        returns += summaryValue(summary, QStringLiteral("returns"));
        gifts += summaryValue(summary, QStringLiteral("gifts"));
        settled += summaryValue(summary, QStringLiteral("settled"));
    }
    // The checks below mean something only when the stations did the work they check.
    EXPECT_GT(returns, 0);
    EXPECT_GT(gifts, 0);
    EXPECT_GT(settled, 0);

    // The locks the kill left (none when it struck between two commands), for the XML output.
    RecordProperty("stale_locks", lockDb().scalar(QStringLiteral("SELECT COUNT(*) FROM czs WHERE 工作站 = ?"), {owners[kVictim]}).toInt());
    // The killed station's next login clears what it left behind, and nothing of the others.
    {
        Stores again = openAgain();
        again.main->setLockOwner(owners[kVictim]);
        again.lock->setLockOwner(owners[kVictim]);
        ClearStaleLocks(*again.main, *again.lock);
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ctb WHERE 操作锁定 = ?"), {true}).toInt(), 0);
    EXPECT_EQ(lockDb().scalar(QStringLiteral("SELECT COUNT(*) FROM czs")).toInt(), 0);

    // Bills: unique numbers, and each bill's amount is the sum of its lines (walk-in guests,
    // so no line was re-priced for a member).
    EXPECT_TRUE(db().query(QStringLiteral("SELECT 结账单号 FROM zdb GROUP BY 结账单号 HAVING COUNT(*) > 1")).isEmpty());
    const QList<Line> open = linesOf("xfb"), billed = linesOf("zdxx");
    QHash<QString, Money> billSums;
    for (const Line& l : billed) billSums[l.holder] += l.amount;
    const RowSet bills = db().query(QStringLiteral("SELECT 结账单号, 消费金额 FROM zdb"));
    EXPECT_GE(bills.size(), settled);   // the killed station settled some too
    for (const Row b : bills)
        EXPECT_EQ(Money::fromDb(b.value(u"消费金额")), billSums.value(b.text(u"结账单号"))) << "bill " << b.text(u"结账单号").toStdString();
    for (const QString& number : billSums.keys())
        EXPECT_FALSE(db().query(QStringLiteral("SELECT 1 FROM zdb WHERE 结账单号 = ?"), {number}).isEmpty())
            << "lines of a bill that does not exist: " << number.toStdString();

    // Open lines: only on occupied tables, one line per (table, line number).
    const RowSet stray = db().query(QStringLiteral("SELECT x.餐台编号, c.餐台状态 FROM xfb x LEFT JOIN ctb c ON c.餐台编号 = x.餐台编号 "
                                                   "WHERE c.餐台状态 IS NULL OR c.餐台状态 <> '占用'"));
    for (const Row r : stray)
        ADD_FAILURE() << "line on table " << r.text(u"餐台编号").toStdString() << " in state '" << r.text(u"餐台状态").toStdString() << "'";
    for (const Row r : db().query(QStringLiteral("SELECT 餐台编号, 点菜ID FROM xfb GROUP BY 餐台编号, 点菜ID HAVING COUNT(*) > 1")))
        ADD_FAILURE() << "two lines " << r.text(u"点菜ID").toStdString() << " on table " << r.text(u"餐台编号").toStdString();

    // Returns: per table and per bill and product, what the lines say was returned is what the
    // return lines took back; no line returned beyond its quantity; no gift has an amount.
    for (const QList<Line>* lines : {&open, &billed}) {
        const char* where = lines == &open ? "table " : "bill ";
        QHash<QString, double> returnedOnLines, returnLines;
        for (const Line& l : *lines) {
            const QString key = l.holder + QLatin1Char('/') + l.product;
            if (l.state == u"退单") {
                returnLines[key] += -l.quantity;
                EXPECT_LT(l.quantity, 0) << where << key.toStdString();
            } else {
                returnedOnLines[key] += l.returned;
                EXPECT_LE(l.returned, l.quantity + kTolerance) << where << key.toStdString() << " line " << l.orderId.toStdString();
            }
            if (l.state == u"赠单") {
                EXPECT_EQ(l.amount, Money()) << "gift with an amount: " << where << key.toStdString();
            }
        }
        QStringList keys = returnedOnLines.keys() + returnLines.keys();
        keys.removeDuplicates();
        for (const QString& key : keys)
            EXPECT_NEAR(returnedOnLines.value(key), returnLines.value(key), kTolerance) << "returns of " << where << key.toStdString();
    }

    // Stock: the opening stock less what every line moved; a set meal moves its tracked
    // components, a return line (negative) brings them back.
    QHash<QString, QList<QPair<QString, double>>> components;
    for (const Row r : db().query(QStringLiteral("SELECT 套餐编号, 商品编号, 数量 FROM tccf WHERE 是否计算 = '是'")))
        components[r.text(u"套餐编号")] << qMakePair(r.text(u"商品编号"), r.number(u"数量"));
    QHash<QString, double> sold, soldHere;
    for (const QList<Line>* lines : {&open, &billed})
        for (const Line& l : *lines) {
            QList<QPair<QString, double>> moved;
            if (l.tracked == u"是") moved << qMakePair(l.product, 1.0);
            else if (l.category == u"套餐") moved = components.value(l.product);
            for (const auto& [product, per] : moved) {
                sold[product] += l.quantity * per;
                if (l.warehouse == u"总仓库") soldHere[product] += l.quantity * per;
            }
        }
    int moved = 0;
    const QHash<QString, double> kcb = stockOf(kcbSql), kcbxx = stockOf(kcbxxSql);
    for (auto it = initialKcb.begin(); it != initialKcb.end(); ++it) {
        EXPECT_NEAR(kcb.value(it.key()), it.value() - sold.value(it.key()), kTolerance) << "kcb of product " << it.key().toStdString();
        if (sold.value(it.key()) != 0) ++moved;
    }
    for (auto it = initialKcbxx.begin(); it != initialKcbxx.end(); ++it)
        EXPECT_NEAR(kcbxx.value(it.key()), it.value() - soldHere.value(it.key()), kTolerance)
            << "kcbxx of product " << it.key().toStdString();
    EXPECT_GT(moved, 0);
    for (const QString& product : sold.keys())
        EXPECT_TRUE(initialKcb.contains(product)) << "stock moved for a product without a stock row: " << product.toStdString();
}
