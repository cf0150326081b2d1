#pragma once
// Members and a stored-value checkout for the back-office tests: what checkout does to a
// member, done by the real checkout on the connection given.
#include <gtest/gtest.h>
#include "backoffice/members.h"
#include "backoffice/recharge.h"
#include "data/database.h"
#include "data/settings.h"
#include "data/stores.h"
#include "data/table_lock.h"
#include "service/checkout.h"
#include "service/order_entry.h"
#include "support/lease_support.h"

namespace kwtest {

inline kw::Money yuan(qint64 y) { return kw::Money::fromYuan(y); }

// A 存储卡 (or 折扣卡) member of type 金卡 (created when missing).
inline void addMember(kw::Database& db, const QString& number, const QString& card = kw::kStoredValueCard) {
    if (!kw::InitialPoints(db, QStringLiteral("金卡")))
        db.exec(QStringLiteral("INSERT INTO hydj (会员类型, 打折比率, 初始积分) VALUES ('金卡', 1, 100)"));
    kw::MemberForm f;
    f.number = number;
    f.name = QStringLiteral("会员") + number;
    f.cardType = card;
    f.memberType = QStringLiteral("金卡");
    f.points = 100;
    const kw::MemberRefusal r = kw::AddMember(db, f);
    ASSERT_FALSE(r.refused()) << r.message().toStdString();
}

inline kw::Money balanceOf(kw::Database& db, const QString& number) {
    return kw::Money::fromDb(db.scalar(QStringLiteral("SELECT 存储卡余额 FROM hyb WHERE 会员编号 = ?"), {number}));
}
inline qint64 pointsOf(kw::Database& db, const QString& number) {
    return db.scalar(QStringLiteral("SELECT 当前积分 FROM hyb WHERE 会员编号 = ?"), {number}).toLongLong();
}

// An occupied table holding one line of product 1 (price given in yuan; created when missing).
inline void occupiedTable(kw::Stores& s, const kw::SessionState& session, const QString& table, qint64 price) {
    kw::Database& db = *s.main;
    db.exec(QStringLiteral("DELETE FROM spb WHERE 商品编号 = '1'"));
    db.exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品类别, 成本单价, 销售单价, 打折比例) VALUES ('1', '宫保鸡丁', '热菜', 0, ?, 1)"),
            {yuan(price).toDb()});
    db.exec(QStringLiteral("DELETE FROM ctb WHERE 餐台编号 = ?"), {table});
    db.exec(QStringLiteral("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态, 开台时间, 开台日期, 开台时刻, 服务员, 宾客人数) "
                           "VALUES (?, '大厅', '占用', '2026-05-02 18:00:00', '2026-05-02', '18:00:00', '小李', 2)"), {table});
    kw::OrderEntry e(db, session, table, QStringLiteral("小李"), leaseOf(s, {table}));
    for (const kw::ProductChoice& p : e.products())
        if (p.number == u"1") {
            ASSERT_FALSE(e.add(p, 1).refused());
            e.finish();
            return;
        }
    ADD_FAILURE() << "no product 1";
}

// Settles the table's bill for the member, paid in full by the stored-value card (or cash for
// a discount card). Returns the refusal text, empty when settled.
inline QString memberCheckout(kw::Stores& s, const kw::SessionState& session, const QString& table, const QString& member) {
    kw::Checkout c = kw::Checkout::forTable(*s.main, session, table);
    const kw::Result<kw::MemberLookup> m = c.lookupMember(*s.main, member);
    if (m.refused() || m->kind != kw::MemberLookup::Found) return QStringLiteral("member not found");
    c.setMember(&m->member);
    if (m->member.isStoredValue()) {
        if (const kw::Refusal r = c.setKind(kw::PaymentKind::StoredValue); r.refused()) return r.message();
    } else {
        c.setPayment(c.received().toString());
    }
    const auto lease = kw::TableLease::acquire(*s.main, *s.lock, c.tables);
    if (lease.refused()) return lease.message();
    for (;;) {
        kw::Result<kw::Checkout::SaveResult> r = c.settle(*s.main, lease->get());
        if (r.refused()) return r.message();
        if (*r == kw::Checkout::SaveResult::Saved) return {};
    }
}

} // namespace kwtest
