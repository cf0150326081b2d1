// "页面设置" driven offscreen with a printer of our own making: paper choice, the rules by which
// lengths are taken or refused, units, the text lists, the total switches, no printer, and the
// preview laid out again on "确定" and left alone on "取消".
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "data/paths.h"
#include "report_engine/page_layout.h"
#include "report_engine/page_setup.h"
#include "report_engine/page_setup_dialog.h"
#include "report_engine/print_preview_dialog.h"
#include "report_engine/report_layout.h"
#include "support/gui_support.h"

using namespace kw;

namespace {

// A4, Letter and A3 with the extents of the A3, then "自定义...".
PrinterPapers testPrinter() {
    PrinterPapers p;
    p.printerName = QStringLiteral("测试打印机");
    // Each entry is a name, a paper code, then width and height in twips; the custom entry comes
    // last, and the extents set below equal the A3 entry.
    p.papers = {{QStringLiteral("A4"), 9, 11907, 16840},
                {QStringLiteral("Letter"), 1, 12240, 15840},
                {QStringLiteral("A3"), 8, 16840, 23814},
                customPaperEntry()};
    p.sources = {{QStringLiteral("上层纸盒"), 1}, {QStringLiteral("手动进纸"), 4}};
    // Typed custom sizes are clamped into 4000 to 16840 across and 5000 to 23814 down. For
    // example, 1 cm by 2 cm (567 by 1134 twips) is taken as 4000 by 5000, and 50 cm by 50 cm as
    // the A3 extents.
    p.minWidth = 4000;
    p.minLength = 5000;
    p.maxWidth = 16840;
    p.maxLength = 23814;
    return p;
}

// Code 9 picks the A4 entry of testPrinter; orientation 1 is portrait and 2 landscape, as the
// radio buttons set them. Width and height keep PageLayout's defaults.
PageLayout portraitA4() {
    PageLayout l;
    l.paperSize = 9;
    l.orientation = 1;
    return l;
}

// In order: title, page-total column spec, page totals on, grand-total spec, grand total on.
// TextListsSwitchesAndColumnOptions passes false in third place, and its page-total switch then
// opens unticked.
const PageSetupTexts kTexts{QStringLiteral("营业日报表"), QStringLiteral("金额^0.00"), true, QStringLiteral("金额"), true};

class PageSetupGui : public testing::Test {
protected:
    // Points the program directory at a fresh temporary folder, so KWPrint.dll, the file
    // SavePageLayout writes, starts absent in every test.
    void SetUp() override { ASSERT_TRUE(home.isValid()); setProgramDir(home.path()); }
    QByteArray layoutFile() const {
        QFile f(home.path() + QStringLiteral("/KWPrint.dll"));
        // An absent file reads as an empty array, which is how NoPrinterNoScreen shows that
        // nothing was written.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir home;
};

template <class T> T* child(QWidget& w, const char* name) {
    // Looks the widget up by object name; EXPECT rather than ASSERT records a failure naming the
    // widget and lets the test go on.
    T* c = w.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(c) << name;
    return c;
}

QLineEdit* edit(QWidget& w, const char* name) { return child<QLineEdit>(w, name); }

// Types over the whole field and, unless told otherwise, leaves it.
void type(QLineEdit* e, const QString& text, bool leave = true) {
    // Selecting first makes the typed text replace the whole field, unit suffix included.
    // editingFinished is emitted by hand because no focus change happens here; without it the text
    // stays typed but unread, which the refusal checks rely on.
    e->selectAll();
    QTest::keyClicks(e, text);
    if (leave) emit e->editingFinished();
}

// The combo's indexes follow LengthUnit, listed as 厘米, 英寸, 像素, 缇.
void chooseUnit(PageSetupDialog& d, LengthUnit unit) { child<QComboBox>(d, "unit")->setCurrentIndex(int(unit)); }

} // namespace

TEST_F(PageSetupGui, PaperChoiceSetsTheSizeAndWhetherItCanBeTyped) {
    PageSetupDialog d(testPrinter(), kGridLayoutName, PageLayout{}, kTexts);
    auto* paper = child<QComboBox>(d, "paper");
    QLineEdit* width = edit(d, "paperWidth");
    QLineEdit* height = edit(d, "paperHeight");
    // The default layout is a custom size: the last entry, its size typed in.
    EXPECT_EQ(paper->currentIndex(), 3);
    EXPECT_EQ(paper->currentText(), QStringLiteral("自定义..."));
    EXPECT_TRUE(width->isEnabled());
    EXPECT_EQ(width->text(), QStringLiteral("21.00 cm"));
    EXPECT_EQ(height->text(), QStringLiteral("29.70 cm"));

    // entry is the combo index; code, width and height are what the layout must then hold; the
    // shown fields are the field texts in centimetres; typed says whether the size fields are
    // enabled.
    struct Case { int entry; int code; int width, height; const char* shownWidth; const char* shownHeight; bool typed; };
    const Case cases[] = {
        {0, 9, 11907, 16840, "21.00 cm", "29.70 cm", false},
        {1, 1, 12240, 15840, "21.59 cm", "27.94 cm", false},
        {2, 8, 16840, 23814, "29.70 cm", "42.00 cm", false},
        {3, kCustomPaperSize, 11907, 16863, "21.00 cm", "29.74 cm", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Index 1 comes before entry 0 and index 0 before the rest, so each pass is a real change
        // and the dialog's change handler runs. Choosing the entry that is already current would
        // test nothing.
        paper->setCurrentIndex(1 - qMin(c.entry, 1));           // from another entry, so the choice changes
        paper->setCurrentIndex(c.entry);
        // The custom entry resets to 11907 by 16863 rather than keeping the A4 size chosen just
        // before, and only it enables the size fields.
        EXPECT_EQ(d.layout().paperSize, c.code);
        EXPECT_EQ(d.layout().width, c.width);
        EXPECT_EQ(d.layout().height, c.height);
        // Shown at 567 twips to the centimetre with two decimals: Letter's 12240 twips are 21.587
        // cm, shown as 21.59 cm.
        EXPECT_EQ(width->text(), QString::fromUtf8(c.shownWidth));
        EXPECT_EQ(height->text(), QString::fromUtf8(c.shownHeight));
        EXPECT_EQ(width->isEnabled(), c.typed);
        EXPECT_EQ(height->isEnabled(), c.typed);
    }

    // A typed custom size stays within the printer's extents.
    struct Typed { const char* width; const char* height; int takenWidth, takenHeight; };
    // 20 cm is 20 × 567 = 11340; 25.5 cm is 14458.5, rounded to 14459.
    const Typed typed[] = {{"50", "50", 16840, 23814}, {"1", "2", 4000, 5000}, {"20", "25.5", 11340, 14459}};
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.width);
        type(width, QString::fromUtf8(t.width));
        type(height, QString::fromUtf8(t.height));
        EXPECT_EQ(d.layout().width, t.takenWidth);
        EXPECT_EQ(d.layout().height, t.takenHeight);
        // After clamping, the field shows the length taken, not the figure typed.
        EXPECT_EQ(width->text(), formatLength(t.takenWidth, LengthUnit::Centimetre, 15));
    }

    // A stored standard code chooses its entry, a code the printer lacks chooses none.
    PageLayout letter;
    // Code 1 picks Letter, and paper bin 4 picks the source whose value is 4, 手动进纸; a standard
    // paper keeps the size fields disabled.
    letter.paperSize = 1;
    letter.paperBin = 4;
    PageSetupDialog withLetter(testPrinter(), kGridLayoutName, letter, kTexts);
    EXPECT_EQ(child<QComboBox>(withLetter, "paper")->currentText(), QStringLiteral("Letter"));
    EXPECT_FALSE(edit(withLetter, "paperWidth")->isEnabled());
    EXPECT_EQ(child<QComboBox>(withLetter, "source")->currentText(), QStringLiteral("手动进纸"));
    PageLayout unknown;
    // Neither code 70 nor bin 9 is listed, so both combos show no choice (-1) instead of falling
    // back to an entry. Choosing the first source later sets bin 1 from that source's value.
    unknown.paperSize = 70;
    unknown.paperBin = 9;
    PageSetupDialog withUnknown(testPrinter(), kGridLayoutName, unknown, kTexts);
    EXPECT_EQ(child<QComboBox>(withUnknown, "paper")->currentIndex(), -1);
    EXPECT_EQ(child<QComboBox>(withUnknown, "source")->currentIndex(), -1);
    child<QComboBox>(withUnknown, "source")->setCurrentIndex(0);
    EXPECT_EQ(withUnknown.layout().paperBin, 1);
}

// Printers list some papers under two names with one code (CUPS: "ANSI A" and "US Letter",
// both code 1): the screen opens again on the name chosen, also after the layout went
// through KWPrint.dll; a layout saved before names were kept opens on the first of them.
TEST_F(PageSetupGui, PaperSharingACodeReopensUnderTheNameChosen) {
    PrinterPapers printer = testPrinter();
    // Inserted at index 1, ahead of Letter, which is renamed: two entries now carry code 1, and
    // ANSI A is the first of them.
    printer.papers.insert(1, {QStringLiteral("ANSI A"), 1, 12240, 15840});
    printer.papers[2].name = QStringLiteral("US Letter");
    for (const char* name : {"US Letter", "ANSI A"}) {
        SCOPED_TRACE(name);
        // Opening on A4 makes the choice below a real change for both names.
        PageSetupDialog d(printer, kGridLayoutName, portraitA4(), kTexts);
        auto* paper = child<QComboBox>(d, "paper");
        paper->setCurrentIndex(paper->findText(QString::fromUtf8(name)));
        ASSERT_EQ(d.layout().paperSize, 1);
        // Reopening from the dialog's own layout must land on the same name, so the layout has to
        // carry the chosen name as well as the code, which alone fits two entries.
        PageSetupDialog again(printer, kGridLayoutName, d.layout(), kTexts);
        EXPECT_EQ(child<QComboBox>(again, "paper")->currentText(), QString::fromUtf8(name));
        // Saved and loaded again, the name must survive the file too.
        ASSERT_TRUE(SavePageLayout(kGridLayoutName, d.layout()));
        PageSetupDialog fromFile(printer, kGridLayoutName, LoadPageLayout(kGridLayoutName), kTexts);
        EXPECT_EQ(child<QComboBox>(fromFile, "paper")->currentText(), QString::fromUtf8(name));
    }
    // A code with no name behind it falls to the first entry with that code.
    PageLayout unnamed = portraitA4();
    unnamed.paperSize = 1;
    PageSetupDialog old(printer, kGridLayoutName, unnamed, kTexts);
    EXPECT_EQ(child<QComboBox>(old, "paper")->currentText(), QStringLiteral("ANSI A"));
}

TEST_F(PageSetupGui, MarginsMustLeaveThePaper) {
    // Entered one after the other: the first is taken, the second refused when the two no
    // longer fit across (or down) the paper as it is printed.
    struct Case { bool landscape; const char* first; const char* second; const char* typedFirst; const char* typedSecond;
                  int first_, second_; };
    // Portrait A4 is 11907 across and 16840 down. Left 6000 plus right 6000 makes 12000, more than
    // 11907, so right is refused and keeps its former 567; 5953 + 5954 = 11907 passes. Down the
    // page, 8420 + 8421 = 16841 is refused and 8420 + 8420 passes. Landscape turns the 11907
    // downward, so 6000 + 6000 down is refused.
    const Case cases[] = {
        {false, "left", "right", "6000", "6000", 6000, 567},
        {false, "left", "right", "5953", "5954", 5953, 5954},      // 11907: not greater, taken
        {true, "left", "right", "6000", "6000", 6000, 6000},       // across landscape A4: 16840
        {false, "top", "bottom", "8420", "8421", 8420, 567},
        {false, "top", "bottom", "8420", "8420", 8420, 8420},
        {true, "top", "bottom", "6000", "6000", 6000, 567},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.typedFirst + "+" + c.typedSecond + (c.landscape ? " landscape" : ""));
        PageLayout l = portraitA4();
        // Only the orientation changes; width and height stay, so the dialog must work out the
        // printed direction itself.
        l.orientation = c.landscape ? 2 : 1;
        PageSetupDialog d(testPrinter(), kGridLayoutName, l, kTexts);
        chooseUnit(d, LengthUnit::Twip);
        type(edit(d, c.first), QString::fromUtf8(c.typedFirst));
        type(edit(d, c.second), QString::fromUtf8(c.typedSecond));
        const PageLayout& got = d.layout();
        const bool vertical = QByteArray(c.first) == "top";
        EXPECT_EQ(vertical ? got.top : got.left, c.first_);
        EXPECT_EQ(vertical ? got.bottom : got.right, c.second_);
        // The refused field shows its earlier value again, formatted in twips.
        EXPECT_EQ(edit(d, c.second)->text(), formatLength(c.second_, LengthUnit::Twip, 15));
    }

    // Both typed before either is left: both show their old values again.
    PageSetupDialog d(testPrinter(), kGridLayoutName, portraitA4(), kTexts);
    chooseUnit(d, LengthUnit::Twip);
    // Left is typed but not left. Right 6000 with the stored left 567 would fit, so its refusal
    // shows the check counts left's pending 6000; both fields, the pending one included, then go
    // back to 567.
    type(edit(d, "left"), QStringLiteral("6000"), false);
    type(edit(d, "right"), QStringLiteral("6000"));
    EXPECT_EQ(d.layout().left, 567);
    EXPECT_EQ(d.layout().right, 567);
    EXPECT_EQ(edit(d, "left")->text(), QStringLiteral("567 Twip"));
}

TEST_F(PageSetupGui, RowAndBandHeightsAreRefusedWhole) {
    struct Case { const char* field; const char* typed; int taken; };
    // Row heights stop at 2000 and must be above 0. A refused height shows its former value, here
    // the default: 280 for rows, 170 for the page-top band, 850 for the title. The title is
    // weighed against the printer's 23814 maximum length, not A4's 16840, so 23500 plus the two
    // 170 bands makes 23840 and is refused.
    const Case rows[] = {
        {"gridHeight", "2000", 2000},
        {"gridHeight", "2001", 280},
        {"pageAmountHeight", "2001", 280},
        {"gridHeight", "0", 280},
        {"gridHeight", "", 280},                    // emptied: shows "0", and 0 is refused
        {"allAmountHeight", "1,999", 1999},
        {"pageTopHeight", "0", 170},
        {"titleHeight", "20000", 20000},            // the three bands: 20340 of the A3's 23814
        {"titleHeight", "23500", 850},
    };
    for (const Case& c : rows) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.typed);
        PageSetupDialog d(testPrinter(), kGridLayoutName, portraitA4(), kTexts);
        chooseUnit(d, LengthUnit::Twip);
        QLineEdit* e = edit(d, c.field);
        e->selectAll();
        // The empty case erases with Backspace instead of typing, and the field then holds 0
        // rather than no text.
        if (*c.typed) {
            QTest::keyClicks(e, QString::fromUtf8(c.typed));
        } else {
            QTest::keyClick(e, Qt::Key_Backspace);
            EXPECT_EQ(e->text(), QStringLiteral("0"));
        }
        emit e->editingFinished();
        // The field ends showing the length taken, in twips: the typed one if accepted (1,999
        // reads as 1999), otherwise the former value.
        EXPECT_EQ(e->text(), formatLength(c.taken, LengthUnit::Twip, 15));
    }

    // A refused row height restores all four rows, also one typed and not yet left.
    PageSetupDialog d(testPrinter(), kGridLayoutName, portraitA4(), kTexts);
    chooseUnit(d, LengthUnit::Twip);
    // Head height is typed and left pending, and the refused grid height throws it away too. In
    // the second round, the accepted 2000 commits the pending 300 as well.
    type(edit(d, "headHeight"), QStringLiteral("300"), false);
    type(edit(d, "gridHeight"), QStringLiteral("2001"));
    EXPECT_EQ(d.layout().pageGridHeadLine.height, 280);
    EXPECT_EQ(d.layout().pageGrid.height, 280);
    EXPECT_EQ(edit(d, "headHeight")->text(), QStringLiteral("280 Twip"));
    type(edit(d, "headHeight"), QStringLiteral("300"), false);
    type(edit(d, "gridHeight"), QStringLiteral("2000"));
    EXPECT_EQ(d.layout().pageGridHeadLine.height, 300);
    EXPECT_EQ(d.layout().pageGrid.height, 2000);
}

TEST_F(PageSetupGui, UnitsShowEveryLengthAndOnlyTypedFiguresAreRead) {
    PageLayout l = portraitA4();
    // 1134 twips is exactly 2 cm; right keeps PageLayout's 567, which is 1.00 cm.
    l.left = 1134;
    PageSetupDialog d(testPrinter(), kGridLayoutName, l, kTexts);
    QLineEdit* left = edit(d, "left");
    QLineEdit* right = edit(d, "right");
    QStringList units;
    for (int i = 0; i < child<QComboBox>(d, "unit")->count(); ++i) units << child<QComboBox>(d, "unit")->itemText(i);
    EXPECT_EQ(units, (QStringList{"厘米", "英寸", "像素", "缇"}));
    EXPECT_EQ(child<QComboBox>(d, "unit")->currentText(), QStringLiteral("厘米"));
    EXPECT_EQ(right->text(), QStringLiteral("1.00 cm"));
    chooseUnit(d, LengthUnit::Inch);
    // 567 / 1440 = 0.394 in, and A4's 16840 / 1440 = 11.694 in, both shown rounded to two
    // decimals.
    EXPECT_EQ(right->text(), QStringLiteral("0.39 in"));
    EXPECT_EQ(edit(d, "paperHeight")->text(), QStringLiteral("11.69 in"));
    // Leaving a field without typing keeps the length behind the rounded figure.
    emit right->editingFinished();
    // Read from its text, 0.39 in would give 562 (see parseLength's cases), so the untouched field
    // must not be parsed.
    EXPECT_EQ(d.layout().right, 567);
    chooseUnit(d, LengthUnit::Twip);
    EXPECT_EQ(left->text(), QStringLiteral("1,134 Twip"));
    // Clicking the field selects its figure; typed over, the unit stays: "1,200 Twip" reads as written.
    d.show();
    // The dialog must be shown for the click to land; a click near the right end selects only the
    // figure, not the Twip suffix.
    QTest::mouseClick(left, Qt::LeftButton, {}, QPoint(left->width() - 4, left->height() / 2));
    EXPECT_EQ(left->selectedText(), QStringLiteral("1,134"));
    // Selecting the five characters of 1,134 and typing over them leaves the suffix in place, and
    // the digit group is read as written.
    left->setSelection(0, 5);
    QTest::keyClicks(left, QStringLiteral("1,200"));
    EXPECT_EQ(left->text(), QStringLiteral("1,200 Twip"));
    emit left->editingFinished();
    EXPECT_EQ(d.layout().left, 1200);
    // Letters are not taken; a line width takes digits only.
    type(left, QStringLiteral("7x0.5.1"), false);
    EXPECT_EQ(left->text(), QStringLiteral("70.51"));
    // The line width is a plain whole number: both the letter and the point are dropped, so 3a.2
    // becomes 32 and is taken.
    type(edit(d, "gridLineWidth"), QStringLiteral("3a.2"));
    EXPECT_EQ(edit(d, "gridLineWidth")->text(), QStringLiteral("32"));
    EXPECT_EQ(d.layout().pageGrid.lineWidth, 32);
    chooseUnit(d, LengthUnit::Pixel);
    // Pixels use the dialog's own dpi, with 1440 / logicalDpiX twips per pixel. At 96 dpi that is
    // 15, and 567 twips show as 38 Pix (37.8 rounded).
    EXPECT_EQ(right->text(), QStringLiteral("%1 Pix").arg(qRound(567 / (1440.0 / d.logicalDpiX()))));
}

TEST_F(PageSetupGui, TextListsSwitchesAndColumnOptions) {
    PageLayout l = portraitA4();
    // &UserData is the page-top text of 默认设置, while 页脚自定 is no entry's text, so the lists open on
    // 默认设置 and on 尚未设置.
    l.pageTop.text = QStringLiteral("&UserData");
    l.pageBottom.text = QStringLiteral("页脚自定");
    PageSetupDialog d(testPrinter(), kGridLayoutName, l, {QStringLiteral("营业日报表"), QStringLiteral("金额^0.00"), false,
                                                          QStringLiteral("金额"), true});
    auto* top = child<QComboBox>(d, "pageTopList");
    auto* bottom = child<QComboBox>(d, "pageBottomList");
    QStringList entries;
    for (int i = 0; i < top->count(); ++i) entries << top->itemText(i);
    // 尚未设置 is not one of the entries; the list shows it as its text when the layout's text matches
    // none.
    EXPECT_EQ(entries, (QStringList{"默认设置", "制单日期", "制单时间", "共page页", "第page页"}));
    EXPECT_EQ(top->currentText(), QStringLiteral("默认设置"));
    EXPECT_EQ(bottom->currentText(), QStringLiteral("尚未设置"));
    EXPECT_EQ(edit(d, "pageBottomText")->text(), QStringLiteral("页脚自定"));
    EXPECT_EQ(edit(d, "titleText")->text(), QStringLiteral("营业日报表"));

    // Each entry sets its own text for the page top and the page bottom.
    const std::pair<const char*, const char*> topTexts[] = {{"制单时间", "制单时间：&time"}, {"默认设置", "&UserData"}};
    for (const auto& [entry, text] : topTexts) {
        top->setCurrentIndex(top->findText(QString::fromUtf8(entry)));
        // setCurrentIndex does not emit activated, which Qt sends only for a user's pick, so it is
        // emitted by hand.
        emit top->activated(top->currentIndex());
        EXPECT_EQ(d.layout().pageTop.text, QString::fromUtf8(text));
        EXPECT_EQ(edit(d, "pageTopText")->text(), QString::fromUtf8(text));
    }
    const std::pair<const char*, const char*> bottomTexts[] = {
        {"默认设置", "第&page页/共&PageCount页"}, {"制单时间", "制单时间：&now"}, {"共page页", "共&PageCount页"}};
    for (const auto& [entry, text] : bottomTexts) {
        bottom->setCurrentIndex(bottom->findText(QString::fromUtf8(entry)));
        emit bottom->activated(bottom->currentIndex());
        EXPECT_EQ(d.layout().pageBottom.text, QString::fromUtf8(text));
    }
    // Typed into the list: an entry's name chooses it, other text is the text itself.
    bottom->setEditText(QStringLiteral("第page页"));
    emit bottom->lineEdit()->editingFinished();
    EXPECT_EQ(d.layout().pageBottom.text, QStringLiteral("第&page页"));
    bottom->setEditText(QStringLiteral("打印于&Date"));
    emit bottom->lineEdit()->editingFinished();
    EXPECT_EQ(d.layout().pageBottom.text, QStringLiteral("打印于&Date"));
    EXPECT_EQ(bottom->currentText(), QStringLiteral("尚未设置"));
    // Typed into the text field, and the list follows.
    edit(d, "pageTopText")->setText(QStringLiteral("制单日期：&date"));
    emit edit(d, "pageTopText")->editingFinished();
    EXPECT_EQ(d.layout().pageTop.text, QStringLiteral("制单日期：&date"));
    EXPECT_EQ(top->currentText(), QStringLiteral("制单日期"));

    // The total switches enable their column names.
    auto* pageSwitch = child<QCheckBox>(d, "pageAmountSwitch");
    QLineEdit* pageCol = edit(d, "pageAmountCol");
    // Page totals open off, following the texts passed above, which disables the column field;
    // grand totals open on.
    EXPECT_FALSE(pageSwitch->isChecked());
    EXPECT_FALSE(pageCol->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(d, "allAmountSwitch")->isChecked());
    EXPECT_TRUE(edit(d, "allAmountCol")->isEnabled());
    // Ticking the switch fills the column with the page spec the dialog was opened with, 金额^0.00.
    pageSwitch->setChecked(true);
    EXPECT_TRUE(pageCol->isEnabled());
    EXPECT_TRUE(d.layout().pageAmount.amountSwitch);
    EXPECT_EQ(d.layout().pageAmount.amountCol, QStringLiteral("金额^0.00"));
    pageCol->setText(QStringLiteral("数量^#,##0"));
    emit pageCol->editingFinished();
    EXPECT_EQ(d.layout().pageAmount.amountCol, QStringLiteral("数量^#,##0"));
    // Unticking clears the layout's column, while texts() keeps the grand-total spec and only
    // turns its flag off.
    child<QCheckBox>(d, "allAmountSwitch")->setChecked(false);
    EXPECT_FALSE(d.layout().allAmount.amountSwitch);
    EXPECT_TRUE(d.layout().allAmount.amountCol.isEmpty());
    EXPECT_EQ(d.texts().grandTotalSpec, QStringLiteral("金额"));
    EXPECT_FALSE(d.texts().grandTotal);

    // 表格居中 only while the columns keep their widths.
    auto* autoWidth = child<QCheckBox>(d, "autoColWidth");
    auto* centre = child<QCheckBox>(d, "autoGridCenter");
    // Auto column width opens ticked, which keeps centring disabled; ticking it again also clears
    // a centring that was set.
    EXPECT_TRUE(autoWidth->isChecked());
    EXPECT_FALSE(centre->isEnabled());
    autoWidth->setChecked(false);
    EXPECT_TRUE(centre->isEnabled());
    centre->setChecked(true);
    EXPECT_TRUE(d.layout().allAmount.autoGridCenter);
    autoWidth->setChecked(true);
    EXPECT_FALSE(centre->isEnabled());
    EXPECT_FALSE(centre->isChecked());
    EXPECT_FALSE(d.layout().allAmount.autoGridCenter);
    EXPECT_TRUE(d.layout().allAmount.autoColWidth);

    // Orientation codes are 2 for landscape and 1 for portrait.
    child<QRadioButton>(d, "landscape")->setChecked(true);
    EXPECT_EQ(d.layout().orientation, 2);
    child<QRadioButton>(d, "portrait")->setChecked(true);
    EXPECT_EQ(d.layout().orientation, 1);
}

TEST_F(PageSetupGui, OkSavesCancelLeavesTheFileAlone) {
    // A file with one section and one key. The 取消 pass must leave exactly these bytes, CR LF
    // included.
    const QByteArray before = "[MSHFlexGrid]\r\nLeft=700\r\n";
    QFile f(home.path() + QStringLiteral("/KWPrint.dll"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(before);
    f.close();

    struct Case { const char* button; bool saved; };
    // 取消 runs first, so the 确定 pass still starts from the untouched file.
    for (const Case& c : {Case{"cancel", false}, Case{"ok", true}}) {
        SCOPED_TRACE(c.button);
        kwtest::ModalScript script;
        // The script acts once the modal dialog is up. The button click is queued on a zero timer
        // so it runs from the dialog's own event loop, after the edits.
        script.on<PageSetupDialog>([&](PageSetupDialog* d) {
            chooseUnit(*d, LengthUnit::Twip);
            type(edit(*d, "left"), QStringLiteral("900"));
            edit(*d, "titleText")->setText(QStringLiteral("本月报表"));
            QTimer::singleShot(0, child<QPushButton>(*d, c.button), &QPushButton::click);
        });
        // Loaded from the file, so Left=700 is the start, and the dialog changes it to 900.
        PageLayout start = LoadPageLayout(kGridLayoutName);
        const auto outcome = OpenPageSetup(nullptr, testPrinter(), kGridLayoutName, start, kTexts);
        EXPECT_TRUE(script.finished());
        // OpenPageSetup yields a value only on 确定, carrying the layout and the texts; on 取消 it is
        // empty.
        EXPECT_EQ(outcome.has_value(), c.saved);
        if (!c.saved) {
            EXPECT_EQ(layoutFile(), before);
            continue;
        }
        EXPECT_EQ(outcome->layout.left, 900);
        EXPECT_EQ(outcome->texts.title, QStringLiteral("本月报表"));
        // The saved file must load back to exactly the layout returned, and the title is stored as
        // the page headline's text.
        EXPECT_EQ(LoadPageLayout(kGridLayoutName), outcome->layout);
        EXPECT_EQ(LoadPageLayout(kGridLayoutName).pageHeadline.text, QStringLiteral("本月报表"));
    }
}

TEST_F(PageSetupGui, NoPrinterNoScreen) {
    kwtest::ModalScript script;
    // The one message box is answered with Ok. An empty PrinterPapers, with no printer name, shows
    // a single critical box, returns nothing and writes no file.
    script.box(QMessageBox::Ok);
    const auto outcome = OpenPageSetup(nullptr, PrinterPapers{}, kGridLayoutName, PageLayout{}, kTexts);
    EXPECT_TRUE(script.finished());
    EXPECT_FALSE(outcome.has_value());
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].text, QStringLiteral("没有找到打印机，不能进行打印设置！"));
    EXPECT_EQ(script.boxes()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(script.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(layoutFile().isEmpty());
}

TEST_F(PageSetupGui, TheMachinesPrinterOffersItsPapers) {
    // Reads the real machine's printer, so only the shape of the result is checked; with no
    // printer the name is empty and the test is skipped.
    const PrinterPapers p = QueryPaperCapabilities();
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        EXPECT_TRUE(p.printerName.isEmpty());
        GTEST_SKIP() << "no printer on this machine";
    }
    ASSERT_FALSE(p.printerName.isEmpty());
    ASSERT_FALSE(p.papers.isEmpty());
    // The custom entry is appended after the printer's own papers.
    EXPECT_EQ(p.papers.last().name, QStringLiteral("自定义..."));
    EXPECT_EQ(p.papers.last().code, kCustomPaperSize);
    for (const PaperEntry& e : p.papers) {
        SCOPED_TRACE(e.name.toStdString());
        EXPECT_GT(e.width, 0);
        EXPECT_GT(e.height, 0);
        if (e.code == 9) {                            // A4
            // A4 must convert to the same 11907 by 16840 used by testPrinter, which
            // twipsFromTenthsMm gives for 2100 by 2970.
            EXPECT_EQ(e.width, 11907);
            EXPECT_EQ(e.height, 16840);
        }
    }
    EXPECT_GT(p.minWidth, 0);
    EXPECT_GE(p.maxWidth, p.minWidth);
    EXPECT_GE(p.maxLength, p.minLength);
    EXPECT_FALSE(p.sources.isEmpty());
}

TEST_F(PageSetupGui, ScreenshotOfEveryTab) {
    PageSetupDialog d(testPrinter(), kGridLayoutName, portraitA4(), kTexts);
    d.show();
    // There are three tabs, in order. Each is made current and grabbed after processEvents, so its
    // layout is in place before the picture and the glyph check.
    auto* tabs = child<QTabWidget>(d, "tabs");
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i) names << tabs->tabText(i);
    EXPECT_EQ(names, (QStringList{"页面", "格式", "汇总"}));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("页面设置"));
    const char* const files[] = {"page-setup-page.png", "page-setup-format.png", "page-setup-totals.png"};
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        d.grab().save(kwtest::screenshotPath(QLatin1String(files[i])));
        // missingGlyphs lists texts the fonts cannot draw, and the list is printed on failure.
        EXPECT_TRUE(kwtest::missingGlyphs(&d).isEmpty()) << kwtest::missingGlyphs(&d).join('\n').toStdString();
    }
    // Clicking a caption with an access key puts the focus in its field.
    tabs->setCurrentIndex(0);
    // Focus only moves within an active window, so the test waits for activation before clicking.
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    for (QLabel* l : d.findChildren<QLabel*>()) {
        // Only the caption 右(&R): is clicked; its field is the right margin.
        if (l->text() != QStringLiteral("右(&R):")) continue;
        QTest::mouseClick(l, Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), edit(d, "right"));
    }
}

namespace {

// Three columns, every amount 12.34, and both total specs on the amount column, so each page
// carries the 本页合计 band.
ReportJob dishJob(int rows) {
    ReportJob job;
    job.columns = {{QStringLiteral("序号"), 800}, {QStringLiteral("品名"), 3000}, {QStringLiteral("金额"), 1500}};
    for (int i = 1; i <= rows; ++i)
        job.rows << QStringList{QString::number(i), QStringLiteral("菜品%1号").arg(i), QStringLiteral("12.34")};
    job.title = QStringLiteral("营业日报表");
    job.pageTotalSpec = QStringLiteral("金额^0.00");
    job.grandTotalSpec = QStringLiteral("金额^0.00");
    return job;
}

// Every text of every page, for comparing what the preview shows.
QStringList pageTexts(const ReportDocument& doc) {
    QStringList all;
    for (const ReportPage& p : doc.pages) {
        // A "--" closes each page, so equal lists mean the same texts on the same pages in the
        // same order.
        for (const ReportText& t : p.texts) all << t.text;
        all << QStringLiteral("--");
    }
    return all;
}

int pagesWith(const ReportDocument& doc, const QString& text) {
    int n = 0;
    for (const ReportPage& p : doc.pages)
        n += std::any_of(p.texts.begin(), p.texts.end(), [&](const ReportText& t) { return t.text == text; });
    return n;
}

} // namespace

TEST_F(PageSetupGui, PreviewLaysTheReportOutAgainOnOk) {
    // 61 rows at 30 a page make 30, 30 and 1.
    const ReportJob job = dishJob(61);
    const PageLayout layout;                           // landscape A4: 30 rows a page, 3 pages
    const Result<ReportDocument> doc = LayOutReport(layout, job);
    ASSERT_FALSE(doc.refused());
    // Saved first, so stored is the baseline that 取消 must leave alone.
    ASSERT_TRUE(SavePageLayout(kGridLayoutName, layout));
    const QByteArray stored = layoutFile();
    PrintPreviewDialog preview(layout, job, *doc);
    // The function itself is passed, not a PrinterPapers value.
    preview.setPaperSource(testPrinter);
    preview.show();
    auto* setup = preview.findChild<QToolButton*>(QStringLiteral("PrintSetup"));
    ASSERT_TRUE(setup);
    EXPECT_TRUE(setup->isEnabled());
    // Moving to the last page lets the 取消 pass check that the page shown is kept.
    preview.findChild<QToolButton*>(QStringLiteral("Last"))->click();
    const QStringList shown = pageTexts(preview.document());
    EXPECT_EQ(pagesWith(preview.document(), QStringLiteral("本页合计")), 3);

    // Run the screen: change it, then press the button.
    auto runSetup = [&](const std::function<void(PageSetupDialog*)>& change, const char* button) {
        // Each run edits the open screen through change, then queues the button click so it
        // happens inside the dialog's modal loop after change returns.
        kwtest::ModalScript script;
        script.on<PageSetupDialog>([&](PageSetupDialog* d) {
            change(d);
            QTimer::singleShot(0, child<QPushButton>(*d, button), &QPushButton::click);
        });
        setup->click();
        EXPECT_TRUE(script.finished());
    };

    // "取消": no file written, the same pages, the same page shown.
    runSetup([](PageSetupDialog* d) {
        // Every change here is thrown away by 取消.
        child<QCheckBox>(*d, "pageAmountSwitch")->setChecked(false);
        child<QRadioButton>(*d, "portrait")->setChecked(true);
        chooseUnit(*d, LengthUnit::Twip);
        type(edit(*d, "left"), QStringLiteral("2000"));
    }, "cancel");
    EXPECT_EQ(layoutFile(), stored);
    EXPECT_EQ(pageTexts(preview.document()), shown);
    EXPECT_EQ(preview.currentPage(), 3);

    // "确定" with the page totals off: no "本页合计" on any page, more rows on each; page 1 at 100 %.
    preview.findChild<QComboBox*>(QStringLiteral("zoom"))->setCurrentIndex(0);
    runSetup([](PageSetupDialog* d) { child<QCheckBox>(*d, "pageAmountSwitch")->setChecked(false); }, "ok");
    EXPECT_EQ(pagesWith(preview.document(), QStringLiteral("本页合计")), 0);
    EXPECT_TRUE(preview.job().pageTotalSpec.isEmpty());
    // Without the page-total band, more rows fit on each page.
    EXPECT_GT(preview.document().rowsPerPage, doc->rowsPerPage);
    // Laid out again, the preview returns to page 1 at 100 %, although the zoom was changed just
    // before 确定.
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_EQ(preview.zoomPercent(), 100);
    // The status shows the page count of the new layout.
    EXPECT_EQ(preview.findChild<QLabel*>(QStringLiteral("status"))->text(),
              QStringLiteral("页 1 /%1").arg(preview.pageCount()));
    EXPECT_EQ(preview.findChild<QLineEdit*>(QStringLiteral("pageBox"))->text(), QStringLiteral("1"));
    // 确定 saves the file as well as laying the report out again.
    EXPECT_NE(layoutFile(), stored);
    EXPECT_FALSE(LoadPageLayout(kGridLayoutName).pageAmount.amountSwitch);

    // Ticked again with "金额^0.00", portrait and a new title: every page totals its amounts.
    runSetup([](PageSetupDialog* d) {
        child<QCheckBox>(*d, "pageAmountSwitch")->setChecked(true);
        edit(*d, "pageAmountCol")->setText(QStringLiteral("金额^0.00"));
        child<QRadioButton>(*d, "portrait")->setChecked(true);
        edit(*d, "titleText")->setText(QStringLiteral("本月菜品"));
    }, "ok");
    const ReportDocument& now = preview.document();
    EXPECT_FALSE(now.landscape);
    // The new title and the page totals appear on every page of the portrait layout.
    EXPECT_EQ(pagesWith(now, QStringLiteral("本页合计")), preview.pageCount());
    EXPECT_EQ(pagesWith(now, QStringLiteral("本月菜品")), preview.pageCount());
    ASSERT_GE(now.pages.size(), 2);
    const int firstRows = now.pages[0].rowCount;
    // Each page's total is its own rows times 12.34, with two decimals and a trailing space; 40
    // rows would give 金额[493.60].
    EXPECT_EQ(now.pages[0].pageTotalText,
              QStringLiteral("金额[%1] ").arg(QString::number(firstRows * 12.34, 'f', 2)));
    EXPECT_EQ(preview.job().pageTotalSpec, QStringLiteral("金额^0.00"));

    // A setup the report does not fit is refused on the screen, which stays open.
    const QByteArray beforeRefusal = layoutFile();
    kwtest::ModalScript refused;
    refused.on<PageSetupDialog>([&](PageSetupDialog* d) {
        chooseUnit(*d, LengthUnit::Twip);
        // Top and bottom margins of 8000 leave the portrait page too little length for a row, so
        // the layout refuses and the file is not rewritten.
        type(edit(*d, "top"), QStringLiteral("8000"));
        type(edit(*d, "bottom"), QStringLiteral("8000"));
        QTimer::singleShot(0, child<QPushButton>(*d, "ok"), &QPushButton::click);
    });
    // The steps run in order: the refused 确定, then the box answered with Ok, then 取消 on the screen
    // that stayed open.
    refused.box(QMessageBox::Ok);
    refused.on<PageSetupDialog>([&](PageSetupDialog* d) {
        QTimer::singleShot(0, child<QPushButton>(*d, "cancel"), &QPushButton::click);
    });
    setup->click();
    EXPECT_TRUE(refused.finished());
    ASSERT_EQ(refused.boxes().size(), 1u);
    EXPECT_EQ(refused.boxes()[0].title, QStringLiteral("页面设置"));
    EXPECT_TRUE(refused.boxes()[0].text.startsWith(QStringLiteral("页面放不下一行数据"))) << refused.boxes()[0].text.toStdString();
    EXPECT_EQ(layoutFile(), beforeRefusal);
}
