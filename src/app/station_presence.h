#pragma once
// Which workstations are running on a store. On PostgreSQL the server knows its sessions
// (pg_stat_activity); a SQLite file knows nothing of its readers, so each running program
// writes a heartbeat row (kw_station in the lock store) and removes it when it ends.
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

namespace kw {
class Database;

inline constexpr int kHeartbeatSeconds = 30;
// A station whose heartbeat is older than this is taken to be gone (it crashed or lost power).
inline constexpr int kStationGoneSeconds = 3 * kHeartbeatSeconds;

// Writes this station's heartbeat (station = lock.lockOwner()) at `nowSecs` (seconds since epoch).
void BeatStation(Database& lock, qint64 nowSecs);
void LeaveStation(Database& lock);
// Other workstations using the store now: their heartbeat names (SQLite) or, on PostgreSQL,
// one entry per other client session on the database.
QStringList OtherStations(Database& main, Database& lock, qint64 nowSecs);

// Beats for the running program every kHeartbeatSeconds while the current stores are open,
// and leaves when destroyed.
class StationHeartbeat : public QObject {
    Q_OBJECT
public:
    explicit StationHeartbeat(QObject* parent = nullptr);
    ~StationHeartbeat() override;
private:
    void beat();
    QTimer* m_timer;
};

} // namespace kw
