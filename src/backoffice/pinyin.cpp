/*
 * Gives the upper-case initial of a character's pinyin, and a string of such initials for a name.
 * ASCII letters are upper-cased and other ASCII is kept. A character with a GBK code in GB2312
 * level 1 gets its letter from the boundary table, and other characters are looked up in the
 * generated table. A GBK code below level 1 gives "0", and anything else is returned unchanged.
 */
#include "backoffice/pinyin.h"

#include <QStringEncoder>
#include <algorithm>
#include "backoffice/pinyin_table.h"

namespace kw {

namespace {
// Left ends of the letter intervals of GB2312 level 1 (letters I, U and V start none).
struct Boundary { int code; char letter; };
constexpr Boundary kBoundaries[] = {
    {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
    {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
    {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
    {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
};
constexpr int kLevel1First = 0xB0A1;
constexpr int kLevel1Last = 0xD7F9;

// The two-byte GBK code of c, 0 when it has none (single byte or not encodable).
int gbkCode(char32_t c) {
    // thread_local keeps one stateless encoder per thread, so concurrent callers never share its
    // error state.
    thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(QString::fromUcs4(&c, 1));
    if (encoder.hasError() || bytes.size() != 2) {
        // The error state is cleared so the next character starts fresh.
        encoder.resetState();
        return 0;
    }
    return (uchar(bytes[0]) << 8) | uchar(bytes[1]);
}

char tableLetter(char32_t c) {
    // Characters outside the BMP cannot be in the char16_t table.
    if (c > 0xFFFF) return 0;
    const char16_t* end = pinyin::kTableChars + pinyin::kTableSize;
    // A binary search that relies on the table's ascending order.
    const char16_t* it = std::lower_bound(pinyin::kTableChars, end, char16_t(c));
    return it != end && *it == c ? pinyin::kTableLetters[it - pinyin::kTableChars] : 0;
}
} // namespace

QString PinyinInitial(char32_t c) {
    if (c < 0x80) {
        const char a = char(c);
        return QString(QChar(a >= 'a' && a <= 'z' ? a - 'a' + 'A' : a));
    }
    const int code = gbkCode(c);
    if (code >= kLevel1First && code <= kLevel1Last) {
        char letter = 'A';
        for (const Boundary& b : kBoundaries)
            if (code >= b.code) letter = b.letter;
        return QString(QChar(letter));
    }
    if (const char letter = tableLetter(c)) return QString(QChar(letter));
    if (code != 0 && code < kLevel1First) return QStringLiteral("0");
    return QString::fromUcs4(&c, 1);
}

QString PinyinInitials(const QString& name) {
    QString out;
    out.reserve(name.size());
    // toUcs4 joins surrogate pairs, so each character yields one initial.
    for (char32_t c : name.toUcs4()) out += PinyinInitial(c);
    return out;
}

} // namespace kw
