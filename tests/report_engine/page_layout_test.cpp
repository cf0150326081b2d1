// The page layout in KWPrint.dll: defaults, a round trip in the file's key order, GBK texts,
// and how loosely written values read.
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include "data/ini_file.h"
#include "data/paths.h"
#include "report_engine/page_layout.h"

using namespace kw;

namespace {

class PageLayoutFile : public testing::Test {
protected:
    // Points the program directory at an empty temporary directory, so KWPrint.dll is read and
    // written there and every test starts with no file.
    void SetUp() override { ASSERT_TRUE(home.isValid()); setProgramDir(home.path()); }
    QString filePath() const { return home.path() + QStringLiteral("/KWPrint.dll"); }
    QByteArray fileBytes() const {
        QFile f(filePath());
        // A file that is missing or can't be opened reads as empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QByteArray& bytes) {
        QFile f(filePath());
        // WriteOnly truncates, so writeFile replaces the whole file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir home;
};

} // namespace

TEST_F(PageLayoutFile, MissingFileOrSectionGivesTheDefaults) {
    // No file exists yet, so every field comes from the defaults.
    const PageLayout l = LoadPageLayout(kGridLayoutName);
    EXPECT_EQ(l.paperSize, 255);
    EXPECT_EQ(l.paperBin, 1);
    EXPECT_EQ(l.width, 11907);
    EXPECT_EQ(l.height, 16840);
    // Orientation 2 is landscape, so pageWidth and pageLength swap width and height: 16840 across
    // and 11907 down.
    EXPECT_EQ(l.orientation, 2);
    EXPECT_TRUE(l.landscape());
    EXPECT_EQ(l.pageWidth(), 16840);
    EXPECT_EQ(l.pageLength(), 11907);
    for (int margin : {l.top, l.bottom, l.left, l.right}) EXPECT_EQ(margin, 567);
    EXPECT_EQ(l.pageTop.height, 170);
    EXPECT_EQ(l.pageBottom.height, 170);
    EXPECT_EQ(l.pageHeadline.height, 850);
    EXPECT_TRUE(l.pageTop.text.isEmpty());
    EXPECT_TRUE(l.pageBottom.text.isEmpty());
    for (const PageLayout::Rows& r : {l.pageGridHeadLine, l.pageGrid}) {
        EXPECT_EQ(r.height, 280);
        EXPECT_EQ(r.lineWidth, 1);
    }
    // Both members are cast to Amount pointers so that one initializer list can cover both.
    for (const PageLayout::Amount* a : {static_cast<const PageLayout::Amount*>(&l.pageAmount),
                                        static_cast<const PageLayout::Amount*>(&l.allAmount)}) {
        EXPECT_EQ(a->height, 280);
        EXPECT_EQ(a->lineWidth, 1);
    }
    EXPECT_TRUE(l.allAmount.autoColWidth);
    EXPECT_FALSE(l.allAmount.autoGridCenter);

    // A file holding only some other section still loads as a default-constructed PageLayout.
    writeFile("[Other]\r\nWidth=100\r\n");
    EXPECT_EQ(LoadPageLayout(kGridLayoutName), PageLayout());
}

TEST_F(PageLayoutFile, SavedLayoutReadsBackInKeyOrderAsGbk) {
    // The other section goes first, so the save must leave the start of the file untouched.
    writeFile("[Other]\r\nWidth=100\r\n");
    PageLayout l;
    l.paperSize = 9;
    l.paperBin = 7;
    l.width = 11906;
    l.height = 16838;
    l.orientation = 1;
    l.left = 300;
    l.right = 301;
    l.top = 302;
    l.bottom = 303;
    l.pageTop = {200, QStringLiteral("制单日期：&date")};
    l.pageBottom = {210, QStringLiteral("第&page页/共&PageCount页")};
    l.pageHeadline = {900, QStringLiteral("营业日报表")};
    l.pageGridHeadLine = {300, 2};
    l.pageGrid = {310, 3};
    l.pageAmount.amountSwitch = true;
    l.pageAmount.amountCol = QStringLiteral("数量^#,##0|金额^￥#,##0.00");
    l.pageAmount.height = 320;
    l.pageAmount.lineWidth = 4;
    l.allAmount.amountSwitch = false;
    l.allAmount.amountCol = QStringLiteral("金额");
    l.allAmount.height = 330;
    l.allAmount.lineWidth = 5;
    l.allAmount.autoColWidth = false;
    l.allAmount.autoGridCenter = true;
    l.paperName = QStringLiteral("A4");
    ASSERT_TRUE(SavePageLayout(kGridLayoutName, l));
    EXPECT_EQ(LoadPageLayout(kGridLayoutName), l);
    EXPECT_EQ(LoadPageLayout(QStringLiteral("mshflexgrid")), l);   // section names ignore case

    // Collects the trimmed, non-empty lines of the section written, matching the header exactly as
    // saved.
    const QList<QByteArray> lines = fileBytes().split('\n');
    QList<QByteArray> section;
    bool inside = false;
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.startsWith('[')) { inside = line == "[MSHFlexGrid]"; continue; }
        if (inside && !line.isEmpty()) section << line;
    }
    // Keys follow a fixed order; text values are compared as GBK bytes through ini::toGbk, and
    // booleans are written True or False.
    const QList<QByteArray> expected = {
        "PaperSize=9", "PaperBin=7", "Width=11906", "Height=16838", "Orientation=1", "Left=300", "Right=301",
        "Top=302", "Bottom=303", "PageTop.Height=200", ini::toGbk(QStringLiteral("PageTop.Text=制单日期：&date")),
        "PageBottom.Height=210", ini::toGbk(QStringLiteral("PageBottom.Text=第&page页/共&PageCount页")),
        "PageHeadline.Height=900", ini::toGbk(QStringLiteral("PageHeadline.Text=营业日报表")),
        "PageGridHeadLine.Height=300", "PageGridHeadLine.LineWidth=2", "PageGrid.Height=310", "PageGrid.LineWidth=3",
        "PageAmount.AmountSwitch=True", ini::toGbk(QStringLiteral("PageAmount.AmountCol=数量^#,##0|金额^￥#,##0.00")),
        "PageAmount.Height=320", "PageAmount.LineWidth=4", "AllAmount.AmountSwitch=False",
        ini::toGbk(QStringLiteral("AllAmount.AmountCol=金额")), "AllAmount.Height=330", "AllAmount.LineWidth=5",
        "AllAmount.AutoColWidth=False", "AllAmount.AutoGridCenter=True", "PaperName=A4"};
    EXPECT_EQ(section, expected);
    // GBK on disk: 营业 is D3 AA D2 B5; the other section is kept.
    EXPECT_TRUE(fileBytes().contains(QByteArray("\xD3\xAA\xD2\xB5", 4)));
    EXPECT_TRUE(fileBytes().startsWith("[Other]\r\nWidth=100\r\n"));

    // Saving again changes values in place and adds no second key.
    l.width = 12000;
    ASSERT_TRUE(SavePageLayout(kGridLayoutName, l));
    EXPECT_EQ(LoadPageLayout(kGridLayoutName).width, 12000);
    // Two matches: the Width in [Other] and the one in this section.
    EXPECT_EQ(fileBytes().count("\nWidth="), 2);
}

TEST_F(PageLayoutFile, LooselyWrittenValues) {
    writeFile("[MSHFlexGrid]\r\n"
              "Width = 12000 \r\n"
              "Height=abc\r\n"
              "Top=300.6\r\n"
              "Left=\r\n"
              "AllAmount.AutoColWidth=0\r\n"
              "AllAmount.AutoGridCenter=-1\r\n"
              "PageAmount.AmountSwitch=true\r\n"
              "AllAmount.AmountSwitch=maybe\r\n"
              "PaperSize=256\r\n");
    const PageLayout l = LoadPageLayout(kGridLayoutName);
    EXPECT_EQ(l.width, 12000);
    EXPECT_EQ(l.height, 16840);                  // not a number: the default
    // 300.6 is rounded to 301, not truncated.
    EXPECT_EQ(l.top, 301);
    // An empty value falls back to the default.
    EXPECT_EQ(l.left, 567);
    EXPECT_FALSE(l.allAmount.autoColWidth);      // a number is True when not 0
    EXPECT_TRUE(l.allAmount.autoGridCenter);
    EXPECT_TRUE(l.pageAmount.amountSwitch);
    // A word other than true reads as False.
    EXPECT_FALSE(l.allAmount.amountSwitch);
    EXPECT_EQ(l.paperSize, kCustomPaperSize);    // the printers' "user-defined" code is the custom one
}

TEST_F(PageLayoutFile, SavingIntoASectionKeepsItsPlaceAndTheOthers) {
    // A key already there is changed where it stands; the missing ones follow the section's
    // last line, before the blank line and the next section.
    writeFile("; printer layouts\r\n[mshflexgrid]\r\nHeight=1\r\nComment=kept\r\n\r\n[Other]\r\nWidth=100\r\n");
    PageLayout l;
    l.height = 16000;
    ASSERT_TRUE(SavePageLayout(kGridLayoutName, l));
    const QList<QByteArray> lines = fileBytes().split('\n');
    ASSERT_GE(lines.size(), 36);
    EXPECT_EQ(lines[0], "; printer layouts\r");
    EXPECT_EQ(lines[1], "[mshflexgrid]\r");
    EXPECT_EQ(lines[2], "Height=16000\r");
    EXPECT_EQ(lines[3], "Comment=kept\r");
    EXPECT_EQ(lines[4], "PaperSize=255\r");
    EXPECT_EQ(lines[5], "PaperBin=1\r");
    EXPECT_EQ(lines[6], "Width=11907\r");
    EXPECT_EQ(lines[7], "Orientation=2\r");
    EXPECT_EQ(lines[31], "AllAmount.AutoGridCenter=False\r");
    // The empty PaperName is still written, as a bare key.
    EXPECT_EQ(lines[32], "PaperName=\r");
    // The blank line before [Other] stays after the added keys.
    EXPECT_EQ(lines[33], "\r");
    EXPECT_EQ(lines[34], "[Other]\r");
    EXPECT_EQ(lines[35], "Width=100\r");
    // The extra Comment key doesn't disturb loading, and [Other] still reads its own Width.
    EXPECT_EQ(LoadPageLayout(kGridLayoutName), l);
    EXPECT_EQ(LoadPageLayout(QStringLiteral("Other")).width, 100);
}
