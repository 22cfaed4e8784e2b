/*
 * Moves three encrypted data files into the database. For each name, decrypt_datasets() reads the
 * encrypted file, decrypts it with the one key and writes a plain copy for the importer; if any of
 * that fails, the importer gets the seed file instead. The plain copies vanish at the end of the
 * inner block, also when an import throws. The encrypted files are removed after that, and only
 * those that were really taken over.
 */
#include "runtime/legacy_takeover.hpp"

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "import/longterm_import.hpp"
#include "import/seed_import.hpp"
#include "storage/fernet.hpp"

namespace zuna::runtime {
namespace {

namespace fs = std::filesystem;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// An empty result means that the file could not be opened or read; an empty file gives an empty
// text.
std::optional<std::string> read_file(const fs::path& file) {
  FilePtr in(std::fopen(file.c_str(), "rb"));
  if (!in) return std::nullopt;
  std::string content;
  std::array<char, 64 * 1024> buffer;
  while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get())) content.append(buffer.data(), got);
  // fread returns 0 at the end of the file and on an error alike, so the error flag decides; a
  // partly read content is dropped.
  if (std::ferror(in.get())) return std::nullopt;
  return content;
}

// Keys and tokens hold no white space; editors and old writers may have added a line break.
std::string_view without_trailing_space(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// Readable by the owner only, since the plain copy holds the user's bookings.
bool write_private_file(const fs::path& file, std::string_view content) {
  { std::ofstream create(file, std::ios::binary | std::ios::trunc); }
  std::error_code ignored;
  // The rights are narrowed while the file is still empty. Opening it again truncates it but keeps
  // its mode.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ignored);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  return !out.fail();
}

// A missing key file and a malformed key give the same empty result, which sends all three names
// to their seed files.
std::optional<storage::FernetKey> read_key(const fs::path& key_file) {
  const auto text = read_file(key_file);
  if (!text) return std::nullopt;
  try {
    return storage::FernetKey(without_trailing_space(*text));
  } catch (const storage::FernetError&) {
    return std::nullopt;
  }
}

// False when nothing usable was written and the seed file must serve instead.
bool decrypt_to(const fs::path& encrypted, const std::optional<storage::FernetKey>& key, const fs::path& plain) {
  if (!key) return false;
  const auto token = read_file(encrypted);
  if (!token) return false;
  try {
    // Decryption finishes before the plain file is opened, so a token that does not verify writes
    // nothing.
    return write_private_file(plain, storage::fernet_decrypt(without_trailing_space(*token), *key));
  } catch (const storage::FernetError&) {
    return false;
  }
}

// Removes the plain copies however the take-over ends.
class PlainCopies {
 public:
  PlainCopies() = default;
  PlainCopies(const PlainCopies&) = delete;
  PlainCopies& operator=(const PlainCopies&) = delete;
  // A destructor must not throw, hence the error code overload; a copy that was never created is
  // no error either.
  ~PlainCopies() {
    for (const auto& file : files_) {
      std::error_code ignored;
      fs::remove(file, ignored);
    }
  }
  void add(fs::path file) { files_.push_back(std::move(file)); }

 private:
  std::vector<fs::path> files_;
};

}  // namespace

fs::path legacy_key_file(const core::AppPaths& paths) {
  return paths.key_folder() / "history_data.key";
}

void decrypt_datasets(const core::AppPaths& paths, storage::Connection& conn, const std::string& language,
                      const core::DictLanguage& dictionary, bool devel_mode) {
  // The order is fixed: the index ties each name to its entry in sources and taken_over and to its
  // import below. With "deu" the last name is classification_deu.
  const std::array<std::string, 3> names = {"longterm_data", "history_traindata", "classification_" + language};
  std::array<bool, 3> taken_over{};
  {
    const auto key = read_key(legacy_key_file(paths));
    PlainCopies plain_copies;
    std::array<fs::path, 3> sources;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const fs::path plain = paths.userdata / (names[i] + "_decrypted.csv");
      // Registered before anything is written, so that a half-written copy is removed too.
      plain_copies.add(plain);
      taken_over[i] = decrypt_to(paths.userdata / (names[i] + ".csv"), key, plain);
      if (taken_over[i]) {
        sources[i] = plain;
      } else {
        // Replaces whatever a failed write may have left in the plain copy; the import reads the
        // seed file.
        write_private_file(plain, "");
        sources[i] = paths.suppldata / (names[i] + ".csv");
      }
    }
    importer::longtermdata_import(conn, sources[0], dictionary);
    importer::traindata_import(conn, sources[1], language);
    importer::catclassification_import(conn, sources[2], language);
  }
  // Reached only when all three imports returned without throwing. Developer mode keeps the
  // encrypted files, so the same take-over can run again.
  if (devel_mode) return;
  // A file that did not verify under the key stays: deleting it would lose the user's only copy.
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::error_code ignored;
    if (taken_over[i]) fs::remove(paths.userdata / (names[i] + ".csv"), ignored);
  }
}

}  // namespace zuna::runtime
