// How names, which are bytes, become the Unicode strings of a JSON
// document: as UTF-8 when every name of the file is valid UTF-8, otherwise
// every name read as ISO 8859-2, the verdict's own encoding. Either way
// distinct names stay distinct strings.
#ifndef TISKORUMO_FRONTEND_JSON_NAMES_H_
#define TISKORUMO_FRONTEND_JSON_NAMES_H_

#include <string>
#include <string_view>

#include "analysis/model/input.h"

namespace tiskorumo {

enum class NameEncoding { kUtf8, kIso8859_2 };

// The encoding the names of input are read in: UTF-8 when every line of
// its two blocks is valid UTF-8, since a line holds names and ASCII
// separators only.
NameEncoding name_encoding(const Input& input);

// "UTF-8" or "ISO-8859-2".
std::string_view encoding_label(NameEncoding encoding);

// text as UTF-8: text itself under kUtf8, where it must be valid UTF-8;
// under kIso8859_2, each byte as its character, built in scratch.
std::string_view as_utf8(std::string_view text, NameEncoding encoding,
                         std::string& scratch);

// The UTF-8 of the character that byte stands for under kIso8859_2: one
// byte below 0x80, two above.
struct Iso8859_2Character {
  char bytes[2];
  unsigned size;
};
Iso8859_2Character iso8859_2_character(unsigned char byte);

// Calls put(c) for each byte of text's characters in a JSON string, between
// its quotes: text as_utf8 would make it, escaped as RapidJSON's writer
// escapes (\" \\ \b \f \n \r \t, other bytes below 0x20 as \u00XX), so
// that a string of any length can be written a byte at a time, with no
// copy of it.
template <typename Put>
void put_json_characters(std::string_view text, NameEncoding encoding,
                         Put&& put) {
  constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && encoding == NameEncoding::kIso8859_2) {
      const Iso8859_2Character character = iso8859_2_character(byte);
      for (unsigned k = 0; k < character.size; ++k) put(character.bytes[k]);
      continue;
    }
    if (byte >= 0x20 && c != '"' && c != '\\') {
      put(c);
      continue;
    }
    put('\\');
    switch (c) {
      case '"':
      case '\\':
        put(c);
        break;
      case '\b':
        put('b');
        break;
      case '\f':
        put('f');
        break;
      case '\n':
        put('n');
        break;
      case '\r':
        put('r');
        break;
      case '\t':
        put('t');
        break;
      default:
        for (const char digit :
             {'u', '0', '0', kHex[byte >> 4], kHex[byte & 15]}) {
          put(digit);
        }
        break;
    }
  }
}

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_JSON_NAMES_H_
