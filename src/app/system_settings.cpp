/*
 * Loads and saves the settings that the system-settings screens edit, split between the main store
 * and the KW.ini file: basic options, billing modes, receipt printers and where the data live.
 * Each save checks its input first and returns a Refusal that carries the message to show; an
 * empty Refusal means the save is done. For PostgreSQL, the connection fields are kept in KW.ini
 * as a libpq keyword string, while the password goes to a libpq password file, both when saving
 * and when testing a connection.
 */
#include "app/system_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include "data/database.h"
#include "data/ini_file.h"
#include "data/limits.h"
#include "data/paths.h"
#include "data/records.h"
#include "data/schema.h"
#include "data/settings.h"
#include "data/states.h"
#include "data/tables.h"
#include "service/receipt.h"

namespace kw {

// Length is counted in bytes after ini::toGbk, so a Chinese character costs two bytes and an ASCII
// letter costs one.
bool fitsSetting(const QString& text) { return ini::toGbk(text).size() <= kSettingMaxBytes; }

// ---- basic settings ---------------------------------------------------------------------

BasicSettings LoadBasicSettings(Database& main) {
    BasicSettings s;
    // Each table is read in ID order and only its first row counts, which matches writeSingleRow.
    // An empty table leaves the BasicSettings defaults in place.
    const RowSet p = main.query(QStringLiteral("SELECT %1 FROM jfsz ORDER BY ID").arg(rec::PointsSetting::selectColumns()));
    if (!p.isEmpty()) {
        const rec::PointsSetting v = rec::PointsSetting::fromRow(p.first());
        s.pointsOn = v.pointsState == OnOff::On;
        // The amount is taken only while points are on, so a disabled setting keeps the default
        // even when its row holds a number; zeroing below works the same way.
        if (s.pointsOn) s.yuanPerPoint = v.yuanPerPoint;
    }
    const RowSet z = main.query(QStringLiteral("SELECT %1 FROM mlsz ORDER BY ID").arg(rec::ZeroingSetting::selectColumns()));
    if (!z.isEmpty()) {
        const rec::ZeroingSetting v = rec::ZeroingSetting::fromRow(z.first());
        s.zeroingOn = v.zeroingState == OnOff::On;
        if (s.zeroingOn) s.zeroingLimit = v.zeroingAmount;
    }
    const RowSet r = main.query(QStringLiteral("SELECT %1 FROM jzqzsz ORDER BY ID").arg(rec::RoundingSetting::selectColumns()));
    if (!r.isEmpty()) {
        const rec::RoundingSetting v = rec::RoundingSetting::fromRow(r.first());
        s.roundingOn = v.roundingState == OnOff::On;
        // Any rounding mode other than Flag::False counts as truncate.
        s.roundingTruncate = v.roundingMode != Flag::False;
    }
    // The tray and voucher switches live in KW.ini. Only exactly "T" means on; any other value
    // means off.
    s.tray = ReadSetting(QStringLiteral("Tray_tp"), QStringLiteral("tp")) == u"T";
    s.vouchers = ReadSetting(QStringLiteral("djq"), QStringLiteral("dj")) == u"T";
    return s;
}

namespace {
// Each settings table keeps one row: the first one is rewritten, or one is added.
void writeSingleRow(Database& main, QStringView table, QStringView stateCol, QStringView valueCol,
                    const QVariant& state, const QVariant& value) {
    const QString t = table.toString();
    // MIN(ID) is NULL only for an empty table, and then a row is inserted. Otherwise the lowest-ID
    // row, which is the one LoadBasicSettings reads, is updated. Table and column names are pasted
    // into the SQL text, so only the tbl:: constants belong here.
    const QVariant first = main.scalar(QStringLiteral("SELECT MIN(ID) FROM ") + t);
    if (first.isNull())
        main.exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(t, stateCol, valueCol), {state, value});
    else
        main.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE ID = ?").arg(t, stateCol, valueCol), {state, value, first});
}
QString onOff(bool on) { return toText(on ? OnOff::On : OnOff::Off); }
QString tf(bool on) { return toText(flagOf(on)); }
} // namespace

Refusal SaveBasicSettings(Database& main, const BasicSettings& s) {
    // All checks run before any write. Points need 1 to kMaxGuests yuan per point, and a zeroing
    // limit must pass amountRefusal; options that are off are not checked.
    if (s.pointsOn && s.yuanPerPoint < 1) return Refusal::because(kPointsMinimumMessage);
    if (s.pointsOn && s.yuanPerPoint > kMaxGuests) return Refusal::because(QStringLiteral("消费积分金额过大！"));
    if (s.zeroingOn) {
        if (const Refusal why = amountRefusal(s.zeroingLimit); why.refused()) return why;
    }
    Transaction tx(main);
    // Options that are off store 0 or a zero Money, which LoadBasicSettings ignores while the
    // state is off.
    writeSingleRow(main, tbl::jfsz::name, tbl::jfsz::pointsState, tbl::jfsz::yuanPerPoint, onOff(s.pointsOn),
                   s.pointsOn ? s.yuanPerPoint : 0);
    writeSingleRow(main, tbl::mlsz::name, tbl::mlsz::zeroingState, tbl::mlsz::zeroingAmount, onOff(s.zeroingOn),
                   (s.zeroingOn ? s.zeroingLimit : Money()).toDb());
    writeSingleRow(main, tbl::jzqzsz::name, tbl::jzqzsz::roundingState, tbl::jzqzsz::roundingMode, onOff(s.roundingOn),
                   tf(s.roundingTruncate));
    // The three table writes commit together. The KW.ini switches are written after the commit, so
    // a failed ini write leaves the store changes in place and only reports the refusal.
    tx.commit();
    if (!WriteSetting(QStringLiteral("Tray_tp"), QStringLiteral("tp"), tf(s.tray)) ||
        !WriteSetting(QStringLiteral("djq"), QStringLiteral("dj"), tf(s.vouchers)))
        return Refusal::because(QStringLiteral("无法写入配置文件KW.ini！"));
    return {};
}

// ---- billing modes ------------------------------------------------------------------------

QString BillingSegmentText(const QString& start, const QString& end, Money price) {
    // Only the first two characters of each time count: "08:30" gives 8, so a segment from "08:30"
    // to "12:00" shows as "8-12点" followed by its price per hour.
    auto hour = [](const QString& t) { return QString::number(t.left(2).toInt()); };
    return hour(start) + QLatin1Char('-') + hour(end) + QStringLiteral("点") + price.toStringTrim() + QStringLiteral("元/小时");
}

QList<QStringList> BillingModeRows(Database& main) {
    QList<QStringList> rows;
    // The built-in free mode comes first, as a row of five cells that all hold its name.
    rows << QStringList(5, kFreeBillingMode);
    for (const Row r : main.query(QStringLiteral("SELECT %1 FROM jflx ORDER BY ID").arg(rec::BillingMode::selectColumns()))) {
        const rec::BillingMode m = rec::BillingMode::fromRow(r);
        QStringList row{m.modeName};
        for (const rec::BillingSegment& s : m.segments)
            row << (s.used ? BillingSegmentText(s.start, s.end, s.pricePerHour) : QString());
        rows << row;
    }
    return rows;
}

Refusal BillingModeEditRefusal(const QString& name) {
    if (name == kFreeBillingMode) return Refusal::because(QStringLiteral("系统计费方式禁止修改！"));
    return {};
}

static const QString kModeInUse = QStringLiteral("此计费方式正在使用，禁止删除！");

Refusal BillingModeDeleteRefusal(Database& main, const QString& name) {
    if (name == kFreeBillingMode) return Refusal::because(QStringLiteral("系统计费方式禁止删除！"));
    // A mode is in use when some row of ctb names it in its 计费方式 column.
    if (!main.query(QStringLiteral("SELECT 1 FROM ctb WHERE 计费方式 = ?"), {name}).isEmpty()) return Refusal::because(kModeInUse);
    return {};
}

Refusal DeleteBillingMode(Database& main, const QString& name) {
    if (const Refusal r = BillingModeDeleteRefusal(main, name); r.refused()) return r;
    // The in-use test is repeated inside the DELETE, so a table given this mode after the check
    // above still stops the deletion. n is the number of rows removed.
    const int n = main.exec(QStringLiteral("DELETE FROM jflx WHERE name = ? AND NOT EXISTS (SELECT 1 FROM ctb WHERE 计费方式 = ?)"),
                            {name, name});
    // If nothing was deleted but the mode still exists, it has become in use. If nothing was
    // deleted and there is no such mode, the deletion counts as done.
    if (n == 0 && !main.query(QStringLiteral("SELECT 1 FROM jflx WHERE name = ?"), {name}).isEmpty())
        return Refusal::because(kModeInUse);
    return {};
}

// ---- printers ---------------------------------------------------------------------------------

Refusal SavePrinter(bool kitchen, const PrinterSettings& p, SessionState& s) {
    // An enabled printer needs a port, and the message names either the kitchen printer or the
    // front printer.
    if (p.isEnabled() && p.port.trimmed().isEmpty())
        return Refusal::because(kitchen ? QStringLiteral("请设置后厨小票打印机端口。") : QStringLiteral("请设置前台小票打印机端口。"));
    for (const QString& v : {p.port, p.title, p.footer1, p.footer2, p.feedLines})
        if (!fitsSetting(v)) return Refusal::because(QStringLiteral("设置内容过长（最多127个字节），请缩短后再保存！"));
    WritePrinterSettings(kitchen, p);
    // Read back what the file now holds, so the session never differs from KW.ini.
    const PrinterSettings stored = ReadPrinterSettings(kitchen);
    // The session copy is replaced only with what was read back, and only when the port (compared
    // trimmed) and the enabled flag match what was asked.
    if (stored.port != p.port.trimmed() || stored.enabled != p.enabled)
        return Refusal::because(QStringLiteral("无法写入配置文件KW.ini！"));
    (kitchen ? s.kitchenPrinter : s.frontPrinter) = stored;
    return {};
}

namespace {
// Gives the number of blank lines to feed after a test print: "3" gives 3, "50" is held at 20, and
// "abc", "0" or "-2" give 0.
int feedCount(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n > 0 ? std::min(n, 20) : 0;   // a typo must not run the roll out
}
} // namespace

ReceiptDoc FrontTestReceipt(const PrinterSettings& p, const QString& operatorName, const QDateTime& at) {
    // Only a width of exactly "58" after trimming counts as narrow; any other value, including an
    // empty one, takes the wide layout.
    const bool narrow = p.width.trimmed() == u"58";
    const int ruleLength = narrow ? 32 : 42;   // the roll's width in half-width characters
    ReceiptDoc d;
    d.title = p.title;
    d.lines << QStringLiteral("前台小票打印机设置成功") << QString(ruleLength, QLatin1Char('='));
    d.lines << (narrow ? QStringLiteral("项目/单价      数量   金额")
                       : QStringLiteral("项目              单价    数量    金额"));
    d.lines << QString(ruleLength, QLatin1Char('-')) << QStringLiteral("******消费商品") << QString(ruleLength, QLatin1Char('='));
    d.lines << QStringLiteral("收银员:") + operatorName
            << QStringLiteral("结账时间:") + at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!p.footer1.isEmpty()) d.lines << p.footer1;
    if (!p.footer2.isEmpty()) d.lines << p.footer2;
    // The loop runs feedCount + 1 times, so "3" adds four empty lines before the closing "." and
    // an invalid count still adds one.
    for (int i = 0; i <= feedCount(p.feedLines); ++i) d.lines << QString();
    d.lines << QStringLiteral(".");
    return d;
}

QByteArray KitchenTestTicket(const PrinterSettings& p) {
    const bool narrow = p.width.trimmed() == u"58";
    const int W = narrow ? 32 : 42;
    // The kitchen ticket is raw bytes: every line after the title starts with ESC followed by '5'
    // and ends in CR LF, and text is converted with ini::toGbk.
    const QByteArray esc5("\x1b" "5"), eol("\r\n");
    QByteArray out;
    auto line = [&](const QByteArray& text) { out += esc5 + text + eol; };
    const QByteArray title = ini::toGbk(p.title);
    // The title is centred with half of the spare bytes as padding: a 10-byte title on the 32-byte
    // narrow roll gets 11 spaces, and a title wider than the roll gets none.
    out += '\n' + QByteArray(std::max<qsizetype>(0, (W - title.size()) / 2), ' ') + title + eol;
    line(ini::toGbk(QStringLiteral("下单小票打印机设置成功")));
    line(QByteArray(W, '='));
    line(ini::toGbk(QStringLiteral("项目")) + QByteArray(24, ' ') + ini::toGbk(QStringLiteral("数量")));
    line(QByteArray(W, '-'));
    line(QByteArray(W, '='));
    if (!p.footer1.isEmpty()) line(ini::toGbk(p.footer1));
    if (!p.footer2.isEmpty()) line(ini::toGbk(p.footer2));
    // Adds feedCount + 1 bare CR LF lines, without the ESC prefix.
    for (int i = 0; i <= feedCount(p.feedLines); ++i) out += eol;
    return out;
}

// ---- data location ---------------------------------------------------------------------------

QString DefaultDataDir() { return programPath(QStringLiteral("data")); }

StoreChoice LoadStoreChoice() {
    StoreChoice c;
    // yxfs picks the kind: "F" means a shared folder with its Path, "P" means a server, and
    // anything else leaves the kind that StoreChoice starts with.
    const QString mode = ReadSetting(QStringLiteral("dt"), QStringLiteral("yxfs")).trimmed().toUpper();
    if (mode == u"F") {
        c.kind = StoreChoice::SharedFolder;
        c.path = ReadSetting(QStringLiteral("dt"), QStringLiteral("Path")).trimmed();
    } else if (mode == u"P") {
        c.kind = StoreChoice::Server;
    }
    // pglj is parsed whatever the kind is, so the server fields stay filled in. It is split on
    // spaces into key=value parts: "host=srv port=5432" gives host "srv" and port "5432". Parts
    // with no '=', with an empty key, or with an unknown key are skipped.
    for (const QString& part : ReadSetting(QStringLiteral("dt"), QStringLiteral("pglj")).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString key = part.left(eq), value = part.mid(eq + 1);
        if (key == u"host") c.host = value;
        else if (key == u"port") c.port = value;
        else if (key == u"dbname") c.dbname = value;
        else if (key == u"user") c.user = value;
    }
    return c;
}

Refusal NetworkPathRefusal(const QString& folder) {
    const QString f = folder.trimmed();
    // A folder counts as a data location only if it holds a file named kwcy.dat.
    if (f.isEmpty() || !QFileInfo(QDir(f).filePath(QStringLiteral("kwcy.dat"))).isFile())
        return Refusal::because(kBadNetworkPathMessage);
    return {};
}

// Empty fields are left out and the rest are trimmed: host "srv", an empty port, dbname "kw" and
// user "u" give "host=srv dbname=kw user=u". The password never goes into this text.
QString PgConnectionText(const StoreChoice& c) {
    QStringList parts;
    auto add = [&](const char* key, const QString& v) {
        if (!v.trimmed().isEmpty()) parts << QString::fromLatin1(key) + QLatin1Char('=') + v.trimmed();
    };
    add("host", c.host);
    add("port", c.port);
    add("dbname", c.dbname);
    add("user", c.user);
    return parts.join(QLatin1Char(' '));
}

QString PgPasswordFile() { return programPath(QStringLiteral("pgpass.conf")); }

namespace {
// libpq's password file escapes ':' and '\' in each field.
QString pgpassField(QString v) {
    // Backslashes are doubled before colons are escaped; in the other order, the backslash just
    // added before each colon would be doubled too.
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return v;
}
} // namespace

bool WritePgPassword(const QString& file, const StoreChoice& c) {
    // The key is host:port:dbname:user: built from escaped fields. Any existing line that starts
    // with it is dropped, so each connection keeps one line, with the new one last. A missing or
    // unreadable file starts from no lines.
    const QString key = QStringList{pgpassField(c.host.trimmed()), pgpassField(c.port.trimmed()),
                                    pgpassField(c.dbname.trimmed()), pgpassField(c.user.trimmed())}
                            .join(QLatin1Char(':')) + QLatin1Char(':');
    QStringList lines;
    {
        QFile in(file);
        if (in.open(QIODevice::ReadOnly))
            for (const QString& l : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (!l.startsWith(key)) lines << l;
    }
    lines << key + pgpassField(c.password);
    // Written under a new name created owner-only, then renamed over the old file: the
    // password is never in a file others can read, not even for a moment.
    const QString tmp = file + QStringLiteral(".new");
    // Any leftover temporary file is removed first, because NewOnly refuses to open a file that
    // already exists.
    QFile::remove(tmp);
    QFile out(tmp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return false;
    const QByteArray data = lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    const bool ok = out.write(data) == data.size() && out.flush();
    out.close();
    // On any failure the temporary file is removed and the old file stays as it was.
    if (!ok || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) { QFile::remove(tmp); return false; }
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(file).constData()) != 0) { QFile::remove(tmp); return false; }
    return true;
}

Refusal SaveStoreChoice(const StoreChoice& c) {
    const QString dt = QStringLiteral("dt");
    bool written = true;
    switch (c.kind) {
    case StoreChoice::Local:
        // A local store needs only the mode value "T".
        written = WriteSetting(dt, QStringLiteral("yxfs"), QStringLiteral("T"));
        break;
    case StoreChoice::SharedFolder: {
        const QString path = c.path.trimmed();
        if (!fitsSetting(path)) return Refusal::because(QStringLiteral("数据库路径过长（最多127个字节），无法保存！"));
        if (const Refusal r = NetworkPathRefusal(path); r.refused()) return r;
        // Because of the short-circuit, Path is not written when writing the mode failed.
        written = WriteSetting(dt, QStringLiteral("yxfs"), QStringLiteral("F")) && WriteSetting(dt, QStringLiteral("Path"), path);
        break;
    }
    case StoreChoice::Server: {
        // Host, database and user are required, and the port must be a number from 1 to 65535.
        if (c.host.trimmed().isEmpty() || c.dbname.trimmed().isEmpty() || c.user.trimmed().isEmpty())
            return Refusal::because(QStringLiteral("请填写服务器、数据库和用户名！"));
        bool portOk = false;
        const int port = c.port.trimmed().toInt(&portOk);
        if (!portOk || port < 1 || port > 65535) return Refusal::because(QStringLiteral("端口号错误！"));
        const QString text = PgConnectionText(c);
        if (!fitsSetting(text)) return Refusal::because(QStringLiteral("数据库连接设置过长（最多127个字节），无法保存！"));
        // An empty password leaves the password file untouched, so a password saved earlier stays
        // in use.
        if (!c.password.isEmpty() && !WritePgPassword(PgPasswordFile(), c))
            return Refusal::because(QStringLiteral("无法写入数据库口令文件！"));
        // The connection text is written before the mode, so the mode switches to "P" only after
        // pglj holds the new text.
        written = WriteSetting(dt, QStringLiteral("pglj"), text) && WriteSetting(dt, QStringLiteral("yxfs"), QStringLiteral("P"));
        break;
    }
    }
    if (!written) return Refusal::because(QStringLiteral("无法写入配置文件KW.ini！"));
    return {};
}

Result<QString> TestPgConnection(const StoreChoice& c) {
    // Returns either a text to show on success or a refusal.
    QString conn = PgConnectionText(c);
    // The typed password reaches libpq through a password file of its own, never a
    // command line or the environment; it goes when the check is done.
    QTemporaryDir dir;
    // A typed password takes precedence over the saved password file; with neither, no passfile is
    // added to the connection text.
    if (!c.password.isEmpty()) {
        const QString file = dir.filePath(QStringLiteral("pgpass"));
        if (!dir.isValid() || !WritePgPassword(file, c)) return Refusal::because(QStringLiteral("无法写入临时口令文件！"));
        conn += QStringLiteral(" passfile=") + file;
    } else if (QFileInfo::exists(PgPasswordFile())) {
        conn += QStringLiteral(" passfile=") + PgPasswordFile();
    }
    try {
        StoreConfig cfg;
        cfg.engine = Engine::PostgreSQL;
        cfg.pgConnection = conn;
        Database db(cfg, false);
        // Version 0 with no tables means a fresh database and is reported as success. A schema
        // newer than kCurrentVersion is refused, and an older one is reported as one to be
        // upgraded.
        const int v = schema::version(db);
        if (v == 0 && !schema::isInitialized(db))
            return QStringLiteral("连接成功。此数据库中还没有本系统的数据表，登录时将自动建立。");
        if (v > schema::kCurrentVersion)
            return Refusal::because(QStringLiteral("连接成功，但数据库版本(%1)高于本程序支持的版本(%2)，请升级软件！").arg(v).arg(schema::kCurrentVersion));
        if (v < schema::kCurrentVersion)
            return QStringLiteral("连接成功。数据库版本(%1)较旧，登录时将自动升级。").arg(v);
        return QStringLiteral("连接成功。");
    } catch (const DbError& e) {
        // Any DbError from connecting or from reading the version becomes a refusal that carries
        // its message.
        return Refusal::because(QStringLiteral("连接失败：") + e.message());
    }
}

} // namespace kw
