// Short codes: level-1 characters by the boundary table, everything else by the pinyin table.
#include <gtest/gtest.h>
#include "backoffice/pinyin.h"

using kw::PinyinInitials;

namespace {

struct Case { const char* name; const char* code; };

TEST(PinyinInitials, GivesOneLetterPerCharacter) {
    const Case cases[] = {
        // level 1 at the boundaries of the table: each boundary character starts its letter,
        // the character before it still has the previous one
        {"啊", "A"}, {"芭", "B"}, {"擦", "C"}, {"搭", "D"}, {"蛾", "E"}, {"发", "F"}, {"噶", "G"},
        {"哈", "H"}, {"击", "J"}, {"喀", "K"}, {"垃", "L"}, {"妈", "M"}, {"拿", "N"}, {"哦", "O"},
        {"啪", "P"}, {"期", "Q"}, {"然", "R"}, {"撒", "S"}, {"塌", "T"}, {"挖", "W"}, {"昔", "X"},
        {"压", "Y"}, {"匝", "Z"}, {"座", "Z"},   // 座 D7F9 is the last character of level 1
        {"八", "B"}, {"凹", "A"},                 // B0CB / B0BC: inside the A and B intervals
        {"可乐", "KL"}, {"红烧鱼", "HSY"}, {"A套餐2", "ATC2"},
        // level 2 is ordered by radical: the boundary rule would give Z for all of these
        {"亳", "B"}, {"嗯", "N"}, {"亍", "C"}, {"丌", "J"}, {"鼗", "T"},
        // GBK characters outside GB2312 and other Han characters
        {"芃", "P"}, {"龘", "D"},
        // single bytes: letters upper-cased, digits and signs kept
        {"abc", "ABC"}, {"Xy-9 ", "XY-9 "},
        // double-byte symbols below 啊 give 0; characters without GBK code stay as they are
        {"（", "0"}, {"α", "0"}, {"😀", "😀"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PinyinInitials(QString::fromUtf8(c.name)), QString::fromUtf8(c.code)) << c.name;
}

TEST(PinyinInitials, KeepsTheLengthOfTheName) {
    const QString name = QStringLiteral("宫保鸡丁（大）亳州Cola😀");
    EXPECT_EQ(PinyinInitials(name).size(), name.size());
    EXPECT_EQ(PinyinInitials(QString()), QString());
}

} // namespace
