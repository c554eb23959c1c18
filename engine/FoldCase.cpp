#include "engine/FoldCase.h"

#if defined(_WIN32)
// ICU is not at hand where Windows programs are built; the system's own lowering stands in.
#include <windows.h>
#else
#include <unicode/ucasemap.h>
#include <unicode/utypes.h>
#endif

#include <cstdint>
#include <cstring>
#include <memory>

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

#if defined(_WIN32)
// Lowers valid UTF-8 with the system's invariant-locale case mapping. Simple lowering, where ICU
// folds fully: "ß" keeps its own key. False when the system refuses.
bool LowerWithSystem(std::string_view word, std::string& key) {
  if (word.size() > static_cast<std::size_t>(INT32_MAX / 4)) return false;
  const int size = static_cast<int>(word.size());
  const int units = ::MultiByteToWideChar(CP_UTF8, 0, word.data(), size, nullptr, 0);
  if (units <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, word.data(), size, wide.data(), units);
  const int lowered = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(), units,
                                      nullptr, 0, nullptr, nullptr, 0);
  if (lowered <= 0) return false;
  std::wstring lower(static_cast<std::size_t>(lowered), L'\0');
  ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(), units, lower.data(), lowered,
                  nullptr, nullptr, 0);
  const int bytes =
      ::WideCharToMultiByte(CP_UTF8, 0, lower.data(), lowered, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  key.resize(static_cast<std::size_t>(bytes));
  ::WideCharToMultiByte(CP_UTF8, 0, lower.data(), lowered, key.data(), bytes, nullptr, nullptr);
  return true;
}
#else
struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// One case map per thread: ICU's case maps are not to be shared between threads while in use.
UCaseMap* CaseMap() {
  thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* opened = ucasemap_open("", U_FOLD_CASE_DEFAULT, &status);
    return std::unique_ptr<UCaseMap, CaseMapCloser>(U_SUCCESS(status) ? opened : nullptr);
  }();
  return map.get();
}
#endif

}  // namespace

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
#if defined(_WIN32)
  if (!LowerWithSystem(word, key)) FoldAsciiLetters(word, key);
#else
  UCaseMap* map = CaseMap();
  if (map == nullptr || word.size() > static_cast<std::size_t>(INT32_MAX / 4)) {
    FoldAsciiLetters(word, key);
    return;
  }
  // Full case folding can lengthen a word (ß -> ss); three times the bytes always suffices, and
  // ICU tells the length it needed when it did not.
  key.resize(word.size() * 3 + 4);
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = ucasemap_utf8FoldCase(map, key.data(), static_cast<int32_t>(key.size()),
                                         word.data(), static_cast<int32_t>(word.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    key.resize(static_cast<std::size_t>(length));
    status = U_ZERO_ERROR;
    length = ucasemap_utf8FoldCase(map, key.data(), static_cast<int32_t>(key.size()), word.data(),
                                   static_cast<int32_t>(word.size()), &status);
  }
  if (U_FAILURE(status)) {
    FoldAsciiLetters(word, key);
    return;
  }
  key.resize(static_cast<std::size_t>(length));
#endif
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
