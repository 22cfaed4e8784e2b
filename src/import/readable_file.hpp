#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zuna::importer {

// Why a file cannot be read for an import ("no such file", "permission denied", "is a
// directory", "is not a regular file"), or nothing when it can. The type is looked at before
// the file is opened: opening a named pipe for reading waits for a writer, perhaps for ever.
std::optional<std::string> why_unreadable(const std::filesystem::path& file);

}  // namespace zuna::importer
