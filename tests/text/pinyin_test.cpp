// Short codes: level-1 characters by the boundary table, everything else by the pinyin table,
// polyphones in known words by the word table.
#include <gtest/gtest.h>
#include <QSet>
#include <string_view>
#include "text/pinyin.h"
#include "text/pinyin_table.h"

using kw::PinyinInitial;
using kw::PinyinInitials;
using kw::PinyinVariants;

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

// Lead bytes B0–D7 with a trail byte below A1 are GBK additions, not level 1: traditional forms
// of Cantonese and Taiwanese menus, whose letters come from the table, not the boundaries.
TEST(PinyinInitials, GbkAdditionsInsideTheLevel1RangeUseTheTable) {
    const Case cases[] = {
        {"盤", "P"}, {"監", "J"}, {"盡", "J"},              // B150, B14F, B14D
        {"蘿蔔糕", "LBG"}, {"魚香肉絲", "YXRS"}, {"蝦餃", "XJ"},
        {"臘腸煲仔飯", "LCBZF"}, {"粿条汤", "GTT"},           // 粿 BC40
    };
    for (const Case& c : cases)
        EXPECT_EQ(PinyinInitials(QString::fromUtf8(c.name)), QString::fromUtf8(c.code)) << c.name;
}

// Level-2 characters whose first listed reading is not the one in mainland use.
TEST(PinyinInitials, LevelTwoCharactersTakeTheirMainlandReading) {
    const Case cases[] = {
        {"豉", "C"}, {"蚵", "K"}, {"芎", "X"}, {"碡", "Z"}, {"丬", "P"}, {"呒", "F"}, {"龈", "Y"},
        {"艹", "C"},   // cǎo, right before
    };
    for (const Case& c : cases)
        EXPECT_EQ(PinyinInitials(QString::fromUtf8(c.name)), QString::fromUtf8(c.code)) << c.name;
}

// Polyphones take the reading of the word they stand in; every other character its own.
TEST(PinyinInitials, DishNamesReadPolyphonesByTheirWord) {
    const Case cases[] = {
        {"重庆火锅", "CQHG"}, {"重庆小面", "CQXM"}, {"重阳糕", "CYG"}, {"海参", "HS"}, {"人参", "RS"},
        {"葱烧海参", "CSHS"}, {"参鸡汤", "SJT"}, {"凉调三丝", "LTSS"}, {"调味汁", "TWZ"},
        {"西藏牦牛肉", "XZMNR"}, {"藏香猪", "ZXZ"}, {"番禺", "PY"}, {"粘豆包", "NDB"}, {"荸荠", "BQ"},
        {"荠菜馄饨", "JCHT"}, {"香酥鸡脯", "XSJP"}, {"猪肉脯", "ZRF"}, {"弹牙牛丸", "TYNW"},
        {"咖喱牛腩", "GLNN"}, {"豆豉鲮鱼", "DCLY"}, {"蚵仔煎", "KZJ"}, {"粢饭团", "CFT"},
        {"单县羊肉汤", "SXYRT"}, {"阿胶糕", "EJG"}, {"川芎炖鸡", "CXDJ"},
        // 便宜坊 is read biànyífāng; 一行 has two readings equally common and keeps its characters'
        {"便宜坊烤鸭", "BYFKY"}, {"一行", "YX"},
        // characters that were right stay right
        {"曾记粥铺", "ZJZP"}, {"松鼠鳜鱼", "SSGY"}, {"秘制红烧肉", "MZHSR"}, {"长沙臭豆腐", "CSCDF"},
        {"长寿面", "CSM"}, {"番茄炒蛋", "FQCD"}, {"薄荷柠檬茶", "BHNMC"}, {"朝鲜冷面", "CXLM"},
        {"宫保鸡丁", "GBJD"}, {"鱼香肉丝", "YXRS"}, {"回锅肉", "HGR"}, {"麻婆豆腐", "MPDF"},
        {"夫妻肺片", "FQFP"}, {"糖醋里脊", "TCLJ"}, {"北京烤鸭", "BJKY"}, {"西湖醋鱼", "XHCY"},
        {"叉烧包", "CSB"}, {"干炒牛河", "GCNH"}, {"地三鲜", "DSX"}, {"肉夹馍", "RJM"},
        {"炸酱面", "ZJM"}, {"腌笃鲜", "YDX"}, {"毛血旺", "MXW"}, {"蚝油生菜", "HYSC"},
        {"臊子面", "SZM"}, {"盐焗鸡", "YJJ"}, {"红糖糍粑", "HTCB"}, {"蟹壳黄", "XKH"},
        {"和乐蟹", "HLX"}, {"蛤蜊", "GL"}, {"扇贝", "SB"}, {"大红袍", "DHP"}, {"海鲜羹汤", "HXGT"},
        // a word inside a longer name, and names mixing words with other text
        {"A套餐重庆鸡公煲2", "ATCCQJGB2"}, {"海参（大）", "HS0D0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PinyinInitials(QString::fromUtf8(c.name)), QString::fromUtf8(c.code)) << c.name;
}

// The word table is searched by halving and matched longest first: it must be sorted, give one
// letter per character, be found whole, and hold only words that differ from their characters.
TEST(PinyinInitials, WordTableIsSortedAndEveryWordEarnsItsPlace) {
    using kw::pinyin::kPhrases;
    ASSERT_GT(kw::pinyin::kPhraseCount, 0);
    for (int i = 0; i < kw::pinyin::kPhraseCount; ++i) {
        const QString word = QString::fromUtf16(kPhrases[i].text);
        const QString initials = QString::fromLatin1(kPhrases[i].initials);
        const std::string at = word.toStdString();
        if (i > 0) {
            EXPECT_LT(std::u16string_view(kPhrases[i - 1].text), std::u16string_view(kPhrases[i].text)) << at;
        }
        EXPECT_LE(word.size(), kw::pinyin::kPhraseMaxLength) << at;
        EXPECT_EQ(initials.size(), word.size()) << at;
        EXPECT_EQ(PinyinInitials(word), initials) << at;
        QString perCharacter;
        for (const QChar c : word) perCharacter += PinyinInitial(c.unicode());
        EXPECT_NE(perCharacter, initials) << at;
    }
}

// The other codes a name may be typed as: a polyphone that no word settles may be read either
// way; a word's reading is not second-guessed; a name without polyphones has none.
TEST(PinyinVariants, GiveTheOtherReadingsOfUnsettledPolyphones) {
    struct VariantCase { const char* name; QStringList variants; };
    const VariantCase cases[] = {
        {"一行", {"YH"}},                      // 行 xíng / háng, the two readings equally common
        {"便宜坊烤鸭", {"PYFKY"}},             // 便 biàn / pián
        {"鸡腿饭", {}}, {"红烧鱼", {}}, {"A套餐2", {}}, {"", {}},
        // settled by a word: no other code, though 重, 参, 调 and 藏 are polyphones
        {"重庆火锅", {}}, {"海参", {}}, {"人参", {}}, {"凉调三丝", {}}, {"西藏牦牛肉", {}},
        // one character read otherwise before two, in name order
        {"调行", {"TX", "DH", "TH"}},
    };
    for (const VariantCase& c : cases)
        EXPECT_EQ(PinyinVariants(QString::fromUtf8(c.name)), c.variants) << c.name;
}

// Every polyphone doubles the codes of a name: they stop at the cap, those with one character
// read otherwise first, and none is the name's own code or given twice.
TEST(PinyinVariants, StopAtTheCap) {
    const QString name = QStringLiteral("长行重调乐藏朝传");   // eight polyphones, no word among them
    const QStringList variants = PinyinVariants(name);
    ASSERT_EQ(variants.size(), kw::kMaxPinyinVariants);
    EXPECT_FALSE(variants.contains(PinyinInitials(name)));
    EXPECT_EQ(QSet<QString>(variants.begin(), variants.end()).size(), variants.size());
    for (const QString& v : variants) {
        int changed = 0;
        for (qsizetype i = 0; i < v.size(); ++i) changed += v[i] != PinyinInitials(name)[i];
        EXPECT_EQ(changed, 1) << v.toStdString();
    }
    // A long name of them all costs no more.
    EXPECT_EQ(PinyinVariants(name.repeated(8)).size(), kw::kMaxPinyinVariants);
}

// A character GBK cannot encode must not spoil the characters after it, in this name or the next.
TEST(PinyinInitials, ACharacterWithoutGbkCodeLeavesTheOthersAlone) {
    EXPECT_EQ(PinyinInitials(QStringLiteral("辣子鸡🌶红烧鱼")), QStringLiteral("LZJ🌶HSY"));
    EXPECT_EQ(PinyinInitials(QStringLiteral("可乐€")), QStringLiteral("KL€"));
    EXPECT_EQ(PinyinInitials(QStringLiteral("宫保鸡丁")), QStringLiteral("GBJD"));
}

TEST(PinyinInitials, KeepsTheLengthOfTheName) {
    const QString name = QStringLiteral("宫保鸡丁（大）亳州Cola😀");
    EXPECT_EQ(PinyinInitials(name).size(), name.size());
    EXPECT_EQ(PinyinInitials(QString()), QString());
}

} // namespace
