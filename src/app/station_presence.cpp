#include "app/station_presence.h"

#include <QDateTime>
#include <QTimer>
#include "data/database.h"
#include "data/stores.h"

namespace kw {

namespace {
void ensureTable(Database& lock) {
    // The lock store holds nothing that must survive, so the table is made where missing
    // instead of by a migration of the main store.
    lock.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS kw_station (station TEXT PRIMARY KEY, seen_at BIGINT NOT NULL)"));
}
} // namespace

void BeatStation(Database& lock, qint64 nowSecs) {
    if (lock.isPostgres()) return;   // the server keeps its own list of sessions
    ensureTable(lock);
    lock.exec(QStringLiteral("INSERT INTO kw_station (station, seen_at) VALUES (?, ?) "
                             "ON CONFLICT (station) DO UPDATE SET seen_at = excluded.seen_at"),
              {lock.lockOwner(), nowSecs});
}

void LeaveStation(Database& lock) {
    if (lock.isPostgres() || !lock.hasTable(QStringLiteral("kw_station"))) return;
    lock.exec(QStringLiteral("DELETE FROM kw_station WHERE station = ?"), {lock.lockOwner()});
}

QStringList OtherStations(Database& main, Database& lock, qint64 nowSecs) {
    QStringList others;
    if (main.isPostgres()) {
        for (const Row r : main.query(QStringLiteral(
                 "SELECT pid, client_addr, application_name FROM pg_stat_activity "
                 "WHERE datname = current_database() AND pid <> pg_backend_pid() AND backend_type = 'client backend'")))
            others << QStringLiteral("%1 (%2)").arg(r.text(QStringLiteral("client_addr")), r.text(QStringLiteral("pid")));
        return others;
    }
    if (!lock.hasTable(QStringLiteral("kw_station"))) return others;
    for (const Row r : lock.query(QStringLiteral("SELECT station FROM kw_station WHERE station <> ? AND seen_at >= ?"),
                                  {lock.lockOwner(), nowSecs - kStationGoneSeconds}))
        others << r.text(QStringLiteral("station"));
    return others;
}

StationHeartbeat::StationHeartbeat(QObject* parent) : QObject(parent), m_timer(new QTimer(this)) {
    m_timer->setInterval(kHeartbeatSeconds * 1000);
    connect(m_timer, &QTimer::timeout, this, &StationHeartbeat::beat);
    m_timer->start();
    beat();
}

StationHeartbeat::~StationHeartbeat() {
    try {
        if (hasCurrentStores()) LeaveStation(lockStore());
    } catch (const DbError&) {
    }
}

void StationHeartbeat::beat() {
    try {
        if (hasCurrentStores()) BeatStation(lockStore(), QDateTime::currentSecsSinceEpoch());
    } catch (const DbError&) {
        // A missed beat only makes this station look gone a little early; the next one retries.
    }
}

} // namespace kw
