// KW.ini and profile files: GBK text, the 127-byte limit, defaults, and the store location.
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include "data/ini_file.h"
#include "data/paths.h"
#include "data/settings.h"

using namespace kw;

// Each test runs against a fresh temporary directory set as the program directory, so KW.ini and
// relatively named profiles are created there and removed with it.
class SettingsFile : public testing::Test {
protected:
    // The program directory must be set before any setting is read or written, or those calls
    // would not use this test's directory.
    void SetUp() override { ASSERT_TRUE(home.isValid()); setProgramDir(home.path()); }
    // Returns the raw bytes on disk, so a test can check the file's encoding rather than the
    // decoded text; a missing file yields an empty array.
    QByteArray iniBytes() { QFile f(home.path() + QStringLiteral("/KW.ini")); f.open(QIODevice::ReadOnly); return f.readAll(); }
    QTemporaryDir home;
};

TEST_F(SettingsFile, MissingFileGivesTheStationDefaults) {
    SessionState s;
    // A value set beforehand shows that loading from a missing file overwrites it with the default
    // instead of keeping it.
    s.warehouseName = QStringLiteral("x");
    LoadStationSettings(s);
    EXPECT_EQ(s.warehouseName, QStringLiteral("总仓库"));
    EXPECT_EQ(s.departmentName, QStringLiteral("总台"));
    EXPECT_EQ(s.voucherEnabled, QStringLiteral("F"));
    for (const PrinterSettings* p : {&s.frontPrinter, &s.kitchenPrinter}) {
        EXPECT_FALSE(p->isEnabled());
        EXPECT_EQ(p->width, QStringLiteral("58"));
        EXPECT_EQ(p->feedLines, QStringLiteral("0"));
    }
    EXPECT_EQ(s.kitchenPrinter.printOnExit, QStringLiteral("0"));
    // With no KW.ini, the store falls back to a local "data" folder under the program directory.
    const StoreLocation loc = ReadStoreLocation();
    EXPECT_EQ(loc.kind, StoreLocation::LocalDir);
    EXPECT_EQ(loc.dataDir, home.path() + QStringLiteral("/data"));
}

TEST_F(SettingsFile, ValuesAreCutTo127BytesWithoutSplittingACharacter) {
    const QString ascii(130, QLatin1Char('a'));
    WriteSetting(QStringLiteral("qtdy"), QStringLiteral("qtbt"), ascii);
    // 130 ASCII characters are 130 bytes, so 127 are kept.
    EXPECT_EQ(ReadSetting(QStringLiteral("qtdy"), QStringLiteral("qtbt")), ascii.left(127));

    const QString chinese(64, QChar(0x83DC));   // 菜 x64 = 128 GBK bytes
    WriteSetting(QStringLiteral("qtdy"), QStringLiteral("qtqz1"), chinese);
    // Keeping 127 of the 128 bytes would end halfway through a two-byte character, so the 64th is
    // dropped whole and 126 bytes remain.
    EXPECT_EQ(ReadSetting(QStringLiteral("qtdy"), QStringLiteral("qtqz1")), chinese.left(63));
    // The file itself is GBK: 菜 is B2 CB.
    EXPECT_TRUE(iniBytes().contains(QByteArray("qtqz1=\xB2\xCB\xB2\xCB", 10)));
}

TEST_F(SettingsFile, WritesKeepOtherKeysAndSections) {
    QFile f(home.path() + QStringLiteral("/KW.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[dt]\r\nyxfs=F\r\nPath=/srv/kw\r\n\r\n[long_ck]\r\nck=\xB6\xFE\xC2\xA5\r\n");   // 二楼
    f.close();
    // "DT"/"PATH" differ in case from the existing [dt]/Path yet update them: the file still has
    // one [dt], and the location reads the new path.
    WriteSetting(QStringLiteral("DT"), QStringLiteral("PATH"), QStringLiteral("/srv/kw2/"));
    WriteSetting(QStringLiteral("curr"), QStringLiteral("cr"), QStringLiteral("200.5"));
    EXPECT_EQ(ReadSetting(QStringLiteral("long_ck"), QStringLiteral("ck")), QStringLiteral("二楼"));
    EXPECT_EQ(ReadSetting(QStringLiteral("curr"), QStringLiteral("cr")), QStringLiteral("200.5"));
    EXPECT_EQ(ReadSetting(QStringLiteral("dt"), QStringLiteral("nothing")), QString());
    const StoreLocation loc = ReadStoreLocation();
    EXPECT_EQ(loc.kind, StoreLocation::NetworkDir);
    // The trailing slash written above is dropped from the data directory.
    EXPECT_EQ(loc.dataDir, QStringLiteral("/srv/kw2"));
    EXPECT_EQ(iniBytes().count("[dt]"), 1);
}

TEST_F(SettingsFile, ProfilesByRelativeAndAbsoluteName) {
    QTemporaryDir elsewhere;
    const QString abs = elsewhere.path() + QStringLiteral("/layout.ini");
    WriteProfile(QStringLiteral("页面"), QStringLiteral("top"), QStringLiteral("10"), QStringLiteral("KWPrint.dll"));
    WriteProfile(QStringLiteral("页面"), QStringLiteral("top"), QStringLiteral("20"), abs);
    // A relative profile name resolves against the program directory, whatever its extension.
    EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("/KWPrint.dll")));
    EXPECT_EQ(ReadProfile(QStringLiteral("页面"), QStringLiteral("top"), QStringLiteral("0"), QStringLiteral("KWPrint.dll")), QStringLiteral("10"));
    EXPECT_EQ(ReadProfile(QStringLiteral("页面"), QStringLiteral("top"), QStringLiteral("0"), abs), QStringLiteral("20"));
    // A key missing from the profile returns the caller's default.
    EXPECT_EQ(ReadProfile(QStringLiteral("页面"), QStringLiteral("left"), QStringLiteral("5"), abs), QStringLiteral("5"));
}
