// Case folding for look-ups that ignore case.
//
// Two words are "equal without regard to case" exactly when their folded keys are equal. The
// letters A to Z always fold to a to z; a word that is valid UTF-8 is folded with Unicode full
// case folding, so "Ärzte" and "ärzte" share a key. A word that is not valid UTF-8 folds only
// A to Z and keeps every other byte, so any byte string has a key and equal bytes give equal keys.
#pragma once

#include <string>
#include <string_view>

namespace mirvak {

// A to Z lowered to a to z, every other byte as it is: the one lowering that the reader's normal
// form, case-blind look-ups of ASCII and the editor's word matching all use.
constexpr char LowerAToZ(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Writes the folded key of `word` into `key`, replacing what it held. Reusing one `key` across
// calls keeps its capacity, so folding a run of words allocates only when a key outgrows it.
void FoldCase(std::string_view word, std::string& key);

// The folded key of `word`: `word` itself when folding would not change it (ASCII without A to Z),
// else the key written into `buffer`. Look-ups of already lowered words thus copy nothing.
std::string_view FoldedKey(std::string_view word, std::string& buffer);

// Convenience form of the above.
std::string FoldCase(std::string_view word);

// Appends the UTF-8 bytes of code point `c`, which is at most U+10FFFF.
void AppendUtf8(std::string& out, char32_t c);

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace mirvak
