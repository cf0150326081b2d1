#pragma once
// Per-station settings in KW.ini and the page-layout file, and the session record filled at login.
#include <QHash>
#include <QString>
#include <QStringList>
#include "data/money.h"

namespace kw {

// KW.ini in the program directory; values are cut to 127 bytes; an absent key reads "".
QString ReadSetting(const QString& section, const QString& key);
bool WriteSetting(const QString& section, const QString& key, const QString& value);
// Any INI file: an absolute name is used as it is, else it lies in the program directory.
QString ReadProfile(const QString& section, const QString& key, const QString& defaultValue,
                    const QString& fileName);
bool WriteProfile(const QString& section, const QString& key, const QString& value, const QString& fileName);
QString profilePath(const QString& fileName);

struct PrinterSettings {
    QString enabled;       // "T"/"F"
    QString port;          // printer name (receipt) or device/file/host:port (kitchen)
    QString width = QStringLiteral("58");
    QString title;
    QString footer1;
    QString footer2;
    QString feedLines = QStringLiteral("0");
    QString printOnExit = QStringLiteral("0");   // kitchen only: "1" prints new dishes on leaving order entry
    bool isEnabled() const { return enabled == u"T"; }
};

// Where the stores are, decided from [dt]: yxfs "T"/empty = program dir's data/, "F" = Path,
// "P" = PostgreSQL with the libpq connection text in pglj (no password there).
struct StoreLocation {
    enum Kind { LocalDir, NetworkDir, Postgres } kind = LocalDir;
    QString dataDir;
    QString pgConnection;
};
StoreLocation ReadStoreLocation();

struct SessionState {
    QString dataDir;
    QString operatorName;
    QString operatorNumber;
    QString warehouseName = QStringLiteral("总仓库");
    QString departmentName = QStringLiteral("总台");
    QHash<QString, QString> rights;     // right column -> "T"/"F"
    QString roundingState = QStringLiteral("停用");
    QString roundingMode = QStringLiteral("T");
    QString zeroingState = QStringLiteral("停用");
    Money zeroingLimit;
    QString pointsState = QStringLiteral("停用");
    int yuanPerPoint = 0;
    QString voucherEnabled = QStringLiteral("F");
    QString trayMode;
    PrinterSettings frontPrinter;
    PrinterSettings kitchenPrinter;
    bool shiftHandedOver = false;
    QString currentArea;
    bool creditCheckout = false;

    bool hasRight(const QString& column) const { return rights.value(column) == u"T"; }
};
SessionState& session();

// The house's web address and e-mail (KW.ini [dt] zy, yx), shown in the about box and printed
// on receipts.
QString HouseWebAddress();
QString HouseMailAddress();

// Reads the station's keys of KW.ini into the session, with their defaults.
void LoadStationSettings(SessionState& s);
PrinterSettings ReadPrinterSettings(bool kitchen);
void WritePrinterSettings(bool kitchen, const PrinterSettings& p);

// The 22 right columns of czyh, in their order.
const QStringList& rightColumns();

} // namespace kw
