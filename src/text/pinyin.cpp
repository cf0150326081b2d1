#include "text/pinyin.h"

#include <QStringEncoder>
#include <algorithm>
#include <string_view>
#include <vector>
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

namespace {
// One place of a name's code: a word's initials, or a character's letter with the other
// letters its readings may start with (empty when none or when a word settled it).
struct Piece {
    QString code;
    const char* others = "";
};

const char* otherLetters(char32_t c) {
    if (c > 0xFFFF) return "";
    const pinyin::Polyphone* end = pinyin::kPolyphones + pinyin::kPolyphoneCount;
    const pinyin::Polyphone* it = std::lower_bound(pinyin::kPolyphones, end, char16_t(c),
                                                   [](const pinyin::Polyphone& p, char16_t k) { return p.ch < k; });
    return it != end && it->ch == c ? it->letters : "";
}

std::vector<Piece> pieces(const QString& name) {
    const std::u16string_view text(reinterpret_cast<const char16_t*>(name.constData()), std::size_t(name.size()));
    std::vector<Piece> out;
    out.reserve(std::size_t(name.size()));
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 0;
        if (const char* initials = phraseAt(text, at, length)) {
            out.push_back({QString::fromLatin1(initials, qsizetype(length))});
            at += length;
            continue;
        }
        char32_t c = text[at++];
        if (QChar::isHighSurrogate(c) && at < text.size() && QChar::isLowSurrogate(text[at]))
            c = QChar::surrogateToUcs4(char16_t(c), text[at++]);
        else if (QChar::isSurrogate(c))
            c = QChar::ReplacementCharacter;
        out.push_back({PinyinInitial(c), otherLetters(c)});
    }
    return out;
}
} // namespace

QString PinyinInitials(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const Piece& p : pieces(name)) out += p.code;
    return out;
}

QStringList PinyinVariants(const QString& name) {
    // Where each open polyphone sits in the code, and the letters it may take instead.
    struct Open { qsizetype at; QString letters; };
    std::vector<Open> open;
    QString code;
    for (const Piece& p : pieces(name)) {
        QString letters;
        for (const char* l = p.others; *l; ++l)
            if (p.code.size() == 1 && QChar(*l) != p.code[0]) letters += QChar(*l);
        if (!letters.isEmpty()) open.push_back({code.size(), letters});
        code += p.code;
    }
    QStringList out;
    // Every choice of `left` more places from `from` on: each completed choice adds a code, so
    // the walk stops after kMaxPinyinVariants codes whatever the number of polyphones.
    const auto choose = [&](auto&& self, std::size_t from, std::size_t left) -> void {
        if (left == 0) {
            out << code;
            return;
        }
        for (std::size_t i = from; i + left <= open.size() && out.size() < kMaxPinyinVariants; ++i) {
            const QChar kept = code[open[i].at];
            for (const QChar l : open[i].letters) {
                if (out.size() >= kMaxPinyinVariants) break;
                code[open[i].at] = l;
                self(self, i + 1, left - 1);
            }
            code[open[i].at] = kept;
        }
    };
    for (std::size_t changed = 1; changed <= open.size() && out.size() < kMaxPinyinVariants; ++changed)
        choose(choose, 0, changed);
    return out;
}

} // namespace kw
