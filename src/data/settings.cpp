#include "data/settings.h"

#include <QDir>
#include <QFileInfo>
#include "data/ini_file.h"
#include "data/paths.h"

namespace kw {

static QString kwIni() { return programPath(QStringLiteral("KW.ini")); }

QString ReadSetting(const QString& section, const QString& key) {
    return ini::read(kwIni(), section, key, nullptr, 127);
}

bool WriteSetting(const QString& section, const QString& key, const QString& value) {
    return ini::write(kwIni(), section, key, value);
}

QString profilePath(const QString& fileName) {
    if (QDir::isAbsolutePath(fileName)) return fileName;
    QString rel = fileName;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(programDir() + QLatin1Char('/') + rel);
}

QString ReadProfile(const QString& section, const QString& key, const QString& defaultValue, const QString& fileName) {
    bool found = false;
    const QString v = ini::read(profilePath(fileName), section, key, &found, 127);
    return found ? v.trimmed() : defaultValue;
}

bool WriteProfile(const QString& section, const QString& key, const QString& value, const QString& fileName) {
    return ini::write(profilePath(fileName), section, key, value);
}

StoreLocation ReadStoreLocation() {
    StoreLocation loc;
    const QString mode = ReadSetting(QStringLiteral("dt"), QStringLiteral("yxfs")).trimmed().toUpper();
    if (mode == u"F") {
        loc.kind = StoreLocation::NetworkDir;
        loc.dataDir = ReadSetting(QStringLiteral("dt"), QStringLiteral("Path")).trimmed();
        while (loc.dataDir.size() > 1 && (loc.dataDir.endsWith(QLatin1Char('/')) || loc.dataDir.endsWith(QLatin1Char('\\'))))
            loc.dataDir.chop(1);
    } else if (mode == u"P") {
        loc.kind = StoreLocation::Postgres;
        loc.pgConnection = ini::read(kwIni(), QStringLiteral("dt"), QStringLiteral("pglj"));
        // The password lives in the program's own libpq password file (owner-only), never here.
        const QString passFile = programPath(QStringLiteral("pgpass.conf"));
        if (!loc.pgConnection.contains(QStringLiteral("passfile=")) && QFileInfo::exists(passFile))
            loc.pgConnection += QStringLiteral(" passfile=") + passFile;
        loc.dataDir = programPath(QStringLiteral("data"));
    } else {
        loc.dataDir = programPath(QStringLiteral("data"));
    }
    return loc;
}

SessionState& session() {
    static SessionState s;
    return s;
}

static QString orDefault(const QString& v, const QString& def) { return v.isEmpty() ? def : v; }

PrinterSettings ReadPrinterSettings(bool kitchen) {
    const QString sec = kitchen ? QStringLiteral("xddy") : QStringLiteral("qtdy");
    const QString p = kitchen ? QStringLiteral("xd") : QStringLiteral("qt");
    PrinterSettings s;
    s.enabled = ReadSetting(sec, p + QStringLiteral("qy"));
    s.port = ReadSetting(sec, p + QStringLiteral("dk"));
    s.width = orDefault(ReadSetting(sec, p + QStringLiteral("cc")), QStringLiteral("58"));
    s.title = ReadSetting(sec, p + QStringLiteral("bt"));
    s.footer1 = ReadSetting(sec, p + QStringLiteral("qz1"));
    s.footer2 = ReadSetting(sec, p + QStringLiteral("qz2"));
    s.feedLines = orDefault(ReadSetting(sec, p + QStringLiteral("kh")), QStringLiteral("0"));
    if (kitchen) s.printOnExit = orDefault(ReadSetting(sec, QStringLiteral("xdtcp")), QStringLiteral("0"));
    return s;
}

void WritePrinterSettings(bool kitchen, const PrinterSettings& s) {
    const QString sec = kitchen ? QStringLiteral("xddy") : QStringLiteral("qtdy");
    const QString p = kitchen ? QStringLiteral("xd") : QStringLiteral("qt");
    WriteSetting(sec, p + QStringLiteral("qy"), s.enabled);
    WriteSetting(sec, p + QStringLiteral("dk"), s.port);
    WriteSetting(sec, p + QStringLiteral("cc"), s.width);
    WriteSetting(sec, p + QStringLiteral("bt"), s.title);
    WriteSetting(sec, p + QStringLiteral("qz1"), s.footer1);
    WriteSetting(sec, p + QStringLiteral("qz2"), s.footer2);
    WriteSetting(sec, p + QStringLiteral("kh"), s.feedLines);
    if (kitchen) WriteSetting(sec, QStringLiteral("xdtcp"), s.printOnExit);
}

void LoadStationSettings(SessionState& s) {
    s.warehouseName = orDefault(ReadSetting(QStringLiteral("long_ck"), QStringLiteral("ck")), QStringLiteral("总仓库"));
    s.departmentName = orDefault(ReadSetting(QStringLiteral("long_bm"), QStringLiteral("bm")), QStringLiteral("总台"));
    s.voucherEnabled = orDefault(ReadSetting(QStringLiteral("djq"), QStringLiteral("dj")), QStringLiteral("F"));
    s.trayMode = ReadSetting(QStringLiteral("Tray_tp"), QStringLiteral("tp"));
    s.shiftHandedOver = false;
    s.frontPrinter = ReadPrinterSettings(false);
    s.kitchenPrinter = ReadPrinterSettings(true);
}

const QStringList& rightColumns() {
    static const QStringList cols = {
        QStringLiteral("宾客开单"), QStringLiteral("宾客退单"), QStringLiteral("宾客结账"), QStringLiteral("增加消费"),
        QStringLiteral("宾客赠菜"), QStringLiteral("宾客退菜"), QStringLiteral("菜品转台"), QStringLiteral("账单合并"),
        QStringLiteral("账单拆分"), QStringLiteral("宾客换台"), QStringLiteral("预订管理"), QStringLiteral("宾客消费查询"),
        QStringLiteral("商品销售查询"), QStringLiteral("宾客退单查询"), QStringLiteral("挂单查询"), QStringLiteral("账单查询"),
        QStringLiteral("营业统计"), QStringLiteral("系统管理"), QStringLiteral("物品管理"), QStringLiteral("会员管理"),
        QStringLiteral("数据维护"), QStringLiteral("餐台停用及恢复")};
    return cols;
}

QString HouseWebAddress() {
    const QString v = ReadSetting(QStringLiteral("dt"), QStringLiteral("zy"));
    return v.isEmpty() ? QStringLiteral("https://www.example.com/") : v;
}

QString HouseMailAddress() {
    const QString v = ReadSetting(QStringLiteral("dt"), QStringLiteral("yx"));
    return v.isEmpty() ? QStringLiteral("service@example.com") : v;
}

} // namespace kw
