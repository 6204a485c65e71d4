#include "frontend/text_layout.h"

namespace tiskorumo {

namespace {

// The length of the UTF-8 sequence that starts with lead, or 0 when lead
// cannot start one.
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 0;
}

// The characters of valid UTF-8 text, or SIZE_MAX.
std::size_t utf8_characters(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t k = 0; k < text.size(); ++characters) {
    const auto lead = static_cast<unsigned char>(text[k]);
    const std::size_t length = sequence_length(lead);
    if (length == 0 || k + length > text.size()) return SIZE_MAX;
    for (std::size_t c = 1; c < length; ++c) {
      if ((static_cast<unsigned char>(text[k + c]) & 0xc0) != 0x80) {
        return SIZE_MAX;
      }
    }
    const auto second =
        static_cast<unsigned char>(length > 1 ? text[k + 1] : 0x80);
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f) ||
        (lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second > 0x8f)) {
      return SIZE_MAX;
    }
    k += length;
  }
  return characters;
}

bool is_ascii(std::string_view text) {
  unsigned char any = 0;
  for (char c : text) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

// word_end for text with no double quote.
std::size_t plain_word_end(std::string_view text, std::size_t start) {
  std::size_t k = start;
  while (k < text.size() && text[k] != ' ' && text[k] != ',') ++k;
  return k < text.size() && text[k] == ',' ? k + 1 : k;
}

// Where the word that starts at start ends: after the next comma or before
// the next blank outside double quotes, so that a shown name such as " B"
// is never cut. An escape inside quotes is skipped whole.
std::size_t word_end(std::string_view text, std::size_t start) {
  bool quoted = false;
  for (std::size_t k = start; k < text.size(); ++k) {
    if (text[k] == '\\' && quoted) {
      ++k;
    } else if (text[k] == '"') {
      quoted = !quoted;
    } else if (!quoted && text[k] == ' ') {
      return k;
    } else if (!quoted && text[k] == ',') {
      return k + 1;
    }
  }
  return text.size();
}

// The longest start of word that is at most room wide, cut between
// characters where word is UTF-8; at least one byte.
std::size_t cut_at(std::string_view word, std::size_t room) {
  const bool utf8 = utf8_characters(word) != SIZE_MAX;
  std::size_t k = 0;
  for (std::size_t width = 0; k < word.size() && width < room; ++width) {
    k += utf8 ? sequence_length(static_cast<unsigned char>(word[k])) : 1;
  }
  return k == 0 ? 1 : k;
}

}  // namespace

void Lines::end_line() {
  text_ += "\r\n";
  if (out_ != nullptr && text_.size() >= kBlock) flush();
}

void Lines::add_all(const Lines& kept) {
  text_ += kept.text_;
  if (out_ != nullptr && text_.size() >= kBlock) flush();
}

void Lines::flush() {
  if (out_ == nullptr || text_.empty() || !*out_) return;
  out_->write(text_.data(), static_cast<std::streamsize>(text_.size()));
  out_->flush();
  handed_ += text_.size();
  text_.clear();
}

bool valid_utf8(std::string_view text) {
  return utf8_characters(text) != SIZE_MAX;
}

std::size_t display_width(std::string_view text) {
  const std::size_t characters = utf8_characters(text);
  return characters == SIZE_MAX ? text.size() : characters;
}

void add_wrapped(Lines& lines, std::string_view text, std::string_view first,
                 std::string_view rest) {
  // In ASCII text every byte is a character: the words' widths are their
  // sizes, with no decoding.
  const bool ascii = is_ascii(text) && is_ascii(rest);
  const bool quotes = text.find('"') != std::string_view::npos;
  auto width_of = [ascii](std::string_view word) {
    return ascii ? word.size() : display_width(word);
  };
  // Each line is built where it goes, and the words that stay on it with
  // the blanks between them are one piece of text, added at once.
  std::string& line = lines.open();
  line += first;
  std::size_t width = display_width(first);
  const std::size_t rest_width = width_of(rest);
  bool fresh = true;          // the line holds no word yet
  std::size_t piece = 0;      // where the words not yet added begin
  std::size_t piece_end = 0;  // and end
  // Words keep the blanks between them in text, unless a line breaks
  // there; a word that ends with a comma may break after it.
  std::size_t gap = 0;
  for (std::size_t start = 0; start < text.size();) {
    if (text[start] == ' ') {
      ++gap;
      ++start;
      continue;
    }
    const std::size_t end =
        quotes ? word_end(text, start) : plain_word_end(text, start);
    std::size_t word_start = start;
    std::string_view word = text.substr(start, end - start);
    start = end;
    std::size_t word_width = width_of(word);
    if (!fresh && width + gap + word_width > kWidth) {
      line += text.substr(piece, piece_end - piece);
      lines.end_line();
      line += rest;
      width = rest_width;
      fresh = true;
    } else if (!fresh) {
      width += gap;
    }
    if (fresh) piece = word_start;
    gap = 0;
    // A word wider than a line of its own is cut to fill each line.
    while (width + word_width > kWidth && word_width > 0) {
      const std::size_t room = kWidth > width ? kWidth - width : 1;
      const std::size_t cut = cut_at(word, room);
      line += text.substr(piece, word_start + cut - piece);
      lines.end_line();
      line += rest;
      width = rest_width;
      word.remove_prefix(cut);
      word_start += cut;
      piece = word_start;
      word_width = width_of(word);
    }
    piece_end = end;
    width += word_width;
    fresh = false;
  }
  line += text.substr(piece, piece_end - piece);
  lines.end_line();
}

std::string counted(std::size_t n, std::string_view one,
                    std::string_view many) {
  std::string text = std::to_string(n);
  text += ' ';
  text += n == 1 ? one : many;
  return text;
}

std::string listed(const std::vector<std::string>& items, std::size_t total) {
  const bool more = total > items.size();
  std::string text;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (k > 0) text += k + 1 == items.size() && !more ? " and " : ", ";
    text += items[k];
  }
  if (more) text += " and " + std::to_string(total - items.size()) + " more";
  return text;
}

}  // namespace tiskorumo
