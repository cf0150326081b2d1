#pragma once
// Short codes: the upper-case pinyin initials of a name, one character per name character
// (商品简拼, 员工简拼, supplier codes). 红烧鱼 → HSY, A套餐2 → ATC2.
#include <QStringList>

namespace kw {

// One character (a Unicode code point):
// - ASCII letters upper-cased, other single-byte characters unchanged;
// - GB2312 level-1 characters (B0A1–D7F9, both bytes A1 or above) by the boundary table of
//   the classic rule;
// - every other Han character the generated pinyin table knows (GB2312 level 2, the GBK
//   additions, the rest of the CJK block) by its most common mainland reading — the boundary rule
//   gives wrong letters there, since level 2 is ordered by radical, not by sound;
// - other double-byte GBK codes below 啊 (symbols, full-width forms) give "0";
// - anything else (no GBK code, no known reading) is kept as it is.
QString PinyinInitial(char32_t c);
// A whole name: the longest known word at each position gives its own reading (重庆 CQ, 海参
// HS, 番禺 PY), every other character its PinyinInitial; still one letter per character.
QString PinyinInitials(const QString& name);

// The other codes a cashier may type for the name: a character that no word settles and whose
// readings start with other letters (重 Z/C, 行 X/H, 参 C/S) may be read either way. Codes
// with one character read otherwise come first, then two, and so on, in name order; never
// more than kMaxPinyinVariants (a name of many polyphones would otherwise give thousands),
// never PinyinInitials(name) itself.
inline constexpr int kMaxPinyinVariants = 8;
QStringList PinyinVariants(const QString& name);

} // namespace kw
