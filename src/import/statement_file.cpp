#include "import/statement_file.hpp"

namespace zuna::importer {

const std::string& StatementFile::text(Encoding encoding) {
  if (decoded_as_ == encoding) return text_;
  if (const auto failure = failures_.find(encoding); failure != failures_.end()) throw failure->second;
  // The text held is kept until another decoding succeeds: the formats tried next mostly ask for
  // it again after one that fails.
  try {
    text_ = decode_file(path_, encoding);
  } catch (const ParseError& e) {
    failures_.emplace(encoding, e);
    throw;
  }
  decoded_as_ = encoding;
  return text_;
}

}  // namespace zuna::importer
