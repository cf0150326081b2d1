// Two stations at the same moment, round after round, on both engines: first moves of one
// product make one stock row and share one number sequence; deleting one document from both
// reverses it once. Every kind that can create a row takes part.
#include "support/store_fixture.h"

#include <barrier>
#include <chrono>
#include <functional>
#include <thread>
#include "data/database.h"
#include "inventory/documents.h"

using namespace kw;

namespace {

constexpr int kRounds = 6;
const DocKind kKinds[] = {DocKind::Purchase, DocKind::Return, DocKind::Transfer, DocKind::Issue};

class DocumentsRaceTest : public kwtest::StoreTest {
protected:
    // Every product the rounds move is in the product list (a document refuses any other).
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        QStringList products{QStringLiteral("P"), QStringLiteral("P1"), QStringLiteral("P2")};
        for (DocKind kind : kKinds)
            for (int round = 0; round < kRounds; ++round) products << docKind(kind).prefix + QString::number(round);
        for (const QString& p : products)
            db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品类别, 是否计算) VALUES (?, ?, '酒水', '是')"), {p, p});
    }
    // Runs work on two stations at once (Qt SQL connections belong to their thread); the
    // answers are "ok", a refusal's message or "error: …".
    std::pair<QString, QString> race(const std::function<QString(Database&)>& work) {
        std::barrier start(2);
        QString answers[2];
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, i] {
                Stores s = openAgain();
                start.arrive_and_wait();
                try {
                    answers[i] = work(*s.main);
                } catch (const DbError& e) {
                    answers[i] = QStringLiteral("error: ") + e.message();
                }
            });
        for (auto& t : threads) t.join();
        return {answers[0], answers[1]};
    }
    static DocumentLine line(const QString& product) {
        return {QStringLiteral("酒水"), product, product, product, QStringLiteral("瓶"), Money::fromYuan(5), 10};
    }
    // Transfers go from 总仓库 into 冷库; the others move 总仓库.
    static DocumentHeader header() {
        return {QStringLiteral("G1"), QStringLiteral("供货商甲"), {}, QDate(2026, 12, 14), {}, QStringLiteral("总仓库"), QStringLiteral("冷库"),
                QStringLiteral("001"), QStringLiteral("张三"), QStringLiteral("管理员"), {}};
    }
    double number(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toDouble(); }
};

TEST_P(DocumentsRaceTest, FirstMovesMakeOneRowAndDistinctNumbers) {
    for (DocKind kind : kKinds) {
        const DocKindInfo& k = docKind(kind);
        const bool in = kind == DocKind::Purchase;
        // A transfer's first move creates both warehouses' rows and leaves kcb alone.
        const QString moved = kind == DocKind::Transfer ? QStringLiteral("冷库") : QStringLiteral("总仓库");
        for (int round = 0; round < kRounds; ++round) {
            const QString product = k.prefix + QString::number(round);
            const auto [a, b] = race([&](Database& on) {
                const Result<QString> r = Documents(on, kind).save(header(), {line(product)});
                return !r.refused() ? QStringLiteral("ok") : r.message();
            });
            const std::string at = k.prefix.toStdString() + " round " + std::to_string(round);
            EXPECT_EQ(a, QStringLiteral("ok")) << at;
            EXPECT_EQ(b, QStringLiteral("ok")) << at;
            EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM kcb WHERE 商品编号 = ?"), {product}), kind == DocKind::Transfer ? 0 : 1) << at;
            EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM kcbxx WHERE 商品编号 = ?"), {product}), kind == DocKind::Transfer ? 2 : 1) << at;
            if (kind != DocKind::Transfer) {
                EXPECT_EQ(number(QStringLiteral("SELECT 库存数量 FROM kcb WHERE 商品编号 = ?"), {product}), in ? 20 : -20) << at;
            }
            EXPECT_EQ(number(QStringLiteral("SELECT 库存数量 FROM kcbxx WHERE 商品编号 = ? AND 仓库名称 = ?"), {product, moved}),
                      in || kind == DocKind::Transfer ? 20 : -20) << at;
        }
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(DISTINCT %2) FROM %1").arg(k.headerTable, k.numberColumn)), 2 * kRounds);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT MAX(%2) FROM %1").arg(k.headerTable, k.numberColumn)).toString(),
                  k.prefix + QStringLiteral("20261214%1").arg(2 * kRounds, 4, 10, QLatin1Char('0')));
    }
}

TEST_P(DocumentsRaceTest, ADocumentDeletedOnTwoStationsIsReversedOnce) {
    ASSERT_FALSE(Documents(db(), DocKind::Purchase).save(header(), {line(QStringLiteral("P"))}).refused());   // stays: 10
    for (DocKind kind : kKinds) {
        for (int round = 0; round < kRounds / 2; ++round) {
            const Result<QString> doc = Documents(db(), kind).save(header(), {line(QStringLiteral("P"))});
            ASSERT_FALSE(doc.refused());
            const auto [a, b] = race([&](Database& on) {
                const Refusal r = Documents(on, kind).remove(*doc);
                return r.refused() ? r.message() : QStringLiteral("ok");
            });
            const std::string at = docKind(kind).prefix.toStdString() + " round " + std::to_string(round);
            EXPECT_EQ(int(a == QStringLiteral("ok")) + int(b == QStringLiteral("ok")), 1) << a.toStdString() << " / " << b.toStdString();
            EXPECT_EQ(number(QStringLiteral("SELECT 库存数量 FROM kcb WHERE 商品编号 = 'P'")), 10) << at;
            EXPECT_EQ(number(QStringLiteral("SELECT 库存数量 FROM kcbxx WHERE 商品编号 = 'P' AND 仓库名称 = '总仓库'")), 10) << at;
            EXPECT_EQ(number(QStringLiteral("SELECT COALESCE(SUM(库存数量), 0) FROM kcbxx WHERE 商品编号 = 'P' AND 仓库名称 = '冷库'")), 0) << at;
        }
    }
}

// Two stations save the same products in opposite line orders while a third holds P1: the first
// queues on P1, the second on whatever it needs first. Were the second to move P2 first, the
// first, granted P1, would wait on P2 and the second on P1 — a deadlock, one save failing (the
// line-by-line case always did; set-wise, that depended on the plan's row order). Moved in one order,
// the second waits on P1 too holding nothing, and both go through.
TEST_P(DocumentsRaceTest, OppositeLineOrdersWaitInsteadOfDeadlocking) {
    if (!db().isPostgres()) GTEST_SKIP() << "SQLite has one writer at a time";
    struct Case { const char* first; const char* second; };
    const Case cases[] = {{"P1 P2", "P2 P1"},               // every product once: moved set-wise
                          {"P1 P2 P1", "P2 P1 P2"}};        // a repeated product: line by line
    for (const Case& c : cases) {
        ASSERT_FALSE(Documents(db(), DocKind::Purchase).save(header(), {line(QStringLiteral("P1")), line(QStringLiteral("P2"))}).refused());
        auto lines = [](const char* products) {
            QList<DocumentLine> out;
            for (const QString& p : QString::fromUtf8(products).split(u' ')) out << line(p);
            return out;
        };
        auto waiting = [&](int n) {
            for (int i = 0; i < 500; ++i) {
                if (number(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                          "AND datname = current_database()")) >= n)
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return false;
        };
        QString answers[2];
        auto station = [&](int i, const char* products) {
            return std::thread([&, i, products] {
                Stores s = openAgain();
                DocumentHeader h = header();
                h.date = h.date.addDays(i + 1);   // numbers of their own: no wait on the number index
                try {
                    const Result<QString> r = Documents(*s.main, DocKind::Purchase).save(h, lines(products));
                    answers[i] = !r.refused() ? QStringLiteral("ok") : r.message();
                } catch (const DbError& e) {
                    answers[i] = QStringLiteral("error: ") + e.message();
                }
            });
        };
        Stores holder = openAgain();
        auto hold = std::make_unique<Transaction>(*holder.main);
        holder.main->exec(QStringLiteral("UPDATE kcb SET 库存数量 = 库存数量 WHERE 商品编号 = 'P1'"));
        std::thread first = station(0, c.first);
        const bool firstWaits = waiting(1);
        std::thread second = station(1, c.second);
        const bool secondWaits = waiting(2);
        hold.reset();   // rolled back: P1 is free
        first.join();
        second.join();
        EXPECT_TRUE(firstWaits && secondWaits) << c.first;
        EXPECT_EQ(answers[0], QStringLiteral("ok")) << c.first;
        EXPECT_EQ(answers[1], QStringLiteral("ok")) << c.second;
        // 10 from the first purchase and 10 a line.
        const QString both = QString::fromUtf8(c.first) + u' ' + QString::fromUtf8(c.second);
        for (const QString& p : {QStringLiteral("P1"), QStringLiteral("P2")})
            EXPECT_EQ(number(QStringLiteral("SELECT 库存数量 FROM kcb WHERE 商品编号 = ?"), {p}), 10 + 10 * both.count(p)) << c.first;
        db().exec(QStringLiteral("DELETE FROM kcb"));
        db().exec(QStringLiteral("DELETE FROM kcbxx"));
        db().exec(QStringLiteral("DELETE FROM cgjl"));
        db().exec(QStringLiteral("DELETE FROM cgxx"));
    }
}

} // namespace

KW_BOTH_ENGINES(DocumentsRaceTest);
