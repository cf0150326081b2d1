#include "text/pinyin.h"

#include <QStringEncoder>
#include <algorithm>
#include <string_view>
#include "text/pinyin_table.h"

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
    thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(QString::fromUcs4(&c, 1));
    if (encoder.hasError()) {
        // resetState() after a failure leaves this encoder converting nothing at all, which
        // took the letters of every later name on the thread: start a fresh one instead.
        encoder = QStringEncoder("GBK", QStringConverter::Flag::Stateless);
        return 0;
    }
    return bytes.size() == 2 ? (uchar(bytes[0]) << 8) | uchar(bytes[1]) : 0;
}

// GB2312 level 1: lead byte B0–D7 and trail byte A1–FE. GBK puts its own characters between
// them (trail 40–A0: 盤, 蘿, 粿), which the boundary table would misplace.
bool isLevel1(int code) { return code >= kLevel1First && code <= kLevel1Last && (code & 0xFF) >= 0xA1; }

char tableLetter(char32_t c) {
    if (c > 0xFFFF) return 0;
    const char16_t* end = pinyin::kTableChars + pinyin::kTableSize;
    const char16_t* it = std::lower_bound(pinyin::kTableChars, end, char16_t(c));
    return it != end && *it == c ? pinyin::kTableLetters[it - pinyin::kTableChars] : 0;
}

// The initials of the longest known word of the name that starts at `at`; null when none does.
const char* phraseAt(std::u16string_view name, std::size_t at, std::size_t& length) {
    if (name[at] < 0x4E00) return nullptr;   // every word starts with a Han character
    const pinyin::Phrase* end = pinyin::kPhrases + pinyin::kPhraseCount;
    for (length = std::min<std::size_t>(pinyin::kPhraseMaxLength, name.size() - at); length >= 2; --length) {
        const std::u16string_view key = name.substr(at, length);
        const pinyin::Phrase* it = std::lower_bound(pinyin::kPhrases, end, key,
            [](const pinyin::Phrase& p, std::u16string_view k) { return std::u16string_view(p.text) < k; });
        if (it != end && std::u16string_view(it->text) == key) return it->initials;
    }
    return nullptr;
}
} // namespace

QString PinyinInitial(char32_t c) {
    if (c < 0x80) {
        const char a = char(c);
        return QString(QChar(a >= 'a' && a <= 'z' ? a - 'a' + 'A' : a));
    }
    const int code = gbkCode(c);
    if (isLevel1(code)) {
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
    const std::u16string_view text(reinterpret_cast<const char16_t*>(name.constData()), std::size_t(name.size()));
    QString out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 0;
        if (const char* initials = phraseAt(text, at, length)) {
            out += QLatin1StringView(initials, qsizetype(length));
            at += length;
            continue;
        }
        char32_t c = text[at++];
        if (QChar::isHighSurrogate(c) && at < text.size() && QChar::isLowSurrogate(text[at]))
            c = QChar::surrogateToUcs4(char16_t(c), text[at++]);
        else if (QChar::isSurrogate(c))
            c = QChar::ReplacementCharacter;
        out += PinyinInitial(c);
    }
    return out;
}

} // namespace kw
