#pragma once

#include <filesystem>
#include <string>

#include "storage/connection.hpp"

namespace zuna::runtime {

// Category rules and training texts of one language to and from ";"-separated UTF-8 files
// with a header line. Bad files throw zuna::Error naming the file and change nothing.

// search string;category;main category[;income flag 1/0] — replaces the language's rules.
void import_rules_file(storage::Connection& conn, const std::filesystem::path& file, const std::string& language);
void export_rules_file(storage::Connection& conn, const std::filesystem::path& file, const std::string& language);

// text;category — appended to the language's training texts.
void import_training_file(storage::Connection& conn, const std::filesystem::path& file, const std::string& language);
void export_training_file(storage::Connection& conn, const std::filesystem::path& file, const std::string& language);

}  // namespace zuna::runtime
