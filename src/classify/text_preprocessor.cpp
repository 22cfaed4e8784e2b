/*
 * Turns UTF-8 text into lower-case words without stop words, as a list or joined into one key. The
 * constructor loads the stop words of one language, and the const methods then only read them. All
 * tokenising runs through preprocess_into, which writes into the caller's WordBuffer; the other
 * text methods copy or join its views. A buffer therefore holds the words of one text at a time,
 * and its views must be used before the next call with the same buffer.
 */
#include "classify/text_preprocessor.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <fstream>

#include "core/error.hpp"

namespace zuna::classify {
namespace {

// Keep has to stay first: ascii_classes() value-initialises its array, so a character given no
// class there gets the enumerator with value 0.
enum class Ascii : unsigned char { Keep, Punctuation, Space };

constexpr std::array<Ascii, 128> ascii_classes() {
  std::array<Ascii, 128> classes{};
  for (int c = 0x21; c <= 0x7E; ++c) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alnum) classes[static_cast<std::size_t>(c)] = Ascii::Punctuation;
  }
  // As g_unichar_isspace, plus the vertical tab, which Unicode counts as white space.
  for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'}) classes[static_cast<std::size_t>(c)] = Ascii::Space;
  return classes;
}
// Evaluated at compile time, so classifying an ASCII byte costs one table look-up.
constexpr std::array<Ascii, 128> ASCII_CLASS = ascii_classes();

// Unicode's White_Space property: g_unichar_isspace misses only U+000B and U+0085.
bool is_white_space(gunichar c) { return c == 0x85 || g_unichar_isspace(c); }

std::filesystem::path stop_word_file(std::string_view language, const std::filesystem::path& suppldata) {
  return suppldata / (language == "eng" ? "stopwords_eng.txt" : "stopwords_deu.txt");
}

// Maps the first and last byte to 0..65535, the size of stop_word_ends_: "ab" gives 97 * 256 + 98
// = 24930. The word must not be empty, since front() and back() need a byte.
std::size_t ends_index(std::string_view word) {
  return static_cast<unsigned char>(word.front()) * 256u + static_cast<unsigned char>(word.back());
}

}  // namespace

// Entries are stored as written apart from trailing blanks, so the file must hold them as
// preprocess_into forms words: in lower case and without ASCII punctuation.
TextPreprocessor::TextPreprocessor(std::string_view language, const std::filesystem::path& suppldata) {
  const auto file = stop_word_file(language, suppldata);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Error("cannot read the stop-word list " + file.string());
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.empty()) continue;
    // The length and the end bytes must be recorded before the line is moved into the set.
    longest_stop_word_ = std::max(longest_stop_word_, line.size());
    stop_word_ends_[ends_index(line)] = true;
    stop_words_.insert(std::move(line));
  }
  // Reaching the end of the file also stops the loop, but sets no bad bit; a read error does, and
  // must not pass for a shorter list.
  if (in.bad()) throw Error("cannot read the stop-word list " + file.string());
}

bool TextPreprocessor::is_stop_word(std::string_view word) const {
  // Most words of booking texts fail the cheap tests and never reach the hash.
  if (word.empty() || word.size() > longest_stop_word_) return false;
  // A set flag proves nothing yet, because different words share their end bytes, as "der" and
  // "dor" do; the set decides.
  if (!stop_word_ends_[ends_index(word)]) return false;
  return stop_words_.find(word) != stop_words_.end();
}

const std::vector<std::string_view>& TextPreprocessor::preprocess_into(std::string_view utf8,
                                                                        WordBuffer& buffer) const {
  // Lower-casing turns one byte into at most two (a two-byte letter may become three bytes),
  // so twice the input always fits and the loop writes through a plain pointer.
  if (buffer.chars_.size() < 2 * utf8.size()) buffer.chars_.resize(2 * utf8.size());
  buffer.spans_.clear();
  buffer.words_.clear();
  char* const out = buffer.chars_.data();
  std::size_t pos = 0;
  std::size_t word_start = 0;
  // Closes the word in [word_start, pos). A stop word is removed by moving pos back, so the next
  // word overwrites it, and repeated white space adds no empty word.
  const auto end_word = [&] {
    if (pos == word_start) return;
    if (is_stop_word(std::string_view(out + word_start, pos - word_start))) {
      pos = word_start;
      return;
    }
    buffer.spans_.emplace_back(word_start, pos - word_start);
    word_start = pos;
  };

  const char* const text = utf8.data();
  const std::size_t size = utf8.size();
  std::size_t i = 0;
  while (i < size) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      switch (ASCII_CLASS[byte]) {
        case Ascii::Keep:
          out[pos++] = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
          break;
        case Ascii::Punctuation:
          // Punctuation vanishes without ending the word: "E-Mail" becomes "email".
          break;
        case Ascii::Space:
          end_word();
          break;
      }
      ++i;
      continue;
    }
    const gunichar c = g_utf8_get_char_validated(text + i, static_cast<gssize>(size - i));
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      // Not UTF-8: keep the byte as it is rather than lose or invent text.
      out[pos++] = static_cast<char>(byte);
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(g_utf8_skip[byte]);
    if (is_white_space(c)) {
      end_word();
    } else {
      pos += static_cast<std::size_t>(g_unichar_to_utf8(g_unichar_tolower(c), out + pos));
    }
  }
  // The last word has no white space after it and would otherwise be lost.
  end_word();

  // Kept words lie back to back in chars_: "Foo, Bar" leaves "foobar" with spans (0,3) and (3,3),
  // if neither is a stop word.
  for (const auto& [offset, length] : buffer.spans_) buffer.words_.emplace_back(out + offset, length);
  return buffer.words_;
}

std::vector<std::string> TextPreprocessor::text_preprocess(std::string_view utf8) const {
  WordBuffer buffer;
  const auto& words = preprocess_into(utf8, buffer);
  return {words.begin(), words.end()};
}

std::string TextPreprocessor::search_key(std::string_view utf8) const {
  WordBuffer buffer;
  std::string key;
  return search_key_into(utf8, buffer, key);
}

// Neither the text nor its storage may belong to key or buffer, because key is cleared before the
// text is read and the buffer is overwritten meanwhile.
const std::string& TextPreprocessor::search_key_into(std::string_view utf8, WordBuffer& buffer,
                                                     std::string& key) const {
  key.clear();
  for (const auto word : preprocess_into(utf8, buffer)) key += word;
  return key;
}

}  // namespace zuna::classify
