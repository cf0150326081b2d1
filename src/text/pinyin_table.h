#pragma once
// The generated pinyin tables (scripts/gen_pinyin_table.py).
namespace kw::pinyin {
// pinyin_table.cpp: characters sorted ascending, one upper-case letter per character at the
// same position.
extern const char16_t kTableChars[];
extern const char kTableLetters[];
extern const int kTableSize;

// pinyin_phrases.cpp: words whose initials differ from those of their characters one by one
// (重庆 CQ), sorted by their UTF-16 text; initials has one letter per character of text.
struct Phrase {
    const char16_t* text;
    const char* initials;
};
extern const Phrase kPhrases[];
extern const int kPhraseCount;
extern const int kPhraseMaxLength;

// pinyin_polyphones.cpp: characters whose readings start with different letters (重 ZC),
// sorted by character; letters holds each initial once, the most frequent reading's first.
struct Polyphone {
    char16_t ch;
    const char* letters;
};
extern const Polyphone kPolyphones[];
extern const int kPolyphoneCount;
} // namespace kw::pinyin
