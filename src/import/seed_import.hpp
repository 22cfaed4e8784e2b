#pragma once

#include <filesystem>
#include <string>

#include "storage/connection.hpp"

namespace zuna::importer {

// Appends the category rules of a seed file (";"-separated UTF-8 with a header: search string,
// category, main category) with the given language and no income flag. An unreadable file or
// one without exactly three columns gives three built-in rules instead.
void catclassification_import(storage::Connection& conn, const std::filesystem::path& file,
                              const std::string& language);

// Appends the training texts of a seed file (header, then text;category) with the given
// language. An unreadable file or one without exactly two columns gives three built-in texts.
void traindata_import(storage::Connection& conn, const std::filesystem::path& file, const std::string& language);

}  // namespace zuna::importer
