#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/string_hash.hpp"

namespace zuna::classify {

// The words of one text as views into storage that is reused from text to text, so that
// preprocessing many texts allocates only while the storage still grows.
class WordBuffer {
 public:
  const std::vector<std::string_view>& words() const { return words_; }

 private:
  friend class TextPreprocessor;
  std::string chars_;
  std::vector<std::pair<std::size_t, std::size_t>> spans_;  // offset, length in chars_
  std::vector<std::string_view> words_;
};

// The one tokeniser of the search strings and the machine classifier: ASCII punctuation dropped,
// Unicode lower case per character, split at Unicode white space, stop words of the language
// dropped. Construction throws zuna::Error when the stop-word file cannot be read.
class TextPreprocessor {
 public:
  // "eng" selects the English stop words, any other language the German ones.
  TextPreprocessor(std::string_view language, const std::filesystem::path& suppldata);

  std::vector<std::string> text_preprocess(std::string_view utf8) const;
  // The words joined without separator: what search strings are matched by.
  std::string search_key(std::string_view utf8) const;
  // The same into key, with buffer and key reused from text to text.
  const std::string& search_key_into(std::string_view utf8, WordBuffer& buffer, std::string& key) const;
  // As text_preprocess, into a reused buffer; the views stay valid until the buffer is reused.
  const std::vector<std::string_view>& preprocess_into(std::string_view utf8, WordBuffer& buffer) const;

  bool is_stop_word(std::string_view word) const;

 private:
  std::unordered_set<std::string, core::StringHash, std::equal_to<>> stop_words_;
  std::size_t longest_stop_word_ = 0;
  std::vector<bool> stop_word_ends_ = std::vector<bool>(256 * 256);  // by first and last byte
};

}  // namespace zuna::classify
