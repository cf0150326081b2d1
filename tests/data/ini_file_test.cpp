// The INI file class: one read, keys got and set in memory, one save; GBK on disk, names
// matched in any case, values trimmed, and every line it was not asked to change kept.
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include "data/ini_file.h"

using namespace kw;

namespace {

class IniFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path() const { return dir.filePath(QStringLiteral("t.ini")); }
    void write(const QByteArray& bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

// 二楼 in GBK: B6 FE C2 A5.
const QByteArray kFile("; 注释\r\n[dt]\r\n  yxfs = F \r\nPath=\"/srv/kw\"\r\n\r\n[long_ck]\r\nck=\xB6\xFE\xC2\xA5\r\n[Empty]\r\n");

TEST_F(IniFileTest, LookupIgnoresCaseTrimsAndReadsGbk) {
    write(kFile);
    const IniFile ini(path());
    struct Case { const char* section; const char* key; std::optional<QString> value; };
    const Case cases[] = {
        {"dt", "yxfs", QStringLiteral("F")},                 // blanks around key and value
        {"DT", "YXFS", QStringLiteral("F")},
        {"dt", "path", QStringLiteral("/srv/kw")},           // quotes removed
        {"LONG_CK", "Ck", QStringLiteral("二楼")},
        {"long_ck", "yxfs", std::nullopt},                   // a key of another section
        {"empty", "x", std::nullopt},
        {"nothing", "ck", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.value(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), c.value) << c.section << "/" << c.key;
    // A value cut to its bytes never splits a character: 二 is two bytes.
    EXPECT_EQ(ini.value(QStringLiteral("long_ck"), QStringLiteral("ck"), 3), QStringLiteral("二"));
}

TEST_F(IniFileTest, SetChangesOnlyItsLinesAndSavesOnce) {
    write(kFile);
    IniFile ini(path());
    ini.setValue(QStringLiteral("DT"), QStringLiteral("PATH"), QStringLiteral("/srv/新"));   // replaced, in its place
    ini.setValue(QStringLiteral("long_ck"), QStringLiteral("bm"), QStringLiteral("厨房"));   // added after the section's last line
    ini.setValue(QStringLiteral("curr"), QStringLiteral("cr"), QStringLiteral("200.5"));    // a new section at the end
    EXPECT_EQ(bytes(), kFile);                                                              // nothing written before save()
    EXPECT_EQ(ini.value(QStringLiteral("dt"), QStringLiteral("path")), QStringLiteral("/srv/新"));
    ASSERT_TRUE(ini.save());
    const QByteArray expected = "; 注释\r\n[dt]\r\n  yxfs = F \r\n" + ini::toGbk(QStringLiteral("PATH=/srv/新")) +
                                "\r\n\r\n[long_ck]\r\nck=\xB6\xFE\xC2\xA5\r\n" + ini::toGbk(QStringLiteral("bm=厨房")) +
                                "\r\n[Empty]\r\n\r\n[curr]\r\ncr=200.5\r\n";
    EXPECT_EQ(bytes(), expected);
    // What was saved reads back the same in a new object.
    const IniFile again(path());
    EXPECT_EQ(again.value(QStringLiteral("long_ck"), QStringLiteral("BM")), QStringLiteral("厨房"));
    EXPECT_EQ(again.value(QStringLiteral("curr"), QStringLiteral("cr")), QStringLiteral("200.5"));
}

TEST_F(IniFileTest, AMissingFileReadsEmptyAndIsCreatedOnSave) {
    IniFile ini(path());
    EXPECT_EQ(ini.value(QStringLiteral("dt"), QStringLiteral("yxfs")), std::nullopt);
    ini.setValue(QStringLiteral("页面"), QStringLiteral("top"), QStringLiteral("10"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(bytes(), ini::toGbk(QStringLiteral("[页面]\r\ntop=10\r\n")));
    // A folder that does not exist cannot be written: false, not an exception.
    EXPECT_FALSE(IniFile(dir.filePath(QStringLiteral("no/such/t.ini"))).save());
}

} // namespace
