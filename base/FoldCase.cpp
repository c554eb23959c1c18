#include "base/FoldCase.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace mirvak {

namespace {

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// True when folding leaves `text` as it is: ASCII with no letter A to Z.
bool IsFoldedAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80 || (c >= 'A' && c <= 'Z')) return false;
  }
  return true;
}

void FoldAsciiLetters(std::string_view word, std::string& key) {
  key.assign(word);
  for (char& c : key) c = LowerAToZ(c);
}

// A character and what Unicode's full case folding makes of it: up to three characters, the
// unused ones 0.
struct Folding {
  char32_t from;
  std::array<char32_t, 3> to;
};

// Every character that folding changes, in ascending order, made from the Unicode data files at
// build time, so that every platform folds alike.
constexpr Folding kFoldings[] =
#include "CaseFoldingTable.inc"
    ;

static_assert(std::size(kFoldings) > 1000, "the folding table is made from CaseFolding.txt");

// What `c` folds to, or nothing when folding leaves it as it is.
const Folding* FoldingOf(char32_t c) {
  const Folding* end = std::end(kFoldings);
  const Folding* found = std::lower_bound(
      std::begin(kFoldings), end, c, [](const Folding& f, char32_t key) { return f.from < key; });
  return found != end && found->from == c ? found : nullptr;
}

// Folds valid UTF-8 a character at a time.
void FoldUtf8(std::string_view word, std::string& key) {
  key.clear();
  key.reserve(word.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(word.data());
  for (std::size_t i = 0; i < word.size();) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      key += LowerAToZ(static_cast<char>(lead));
      ++i;
      continue;
    }
    // The word is valid UTF-8, so the lead byte tells the length and the bytes after it follow.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t c = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (bytes[i + k] & 0x3F);
    if (const Folding* folding = FoldingOf(c)) {
      for (const char32_t to : folding->to) {
        if (to != 0) AppendUtf8(key, to);
      }
    } else {
      key.append(word.substr(i, length));
    }
    i += length;
  }
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    // Most text is ASCII: skip it eight bytes at a time.
    while (i + 8 <= size) {
      std::uint64_t block;
      std::memcpy(&block, bytes + i, sizeof block);
      if ((block & 0x8080808080808080ull) != 0) break;
      i += 8;
    }
    if (i == size) break;
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // no overlong forms
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;   // no overlong forms
      if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
      return false;
    }
    if (size - i < length) return false;
    if (bytes[i + 1] < low || bytes[i + 1] > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

void FoldCase(std::string_view word, std::string& key) {
  if (IsAscii(word) || !IsValidUtf8(word)) {
    FoldAsciiLetters(word, key);
    return;
  }
  FoldUtf8(word, key);
}

std::string_view FoldedKey(std::string_view word, std::string& buffer) {
  if (IsFoldedAscii(word)) return word;
  FoldCase(word, buffer);
  return buffer;
}

std::string FoldCase(std::string_view word) {
  std::string key;
  FoldCase(word, key);
  return key;
}

}  // namespace mirvak
