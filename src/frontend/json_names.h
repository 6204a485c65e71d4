// How names, which are bytes, become the Unicode strings of a JSON
// document: as UTF-8 when every name of the file is valid UTF-8, otherwise
// every name read as ISO 8859-2, the verdict's own encoding. Either way
// distinct names stay distinct strings.
#ifndef TISKORUMO_FRONTEND_JSON_NAMES_H_
#define TISKORUMO_FRONTEND_JSON_NAMES_H_

#include <string>
#include <string_view>

#include "analysis/input.h"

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

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_JSON_NAMES_H_
