/*
 * Reads and writes INI settings: KW.ini in the program directory for the general keys, the store
 * location, the two printers and the station defaults, and any other INI file named relative to
 * the program directory. Each call opens its file anew through IniFile, so a read sees what was
 * last saved and a write saves at once; only the SessionState returned by session() lives on
 * between calls. LoadStationSettings reads all its keys from one IniFile and puts defaults in
 * place of empty values.
 */
#include "data/settings.h"

#include <QDir>
#include <QFileInfo>
#include "data/ini_file.h"
#include "data/paths.h"

namespace kw {

static QString kwIni() { return programPath(QStringLiteral("KW.ini")); }

// KW.ini keeps at most 127 bytes of a value.
static QString setting(const IniFile& ini, const QString& section, const QString& key) {
    // An absent key and a key stored empty both give "", so callers cannot tell them apart;
    // orDefault relies on this.
    return ini.value(section, key, 127).value_or(QString());
}

QString ReadSetting(const QString& section, const QString& key) {
    // The file is opened and parsed on each call, so code that needs many keys reads them from one
    // IniFile, as LoadStationSettings does.
    return setting(IniFile(kwIni()), section, key);
}

bool WriteSetting(const QString& section, const QString& key, const QString& value) {
    IniFile f(kwIni());
    f.setValue(section, key, value);
    // The result is whether saving the file succeeded.
    return f.save();
}

QString profilePath(const QString& fileName) {
    if (QDir::isAbsolutePath(fileName)) return fileName;
    QString rel = fileName;
    // Backslashes become slashes so that a relative name such as "cfg\\a.ini" resolves under
    // programDir() on any platform; cleanPath then folds "." and ".." parts.
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(programDir() + QLatin1Char('/') + rel);
}

QString ReadProfile(const QString& section, const QString& key, const QString& defaultValue, const QString& fileName) {
    const std::optional<QString> v = IniFile(profilePath(fileName)).value(section, key, 127);
    // Unlike ReadSetting, the value is trimmed, and defaultValue is used only when the key is
    // absent: a key stored empty returns "".
    return v ? v->trimmed() : defaultValue;
}

bool WriteProfile(const QString& section, const QString& key, const QString& value, const QString& fileName) {
    IniFile f(profilePath(fileName));
    f.setValue(section, key, value);
    return f.save();
}

StoreLocation ReadStoreLocation() {
    StoreLocation loc;
    const IniFile ini(kwIni());
    // The mode is trimmed and upper-cased, so " f" counts as "F"; "T", an empty value or any
    // unknown value falls through to the local data folder.
    const QString mode = setting(ini, QStringLiteral("dt"), QStringLiteral("yxfs")).trimmed().toUpper();
    if (mode == u"F") {
        loc.kind = StoreLocation::NetworkDir;
        loc.dataDir = setting(ini, QStringLiteral("dt"), QStringLiteral("Path")).trimmed();
        // Trailing separators are cut but at least one character is kept, so "/" stays "/", and
        // "\\\\srv\\kw\\" becomes "\\\\srv\\kw".
        while (loc.dataDir.size() > 1 && (loc.dataDir.endsWith(QLatin1Char('/')) || loc.dataDir.endsWith(QLatin1Char('\\'))))
            loc.dataDir.chop(1);
    } else if (mode == u"P") {
        loc.kind = StoreLocation::Postgres;
        // The connection text is read without the 127-byte cap that setting() passes, and it is
        // not trimmed.
        loc.pgConnection = ini.value(QStringLiteral("dt"), QStringLiteral("pglj")).value_or(QString());
        // The password lives in the program's own libpq password file (owner-only), never here.
        const QString passFile = programPath(QStringLiteral("pgpass.conf"));
        // A passfile already named in pglj is kept; the program's file is added only when that
        // file exists.
        if (!loc.pgConnection.contains(QStringLiteral("passfile=")) && QFileInfo::exists(passFile))
            loc.pgConnection += QStringLiteral(" passfile=") + passFile;
        loc.dataDir = programPath(QStringLiteral("data"));
    } else {
        loc.dataDir = programPath(QStringLiteral("data"));
    }
    return loc;
}

SessionState& session() {
    // Built on the first call and shared by the whole process; C++ makes that first initialization
    // happen once, even across threads.
    static SessionState s;
    return s;
}

// Replaces an empty value, whether absent or stored empty, with the default.
static QString orDefault(const QString& v, const QString& def) { return v.isEmpty() ? def : v; }

static PrinterSettings printerSettings(const IniFile& ini, bool kitchen) {
    // Keys are the prefix plus a suffix: the receipt printer reads [qtdy] qtqy, qtdk and so on;
    // the kitchen printer reads [xddy] xdqy, xddk and so on.
    const QString sec = kitchen ? QStringLiteral("xddy") : QStringLiteral("qtdy");
    const QString p = kitchen ? QStringLiteral("xd") : QStringLiteral("qt");
    PrinterSettings s;
    s.enabled = setting(ini, sec, p + QStringLiteral("qy"));
    s.port = setting(ini, sec, p + QStringLiteral("dk"));
    // Only width and feedLines get defaults, the same values as the struct's initializers; the
    // other fields stay empty when unset.
    s.width = orDefault(setting(ini, sec, p + QStringLiteral("cc")), QStringLiteral("58"));
    s.title = setting(ini, sec, p + QStringLiteral("bt"));
    s.footer1 = setting(ini, sec, p + QStringLiteral("qz1"));
    s.footer2 = setting(ini, sec, p + QStringLiteral("qz2"));
    s.feedLines = orDefault(setting(ini, sec, p + QStringLiteral("kh")), QStringLiteral("0"));
    // xdtcp takes no prefix and is read only for the kitchen printer; the receipt printer keeps
    // the struct's "0".
    if (kitchen) s.printOnExit = orDefault(setting(ini, sec, QStringLiteral("xdtcp")), QStringLiteral("0"));
    return s;
}

PrinterSettings ReadPrinterSettings(bool kitchen) { return printerSettings(IniFile(kwIni()), kitchen); }

// Writes the same keys that printerSettings reads, so a read after this write returns the same
// fields.
void WritePrinterSettings(bool kitchen, const PrinterSettings& s) {
    const QString sec = kitchen ? QStringLiteral("xddy") : QStringLiteral("qtdy");
    const QString p = kitchen ? QStringLiteral("xd") : QStringLiteral("qt");
    IniFile ini(kwIni());
    ini.setValue(sec, p + QStringLiteral("qy"), s.enabled);
    ini.setValue(sec, p + QStringLiteral("dk"), s.port);
    ini.setValue(sec, p + QStringLiteral("cc"), s.width);
    ini.setValue(sec, p + QStringLiteral("bt"), s.title);
    ini.setValue(sec, p + QStringLiteral("qz1"), s.footer1);
    ini.setValue(sec, p + QStringLiteral("qz2"), s.footer2);
    ini.setValue(sec, p + QStringLiteral("kh"), s.feedLines);
    if (kitchen) ini.setValue(sec, QStringLiteral("xdtcp"), s.printOnExit);
    ini.save();
}

// Sets only the station fields and clears shiftHandedOver; operator, rights and the other session
// fields are left as they are.
void LoadStationSettings(SessionState& s) {
    const IniFile ini(kwIni());
    s.warehouseName = orDefault(setting(ini, QStringLiteral("long_ck"), QStringLiteral("ck")), QStringLiteral("总仓库"));
    s.departmentName = orDefault(setting(ini, QStringLiteral("long_bm"), QStringLiteral("bm")), QStringLiteral("总台"));
    s.voucherEnabled = orDefault(setting(ini, QStringLiteral("djq"), QStringLiteral("dj")), QStringLiteral("F"));
    s.trayMode = setting(ini, QStringLiteral("Tray_tp"), QStringLiteral("tp"));
    s.shiftHandedOver = false;
    s.frontPrinter = printerSettings(ini, false);
    s.kitchenPrinter = printerSettings(ini, true);
}

const QStringList& rightColumns() {
    // Built once; the reference returned stays valid for the life of the process.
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
    // An empty or absent zy key falls back to a built-in address.
    return v.isEmpty() ? QStringLiteral("https://www.example.com/") : v;
}

QString HouseMailAddress() {
    const QString v = ReadSetting(QStringLiteral("dt"), QStringLiteral("yx"));
    return v.isEmpty() ? QStringLiteral("service@example.com") : v;
}

} // namespace kw
