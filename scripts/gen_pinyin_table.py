#!/usr/bin/python3
"""Writes the two generated tables of the short code (拼音简码):

- src/text/pinyin_table.cpp: the pinyin initial of every Han character that the boundary
  rule cannot place (GB2312 level 2, the GBK additions and the rest of the CJK Unified
  Ideographs block), from the character readings of Debian's golang-github-mozillazg-go-pinyin-dev;
- src/text/pinyin_phrases.cpp: the words whose initials differ from those of their
  characters one by one (重庆 CQ, 海参 HS), from the mainland word list of Debian's
  libpinyin-data, which gives each reading of a word with its frequency;
- src/text/pinyin_polyphones.cpp: the characters whose readings start with different
  letters (重 Z/C, 行 X/H), from the single characters of the same word list: the search lets
  either letter find a name where no word settles the reading.

    apt-get install golang-github-mozillazg-go-pinyin-dev libpinyin-data
    python3 scripts/gen_pinyin_table.py [pinyin_dict.go [gb_char.bin]]
    python3 scripts/gen_pinyin_table.py --polyphones [gb_char.bin]   # libpinyin-data alone

Only needed to regenerate; the build uses the committed output. The output depends on the
inputs alone (sorted, no timestamps)."""
import collections
import re
import struct
import sys
import unicodedata
from pathlib import Path

CHAR_DICT = "/usr/share/gocode/src/github.com/mozillazg/go-pinyin/pinyin_dict.go"
WORD_DICT = "/usr/lib/x86_64-linux-gnu/libpinyin/data/gb_char.bin"
HERE = Path(__file__).resolve().parent.parent / "src" / "text"

# The character list gives first the reading of the Taiwan standard where the two standards
# differ, or a literary reading before the everyday one; the short code follows mainland
# use. Each of these was checked against the mainland word list (豆豉 dòuchǐ, 牙龈 yáyín) or
# the mainland dictionaries where no word carries the character.
MAINLAND = {
    "豉": "C",  # chǐ (TW shì): 豆豉
    "蚵": "K",  # kē (TW hé)
    "芎": "X",  # xiōng (TW qiōng): 川芎
    "碡": "Z",  # zhou (TW dú): 碌碡
    "丬": "P",  # pán, the simplified 爿 (TW qiáng)
    "呒": "F",  # fǔ (the list has only wǔ and ḿ)
    "龈": "Y",  # yín (kěn is literary): 牙龈
}

# Dish words the word list lacks, and the few words it reads wrongly, with their mainland reading.
WORDS = {
    "凉调": "LT",    # liángtiáo: 凉调三丝
    "粘豆包": "NDB",  # nián
    "粘米": "NM",
    "粘糕": "NG",
    "鸡脯": "JP",    # jīpú
    "粢饭": "CF",    # cífàn
    "粢粑": "CB",
    "参鸡汤": "SJT",  # shēn
    "藏香猪": "ZXZ",  # zàng
    "羹汤": "GT",     # gēngtāng, not shāng
    "尿样": "NY",     # niàoyàng
    "弹拨乐器": "TBYQ",  # yuèqì
}

# Left ends of the letter intervals of GB2312 level 1, as in pinyin.cpp.
BOUNDARIES = [(0xB0A1, "A"), (0xB0C5, "B"), (0xB2C1, "C"), (0xB4EE, "D"), (0xB6EA, "E"),
              (0xB7A2, "F"), (0xB8C1, "G"), (0xB9FE, "H"), (0xBBF7, "J"), (0xBFA6, "K"),
              (0xC0AC, "L"), (0xC2E8, "M"), (0xC4C3, "N"), (0xC5B6, "O"), (0xC5BE, "P"),
              (0xC6DA, "Q"), (0xC8BB, "R"), (0xC8F6, "S"), (0xCBFA, "T"), (0xCDDA, "W"),
              (0xCEF4, "X"), (0xD1B9, "Y"), (0xD4D1, "Z")]


def initial(reading):
    letter = unicodedata.normalize("NFD", reading)[:1].upper()
    return letter if "A" <= letter <= "Z" else None


def char_readings(path):
    """Every character's reading initials, most common first as the list orders them."""
    table = {}
    for m in re.finditer(r"0x([0-9A-Fa-f]+):\s*\"([^\"]*)\"", Path(path).read_text(encoding="utf-8")):
        letters = [l for l in (initial(r) for r in m.group(2).split(",")) if l]
        if letters:
            table[int(m.group(1), 16)] = letters
    for ch, letter in MAINLAND.items():
        table[ord(ch)] = [letter] + [l for l in table.get(ord(ch), []) if l != letter]
    return table


def gb2312_level1(code):
    return 0xB0A1 <= code <= 0xD7F9 and (code & 0xFF) >= 0xA1


def gbk(ch):
    try:
        b = ch.encode("gbk")
    except UnicodeEncodeError:
        return 0
    return b[0] << 8 | b[1] if len(b) == 2 else 0


def level1(cp):
    try:
        code = chr(cp).encode("gb2312")
    except UnicodeEncodeError:
        return False
    return len(code) == 2 and gb2312_level1(code[0] << 8 | code[1])


def wanted():
    cps = set()
    for lead in range(0x81, 0xFF):
        for trail in range(0x40, 0xFF):
            if trail == 0x7F:
                continue
            try:
                ch = bytes([lead, trail]).decode("gbk")
            except UnicodeDecodeError:
                continue
            cps.add(ord(ch))
    cps.update(range(0x4E00, 0xA000))
    return cps


# Pinyin initials of libpinyin's key (ChewingKey: initial 5 bits, middle 2, final 5, tone 3).
KEY_INITIALS = ["", "B", "C", "CH", "D", "F", "H", "G", "K", "J", "M", "N", "L", "R", "P", "Q",
                "S", "SH", "T", "W", "X", "Y", "Z", "ZH"]
ZERO_INITIAL_FINALS = "?AAAAAEEEEEENOOOYY"   # a ai an ang ao e ea ei en eng er ng o ong ou in ing


def key_letter(key):
    ini, middle, final = key & 31, (key >> 5) & 3, (key >> 7) & 31
    if ini:
        return KEY_INITIALS[ini][0]
    if middle in (1, 3):    # i, ü: yi, yu
        return "Y"
    if middle == 2:         # u: wu
        return "W"
    return ZERO_INITIAL_FINALS[final] if final < len(ZERO_INITIAL_FINALS) else "?"


def words(path, min_length=2):
    """(word, {initials: frequency}) of every word of two characters or more. The file is a
    phrase index after an 8-byte header: total frequency, three offsets (index, content, end),
    then per word its length, number of readings, frequency, UCS-4 characters and readings."""
    chunk = Path(path).read_bytes()[8:]
    _, index, content, end = struct.unpack_from("<4I", chunk, 0)
    for (offset,) in struct.iter_unpack("<I", chunk[index:content - 1]):
        if offset == 0:
            continue
        at = content + offset
        length, count, _ = struct.unpack_from("<BBI", chunk, at)
        at += 6
        word = "".join(chr(c) for c in struct.unpack_from("<%dI" % length, chunk, at))
        at += 4 * length
        readings = collections.Counter()
        for _ in range(count):
            keys = struct.unpack_from("<%dH" % length, chunk, at)
            (freq,) = struct.unpack_from("<I", chunk, at + 2 * length)
            at += 2 * length + 4
            readings["".join(key_letter(k) for k in keys)] += freq
        if length >= min_length:
            yield word, readings


def polyphones(path):
    """Each GBK character (or CJK Unified Ideograph) with current readings of two initials or
    more: those initials, most frequent first."""
    rows = []
    cps = wanted()
    for word, counts in words(path, 1):
        if len(word) != 1 or ord(word) not in cps or ord(word) > 0xFFFF or not 0x4E00 <= ord(word) <= 0x9FFF:
            continue
        # A reading under a hundredth of the character's most frequent one is archaic or a
        # name's (红 gōng, 不 fǒu, 丁 zhēng): it would let unrelated codes find a dish.
        top = max(counts.values())
        letters = [l for l, f in sorted(counts.items(), key=lambda x: (-x[1], x[0])) if "A" <= l <= "Z" and 100 * f >= top]
        if len(letters) > 1:
            rows.append((ord(word), "".join(letters)))
    write_polyphones(sorted(rows))


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--polyphones":
        polyphones(sys.argv[2] if len(sys.argv) > 2 else WORD_DICT)
        return
    readings = char_readings(sys.argv[1] if len(sys.argv) > 1 else CHAR_DICT)
    rows = sorted((cp, readings[cp][0]) for cp in wanted()
                  if cp in readings and cp <= 0xFFFF and not level1(cp))
    write_chars(rows)

    table = dict(rows)

    def per_char(word):
        out = []
        for ch in word:
            code = gbk(ch)
            if gb2312_level1(code):
                out.append([l for c, l in BOUNDARIES if code >= c][-1])
            else:
                out.append(table.get(ord(ch), "?"))
        return "".join(out)

    def known_reading(word, initials):
        # A word's reading differs from its characters' only where a character has that
        # reading; anything else is a slip in the word list (transposed or misread keys).
        return all(a == b or a in readings.get(ord(ch), []) for ch, a, b in zip(word, initials, per_char(word)))

    phrases = {}
    for word, counts in words(sys.argv[2] if len(sys.argv) > 2 else WORD_DICT):
        if not all(gbk(ch) and 0x4E00 <= ord(ch) <= 0x9FFF for ch in word):
            continue
        ranked = counts.most_common()
        if len(ranked) > 1 and ranked[0][1] == ranked[1][1]:
            continue    # two readings equally common (一行, 便宜): keep the characters' own
        initials = ranked[0][0]
        if initials != per_char(word) and "?" not in initials and known_reading(word, initials):
            phrases[word] = initials
    for word, initials in WORDS.items():
        phrases[word] = initials
        if initials == per_char(word):
            del phrases[word]

    # Shorter words first; a word that the shorter ones already give (世界银行 by 银行) is left out.
    kept = {}
    for word in sorted(phrases, key=lambda w: (len(w), w)):
        if matched(word, kept, per_char) != phrases[word]:
            kept[word] = phrases[word]
    write_phrases(sorted(kept.items()))
    polyphones(sys.argv[2] if len(sys.argv) > 2 else WORD_DICT)


def matched(name, phrases, per_char):
    """The initials of name as pinyin.cpp gives them: the longest word at each position."""
    longest = max((len(w) for w in phrases), default=0)
    out, at = [], 0
    while at < len(name):
        for length in range(min(longest, len(name) - at), 1, -1):
            if name[at:at + length] in phrases:
                out.append(phrases[name[at:at + length]])
                at += length
                break
        else:
            out.append(per_char(name[at]))
            at += 1
    return "".join(out)


def write_chars(rows):
    out = ["// Generated by scripts/gen_pinyin_table.py from Debian's go-pinyin data; do not edit.",
           "#include \"text/pinyin_table.h\"", "", "namespace kw::pinyin {", "",
           "const char16_t kTableChars[] = {"]
    for i in range(0, len(rows), 12):
        out.append("    " + " ".join("0x%04X," % cp for cp, _ in rows[i:i + 12]))
    out.append("};")
    out.append("const char kTableLetters[] =")
    letters = "".join(l for _, l in rows)
    for i in range(0, len(letters), 100):
        out.append('    "%s"' % letters[i:i + 100])
    out.append(";")
    out.append("const int kTableSize = %d;" % len(rows))
    out.append("")
    out.append("} // namespace kw::pinyin")
    path = HERE / "pinyin_table.cpp"
    path.write_text("\n".join(out) + "\n", encoding="utf-8")
    print("%s: %d characters" % (path, len(rows)))


def write_array(filename, declaration, items, trailer, what):
    """One generated table: a header, the array's items wrapped at 100 columns, its counts."""
    out = ["// Generated by scripts/gen_pinyin_table.py from Debian's libpinyin word list; do not edit.",
           "#include \"text/pinyin_table.h\"", "", "namespace kw::pinyin {", "",
           declaration + " = {"]
    line = "   "
    for item in items:
        if len(line) + len(item) > 100:
            out.append(line)
            line = "   "
        line += item
    out.append(line)
    out.append("};")
    out.extend(trailer)
    out.append("")
    out.append("} // namespace kw::pinyin")
    path = HERE / filename
    path.write_text("\n".join(out) + "\n", encoding="utf-8")
    print("%s: %d %s" % (path, len(items), what))


def write_phrases(rows):
    write_array("pinyin_phrases.cpp", "const Phrase kPhrases[]",
                [' {u"%s", "%s"},' % (word, initials) for word, initials in rows],
                ["const int kPhraseCount = %d;" % len(rows),
                 "const int kPhraseMaxLength = %d;" % max(len(w) for w, _ in rows)], "words")


def write_polyphones(rows):
    write_array("pinyin_polyphones.cpp", "const Polyphone kPolyphones[]",
                [' {0x%04X, "%s"},' % (cp, letters) for cp, letters in rows],
                ["const int kPolyphoneCount = %d;" % len(rows)], "characters")


if __name__ == "__main__":
    main()
