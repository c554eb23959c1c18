// What the tests of every folder share: showing bytes in a failure message.
#pragma once

#include <string>
#include <string_view>

namespace mirvak {

namespace mirvak_test {

// `text` with CR, LF, tab, NUL and the other control characters escaped, so a failure message
// shows exactly which of them differ. Bytes of 128 and above stay as they are.
inline std::string Visible(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    const unsigned char byte = static_cast<unsigned char>(ch);
    switch (byte) {
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += "\\x";
          out += kHex[byte >> 4];
          out += kHex[byte & 15];
        } else {
          out += ch;
        }
    }
  }
  return out;
}

}  // namespace mirvak_test

}  // namespace mirvak
