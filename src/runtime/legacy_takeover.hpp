#pragma once

#include <filesystem>
#include <string>

#include "core/app_paths.hpp"
#include "core/language_dictionary.hpp"
#include "storage/connection.hpp"

namespace zuna::runtime {

// The Fernet key of the legacy files: <userdata>/suppl/protect/history_data.key.
std::filesystem::path legacy_key_file(const core::AppPaths& paths);

// Takes over the Fernet-encrypted data files of versions before the database, once: the
// long-term data, the training texts and the category rules of `language` ("deu", "eng").
// A file that is missing, unreadable or does not verify (also when the key file is missing or
// bad) is silently replaced by the installed seed file of that name. Storage failures throw
// StorageError; the plain copies are removed even then, the encrypted files only after success
// and not in developer mode.
void decrypt_datasets(const core::AppPaths& paths, storage::Connection& conn, const std::string& language,
                      const core::DictLanguage& dictionary, bool devel_mode);

}  // namespace zuna::runtime
