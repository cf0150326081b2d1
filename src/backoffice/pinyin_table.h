#pragma once
// The generated pinyin initials (pinyin_table.cpp, scripts/gen_pinyin_table.py): characters
// sorted ascending, one upper-case letter per character at the same position.
namespace kw::pinyin {
extern const char16_t kTableChars[];
extern const char kTableLetters[];
extern const int kTableSize;
} // namespace kw::pinyin
