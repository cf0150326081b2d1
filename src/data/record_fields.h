#pragma once
// A record's field list and what comes from it: reading a row, the select list, and the insert
// and update statements with their bound values. Each record declares its fields once, in
// table order, naming the column (a constant of data/tables.h), the member and the kind:
//
//     static const Table<Area> t{tbl::qyb::name, {key(c::id, &Area::id), text(c::areaName, &Area::areaName),
//                                                  money(c::minimumCharge, &Area::minimumCharge)}};
//
// A member inside an array or a part is named by a generic lambda, `[i](auto& r) -> auto& {
// return r.rights[i]; }`, with the record type given: `flag<Operator>(column, lambda)`.
// Included by .cpp files only: headers need no more than data/records.h.
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>
#include <QString>
#include <QStringList>
#include <QVariant>
#include "data/database.h"
#include "data/money.h"
#include "data/records.h"
#include "data/states.h"

namespace kw::rec {

// How a column is stored. State columns hold one of the texts of an enum of data/states.h
// (bool members stored as "是"/"否" are states too); Flag columns hold a boolean.
enum class Kind { Key, Text, Money, Whole, Number, Ratio, Flag, State };

template <class R>
struct Field {
    QStringView column;
    Kind kind = Kind::Text;
    QStringList states;   // State: every text it stores, each reading back as itself
    std::function<void(R&, const Row&)> read;
    std::function<QVariant(const R&)> write;
};

template <class R>
class Table {
public:
    Table(QStringView name, std::vector<Field<R>> fields) : m_name(name), m_fields(std::move(fields)) {
        QStringList all, written, marks;
        for (const Field<R>& f : m_fields) {
            all << f.column.toString();
            if (f.kind == Kind::Key) continue;
            written << f.column.toString();
            marks << QStringLiteral("?");
        }
        m_select = all.join(QStringLiteral(", "));
        m_insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(m_name.toString(), written.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }

    QStringView name() const { return m_name; }
    const std::vector<Field<R>>& fields() const { return m_fields; }
    // Every column, in table order: for "SELECT <selectList()> FROM …".
    const QString& selectList() const { return m_select; }

    // Reads every field by column name: works on "SELECT *" and on the select list alike.
    R read(const Row& row) const {
        R rec;
        for (const Field<R>& f : m_fields) f.read(rec, row);
        return rec;
    }

    // INSERT of every column but the auto-numbered key; values() are its bound values.
    const QString& insertStatement() const { return m_insert; }
    QVariantList values(const R& rec) const {
        QVariantList out;
        out.reserve(qsizetype(m_fields.size()));
        for (const Field<R>& f : m_fields)
            if (f.kind != Kind::Key) out << f.write(rec);
        return out;
    }
    void insert(Database& db, const R& rec) const { db.exec(m_insert, values(rec)); }

    // Writes every column but the auto-numbered key and keyColumns to the rows whose
    // keyColumns hold the record's values; returns the rows changed.
    int update(Database& db, const R& rec, std::initializer_list<QStringView> keyColumns) const {
        QStringList set, where;
        QVariantList setValues, whereValues;
        for (const Field<R>& f : m_fields) {
            const bool isKey = std::find(keyColumns.begin(), keyColumns.end(), f.column) != keyColumns.end();
            if (isKey) {
                where << f.column.toString() + QStringLiteral(" = ?");
                whereValues << f.write(rec);
            } else if (f.kind != Kind::Key) {
                set << f.column.toString() + QStringLiteral(" = ?");
                setValues << f.write(rec);
            }
        }
        if (where.size() != qsizetype(keyColumns.size()))
            throw DbError(QStringLiteral("更新条件中有表 %1 没有的字段").arg(m_name.toString()));
        return db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                           .arg(m_name.toString(), set.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND "))),
                       setValues + whereValues);
    }

private:
    QStringView m_name;
    std::vector<Field<R>> m_fields;
    QString m_select, m_insert;
};

// The record's own table: for the records of data/records.h, whose R::table() is their list.
template <class R> void insert(Database& db, const R& rec) { R::table().insert(db, rec); }
template <class R> int update(Database& db, const R& rec, std::initializer_list<QStringView> keyColumns) {
    return R::table().update(db, rec, keyColumns);
}

// ---- the kinds ------------------------------------------------------------------------
// Each takes the column and the member (a pointer to member, or a generic lambda giving it).

namespace detail {
template <class R, class Access, class Read, class Write>
Field<R> make(QStringView column, Kind kind, Access access, Read read, Write write) {
    Field<R> f;
    f.column = column;
    f.kind = kind;
    f.read = [column, access, read](R& rec, const Row& row) { std::invoke(access, rec) = read(row, column); };
    f.write = [access, write](const R& rec) { return QVariant(write(std::invoke(access, rec))); };
    return f;
}
} // namespace detail

template <class R, class Access>
Field<R> key(QStringView column, Access access) {
    return detail::make<R>(column, Kind::Key, access, [](const Row& r, QStringView c) { return r.integer(c); },
                           [](qint64 v) { return v; });
}
template <class R, class Access>
Field<R> text(QStringView column, Access access) {
    return detail::make<R>(column, Kind::Text, access, [](const Row& r, QStringView c) { return r.text(c); },
                           [](const QString& v) { return v; });
}
// NULL reads as 0.
template <class R, class Access>
Field<R> money(QStringView column, Access access) {
    return detail::make<R>(column, Kind::Money, access, [](const Row& r, QStringView c) { return Money::fromDb(r.value(c)); },
                           [](const Money& v) { return v.toDb(); });
}
template <class R, class Access>
Field<R> whole(QStringView column, Access access) {
    return detail::make<R>(column, Kind::Whole, access, [](const Row& r, QStringView c) { return int(r.integer(c)); },
                           [](int v) { return v; });
}
// Quantities and other fractional numbers; NULL reads as 0.
template <class R, class Access>
Field<R> number(QStringView column, Access access) {
    return detail::make<R>(column, Kind::Number, access, [](const Row& r, QStringView c) { return r.number(c); },
                           [](double v) { return v; });
}
// A discount ratio: never written, it reads as full price (1), not as free.
template <class R, class Access>
Field<R> ratio(QStringView column, Access access) {
    return detail::make<R>(column, Kind::Ratio, access,
                           [](const Row& r, QStringView c) { return r.isNull(c) ? 1.0 : r.number(c); },
                           [](double v) { return v; });
}
// A boolean column; NULL reads as false.
template <class R, class Access>
Field<R> flag(QStringView column, Access access) {
    return detail::make<R>(column, Kind::Flag, access, [](const Row& r, QStringView c) { return r.flag(c); },
                           [](bool v) { return v; });
}

namespace detail {
template <class S> QVariant stateText(const std::optional<S>& v) { return v ? QVariant(toText(*v)) : QVariant(); }
template <class S> QVariant stateText(const S& v) { return toText(v); }
// The texts of an enum (data/states.h numbers its values from 0 and gives an empty text past
// the last): those that read back as their own value.
template <class E, class FromText> QStringList statesOf(FromText fromText) {
    QStringList out;
    for (int i = 0; i < 16; ++i) {
        const QString t = toText(E(i));
        if (!t.isEmpty() && fromText(t) == E(i)) out << t;
    }
    return out;
}
template <class S> struct EnumOf { using type = S; };
template <class S> struct EnumOf<std::optional<S>> { using type = S; };
} // namespace detail

// A state enum (or an optional one) stored as its text; fromText is its converter of
// data/states.h. nullopt is written as NULL.
template <class R, class Access, class FromText>
Field<R> state(QStringView column, Access access, FromText fromText) {
    using S = std::remove_cvref_t<std::invoke_result_t<Access&, R&>>;
    Field<R> f = detail::make<R>(column, Kind::State, access,
                                 [fromText](const Row& r, QStringView c) -> S { return fromText(r.text(c)); },
                                 [](const S& v) { return detail::stateText(v); });
    f.states = detail::statesOf<typename detail::EnumOf<S>::type>(fromText);
    return f;
}
// A bool member stored as "是" / "否" (anything but "是" reads as false).
template <class R, class Access>
Field<R> yesNo(QStringView column, Access access) {
    Field<R> f = detail::make<R>(column, Kind::State, access,
                                 [](const Row& r, QStringView c) { return r.text(c) == toText(YesNo::Yes); },
                                 [](bool v) { return yesNoText(v); });
    f.states = {toText(YesNo::No), toText(YesNo::Yes)};
    return f;
}

// The same kinds with the record type deduced from a pointer to member.
template <class R> Field<R> key(QStringView c, qint64 R::*m) { return key<R, qint64 R::*>(c, m); }
template <class R> Field<R> text(QStringView c, QString R::*m) { return text<R, QString R::*>(c, m); }
template <class R> Field<R> money(QStringView c, Money R::*m) { return money<R, Money R::*>(c, m); }
template <class R> Field<R> whole(QStringView c, int R::*m) { return whole<R, int R::*>(c, m); }
template <class R> Field<R> number(QStringView c, double R::*m) { return number<R, double R::*>(c, m); }
template <class R> Field<R> ratio(QStringView c, double R::*m) { return ratio<R, double R::*>(c, m); }
template <class R> Field<R> flag(QStringView c, bool R::*m) { return flag<R, bool R::*>(c, m); }
template <class R> Field<R> yesNo(QStringView c, bool R::*m) { return yesNo<R, bool R::*>(c, m); }
template <class R, class S, class FromText> Field<R> state(QStringView c, S R::*m, FromText fromText) {
    return state<R, S R::*, FromText>(c, m, fromText);
}

// The fields of a part of a record (a struct member), as fields of the whole.
template <class R, class Part>
std::vector<Field<R>> within(Part R::*part, const std::vector<Field<Part>>& fields) {
    std::vector<Field<R>> out;
    for (const Field<Part>& f : fields) {
        Field<R> g;
        g.column = f.column;
        g.kind = f.kind;
        g.states = f.states;
        g.read = [part, read = f.read](R& rec, const Row& row) { read(rec.*part, row); };
        g.write = [part, write = f.write](const R& rec) { return write(rec.*part); };
        out.push_back(std::move(g));
    }
    return out;
}

} // namespace kw::rec
