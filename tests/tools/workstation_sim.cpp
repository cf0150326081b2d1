// One workstation serving random tables of a shared store until its time is up, for the
// multi-process test: several of these run side by side on one store, one may be killed.
//
//   workstation_sim --sqlite DATADIR | --pg CONNINFO --owner NAME --seconds N --seed S [--log FILE]
//
// Every command runs under the table's lease, as the front desk runs it. A refusal is an
// ordinary answer (another station got there first, the line is gone …) and is counted; a
// store failure is counted as an error and the loop goes on. The last line on stdout is the
// summary the test reads: "summary owner=… operations=… refusals=… errors=… …".
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <functional>
#include <memory>
#include "data/database.h"
#include "data/settings.h"
#include "data/stores.h"
#include "data/table_lock.h"
#include "service/checkout.h"
#include "service/open_bill.h"
#include "service/order_entry.h"
#include "service/returns.h"

using namespace kw;

namespace {

// Tallies printed in the summary line. Every answered command adds to operations, and a refused
// one also adds to refusals. A lease another station holds only adds to busy, never to operations.
// Errors gather DbErrors caught in the loop plus releases still pending at the end.
struct Counts {
    qint64 operations = 0, refusals = 0, errors = 0, busy = 0;
    qint64 opened = 0, items = 0, returns = 0, gifts = 0, giftsCancelled = 0, billsCancelled = 0, settled = 0;
    qint64 numbersTaken = 0;   // bill numbers another station took first
};

// One consumption line of a table as read from xfb. What can still be returned is quantity minus
// returned.
struct LineRow { QString product, orderId, state; double quantity = 0, returned = 0; };

// Drives one station. Each choice of table, command, product, quantity and waiter comes from the
// generator seeded with --seed. All commands share one session whose operator is the owner name.
class Station {
public:
    // The session is handed to order entry, returns and checkout. The warehouse name is fixed for
    // every station.
    Station(Stores stores, QString owner, quint64 seed, QFile* log)
        : m_stores(std::move(stores)), m_owner(std::move(owner)), m_rng(seed), m_log(log) {
        m_session.operatorName = m_owner;
        m_session.warehouseName = QStringLiteral("总仓库");
    }

    // Table numbers and waiters are read once, then tables are served in random order until the
    // time is up. A DbError from one command is logged and counted, and the loop moves on to the
    // next table.
    void run(qint64 seconds) {
        for (const Row r : main().query(QStringLiteral("SELECT 餐台编号 FROM ctb ORDER BY 餐台编号"))) m_tables << r.text(u"餐台编号");
        m_waiters = waiters(main());
        // Without this check, pick would index an empty list. The throw leaves run and is caught
        // in main, which exits with 1.
        if (m_tables.isEmpty() || m_waiters.isEmpty()) throw DbError(QStringLiteral("the store has no tables or no staff"));
        QElapsedTimer clock;
        clock.start();
        // Elapsed time is in milliseconds, so seconds is scaled to match. With --seconds 0 nothing
        // is served and only the release retry below runs.
        while (clock.elapsed() < seconds * 1000) {
            const QString table = m_tables[pick(int(m_tables.size()))];
            try {
                serve(table);
            } catch (const DbError& e) {
                ++m_counts.errors;
                note(table, QStringLiteral("ERROR ") + e.message());
                std::fprintf(stderr, "%s %s: %s\n", qPrintable(m_owner), qPrintable(table), e.what());
            }
        }
        // Releases that failed on the way are done now; one still pending is a store error.
        if (const int left = RetryPendingReleases(main(), lock()); left > 0) {
            m_counts.errors += left;
            note({}, QStringLiteral("ERROR %1 releases still pending").arg(left));
        }
    }

    const Counts& counts() const { return m_counts; }
    // Locks this owner still holds once run is over; the summary prints it as held=.
    int heldLocks() { return int(lock().heldLocks().size()); }

private:
    Database& main() { return *m_stores.main; }
    Database& lock() { return *m_stores.lock; }
    // Gives a uniform value in [0, n), so pick(100) gives 0 to 99. An n of 0 or 1 gives 0, so
    // callers check for an empty list before they index with the result.
    int pick(int n) { return n <= 1 ? 0 : int(m_rng.bounded(quint32(n))); }

    // Flushing each line keeps the log complete up to the moment a station is killed.
    void note(const QString& table, const QString& what) {
        if (!m_log) return;
        const QString line = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + m_owner +
                             QLatin1Char(' ') + table + QLatin1Char(' ') + what + QLatin1Char('\n');
        m_log->write(line.toUtf8());
        m_log->flush();
    }

    // Counts one command's answer.
    void answer(const QString& table, const QString& what, const Refusal& r) {
        // Every command that reaches the store counts as an operation, whatever its answer. The
        // log line ends in "ok" or in the refusal's message.
        ++m_counts.operations;
        if (r.refused()) ++m_counts.refusals;
        note(table, what + (r.refused() ? QStringLiteral(" refused: ") + r.message() : QStringLiteral(" ok")));
    }

    // Tables that are free or booked get opened. An occupied table gets one of six commands, and
    // any other state gets nothing. The roll splits as follows: 0–34 order (35 %), 35–49 return
    // (15 %), 50–59 gift (10 %), 60–67 cancel gift (8 %), 68–74 cancel the bill (7 %), 75–99
    // checkout (25 %).
    void serve(const QString& table) {
        // The lease is held for the whole command and given back on every path.
        Result<LeasePtr> taken = TableLease::acquire(main(), lock(), {table});
        if (taken.refused()) {
            ++m_counts.busy;
            return;
        }
        // The local pointer keeps the lease alive until serve returns. Order entry gets the
        // pointer itself; the other commands get the lease by reference.
        const LeasePtr lease = *taken;
        const RowSet t = main().query(QStringLiteral("SELECT 餐台状态, 计费方式, 座位数, 餐台区域 FROM ctb WHERE 餐台编号 = ?"), {table});
        // The table was read at start-up, so a missing row is a store failure rather than a
        // refusal.
        if (t.isEmpty()) throw DbError(QStringLiteral("table vanished: ") + table);
        const QString state = t.first().text(QStringLiteral("餐台状态"));
        if (state == u"可用" || state == u"预订") {
            open(*lease, table, t.first());
            return;
        }
        if (state != u"占用") return;
        const int roll = pick(100);
        if (roll < 35) order(lease, table);
        else if (roll < 50) returnPart(*lease, table);
        else if (roll < 60) gift(*lease, table);
        else if (roll < 68) cancelGift(*lease, table);
        else if (roll < 75) cancelBill(*lease, table);
        else checkout(*lease, table);
    }

    // The bill context is filled from the table row and its area's minimum charge. The bill is
    // opened for a random waiter.
    void open(const TableLease& lease, const QString& table, const Row& t) {
        OpenBillContext ctx;
        ctx.table = table;
        ctx.billingMode = t.text(QStringLiteral("计费方式"));
        ctx.seats = t.text(QStringLiteral("座位数"));
        ctx.areaMinimum = areaMinimum(main(), t.text(QStringLiteral("餐台区域")));
        const Employee& w = m_waiters[pick(int(m_waiters.size()))];
        // The party size is 1 + pick(8), so 1 to 8 guests.
        const Refusal r = OpenBill(main(), lease, ctx, {QString::number(1 + pick(8)), w.number, w.name, {}});
        if (!r.refused()) ++m_counts.opened;
        answer(table, QStringLiteral("open"), r);
    }

    // Products are split into tracked items, set meals and the rest. One to three items are then
    // tried. A kind of 0–3 draws from tracked items, 4–5 from set meals, and 6–9 from the rest. A
    // draw from an empty group is skipped and counted nowhere. A refused check is counted and that
    // item is not added. finish runs however many items got in.
    void order(const LeasePtr& lease, const QString& table) {
        OrderEntry entry(main(), m_session, table, m_waiters[pick(int(m_waiters.size()))].name, lease);
        QList<ProductChoice> tracked, meals, others;
        for (const ProductChoice& p : entry.products()) {
            if (p.isSetMeal()) meals << p;
            else if (p.isTracked()) tracked << p;
            else others << p;
        }
        const int items = 1 + pick(3);
        for (int i = 0; i < items; ++i) {
            const int kind = pick(10);
            const QList<ProductChoice>& from = kind < 4 ? tracked : kind < 6 ? meals : others;
            if (from.isEmpty()) continue;
            const ProductChoice& p = from[pick(int(from.size()))];
            const double quantity = 1 + pick(3);
            // A low stock only asks: the waiter goes on, as the guest wants it.
            const ItemCheck check = entry.check(p, quantity);
            if (check.refused()) {
                answer(table, QStringLiteral("check ") + p.number, check.refusal());
                continue;
            }
            const Result<ConsumptionLine> added = entry.add(p, quantity);
            if (!added.refused()) ++m_counts.items;
            answer(table, QStringLiteral("add %1 x%2").arg(p.number).arg(quantity), added.refusal());
        }
        entry.finish();
    }

    // Returns every line of the table in ID order, gifted and returned lines included, so later
    // commands may pick lines that must be refused.
    QList<LineRow> linesOf(const QString& table) {
        QList<LineRow> out;
        for (const Row r : main().query(QStringLiteral("SELECT 商品编号, 点菜ID, 商品状态, 消费数量, 退单数量 FROM xfb WHERE 餐台编号 = ? ORDER BY ID"),
                                        {table}))
            out << LineRow{r.text(u"商品编号"), r.text(u"点菜ID"), r.text(u"商品状态"), r.number(u"消费数量"), r.number(u"退单数量")};
        return out;
    }

    // Take a line of quantity 3 with 1 returned: left is 2, so 1 or 2 is asked for. A line with
    // less than 1 left asks for 0.5. One time in ten, left + 1 is asked for instead.
    void returnPart(const TableLease& lease, const QString& table) {
        const QList<LineRow> lines = linesOf(table);
        if (lines.isEmpty()) return;
        const LineRow& l = lines[pick(int(lines.size()))];
        const double left = l.quantity - l.returned;
        // Mostly part of what is left; now and then more than that, which must be refused.
        double quantity = left >= 1 ? 1 + pick(int(left)) : 0.5;
        if (pick(10) == 0) quantity = left + 1;
        const Refusal r = ConfirmReturn(main(), lease, m_session, {table, l.product, l.orderId}, quantity, QStringLiteral("客人不要"));
        if (!r.refused()) ++m_counts.returns;
        answer(table, QStringLiteral("return %1/%2 x%3").arg(l.product, l.orderId).arg(quantity), r);
    }

    // Any line may be picked, including one already gifted.
    void gift(const TableLease& lease, const QString& table) {
        const QList<LineRow> lines = linesOf(table);
        if (lines.isEmpty()) return;
        const LineRow& l = lines[pick(int(lines.size()))];
        const Refusal r = GiftLine(main(), lease, {table, l.product, l.orderId});
        if (!r.refused()) ++m_counts.gifts;
        answer(table, QStringLiteral("gift %1/%2").arg(l.product, l.orderId), r);
    }

    void cancelGift(const TableLease& lease, const QString& table) {
        const QList<LineRow> lines = linesOf(table);
        if (lines.isEmpty()) return;
        QList<LineRow> gifts;
        for (const LineRow& l : lines)
            if (l.state == u"赠单") gifts << l;
        // Usually a gift; sometimes any line, which must be refused unless it is one.
        const QList<LineRow>& from = gifts.isEmpty() || pick(4) == 0 ? lines : gifts;
        const LineRow& l = from[pick(int(from.size()))];
        const Refusal r = CancelGift(main(), lease, {table, l.product, l.orderId});
        if (!r.refused()) ++m_counts.giftsCancelled;
        answer(table, QStringLiteral("ungift %1/%2").arg(l.product, l.orderId), r);
    }

    void cancelBill(const TableLease& lease, const QString& table) {
        const Refusal r = CancelBill(main(), lease, table);
        if (!r.refused()) ++m_counts.billsCancelled;
        answer(table, QStringLiteral("cancel"), r);
    }

    // Payment is set to exactly the amount received. A refused precheck is counted and nothing is
    // settled.
    void checkout(const TableLease& lease, const QString& table) {
        Checkout c = Checkout::forTable(main(), m_session, table);
        c.setPayment(c.received().toString());
        const Result<Question> pre = c.precheck();
        if (pre.refused()) {
            answer(table, QStringLiteral("checkout"), pre.refusal());
            return;
        }
        // Another station settling at the same moment takes the number: the next one is offered.
        for (int attempt = 0; attempt < 20; ++attempt) {
            const Result<Checkout::SaveResult> r = c.settle(main(), &lease);
            if (r.refused()) {
                answer(table, QStringLiteral("checkout ") + c.billNumber, r.refusal());
                return;
            }
            if (*r == Checkout::SaveResult::Saved) {
                ++m_counts.settled;
                answer(table, QStringLiteral("checkout %1 %2").arg(c.billNumber, c.received().toString()), {});
                return;
            }
            ++m_counts.numbersTaken;
        }
        answer(table, QStringLiteral("checkout"), Refusal::because(QStringLiteral("no free bill number")));
    }

    Stores m_stores;
    QString m_owner;
    QRandomGenerator m_rng;
    QFile* m_log;
    SessionState m_session;
    QStringList m_tables;
    QList<Employee> m_waiters;
    Counts m_counts;
};

// Exit code 2 sets bad arguments apart from a store failure, which gives 1.
int usage() {
    std::fprintf(stderr, "usage: workstation_sim --sqlite DATADIR | --pg CONNINFO --owner NAME --seconds N --seed S [--log FILE]\n");
    return 2;
}

} // namespace

// Arguments come in flag/value pairs, and a flag without a value is a usage error. Exactly one of
// --sqlite and --pg must be given, along with an owner and a non-negative number of seconds; the
// seed defaults to 1. A non-numeric --seconds parses as 0.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString sqliteDir, pg, owner, logPath;
    qint64 seconds = -1;
    quint64 seed = 1;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size()) return usage();
        const QString v = args[++i];
        if (a == u"--sqlite") sqliteDir = v;
        else if (a == u"--pg") pg = v;
        else if (a == u"--owner") owner = v;
        else if (a == u"--seconds") seconds = v.toLongLong();
        else if (a == u"--seed") seed = v.toULongLong();
        else if (a == u"--log") logPath = v;
        else return usage();
    }
    if (sqliteDir.isEmpty() == pg.isEmpty() || owner.isEmpty() || seconds < 0) return usage();

    std::unique_ptr<QFile> log;
    if (!logPath.isEmpty()) {
        log = std::make_unique<QFile>(logPath);
        // Append lets several runs, or several stations, share one log file.
        if (!log->open(QIODevice::WriteOnly | QIODevice::Append)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(logPath));
            return 2;
        }
    }
    try {
        Stores stores = pg.isEmpty() ? OpenSqliteStores(sqliteDir, false) : OpenPostgresStores(pg);
        // Both stores carry the owner name, so the leases this station takes are recorded under
        // it.
        stores.main->setLockOwner(owner);
        stores.lock->setLockOwner(owner);
        Station station(stores, owner, seed, log.get());
        station.run(seconds);
        const Counts& c = station.counts();
        std::printf("summary owner=%s operations=%lld refusals=%lld errors=%lld busy=%lld opened=%lld items=%lld returns=%lld "
                    "gifts=%lld ungifts=%lld cancelled=%lld settled=%lld taken=%lld held=%d\n",
                    qPrintable(owner), c.operations, c.refusals, c.errors, c.busy, c.opened, c.items, c.returns, c.gifts,
                    c.giftsCancelled, c.billsCancelled, c.settled, c.numbersTaken, station.heldLocks());
        // The summary is flushed so it stays the last thing on stdout even when the test reads the
        // pipe right away.
        std::fflush(stdout);
        return 0;
    } catch (const DbError& e) {
        // The store could not be opened or read at all: nothing was served.
        std::fprintf(stderr, "%s: %s\n", qPrintable(owner), e.what());
        return 1;
    }
}
