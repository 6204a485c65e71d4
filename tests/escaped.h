// Printable forms of byte strings for failure messages.
#ifndef TISKORUMO_TESTS_ESCAPED_H_
#define TISKORUMO_TESTS_ESCAPED_H_

#include <string>

namespace tiskorumo {

// Shows bytes with C escapes, so that failure messages show CR, NUL and
// high bytes.
inline std::string escaped(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace tiskorumo

#endif  // TISKORUMO_TESTS_ESCAPED_H_
