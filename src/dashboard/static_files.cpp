/*
 * Serves files from memory after their first read. get has resolve turn the requested path into
 * the file's real location, looks that up in the shared map and reads the file only when it is
 * missing there. As the key is the real location, "a.js" and "./a.js" share one entry. resolve
 * runs on every call, so a file deleted since gives nullptr although its content is still held.
 */
#include "dashboard/static_files.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <utility>

namespace zuna::dashboard {

namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string content_type_of(const std::filesystem::path& file) {
  static const std::pair<const char*, const char*> TYPES[] = {
      {".js", "text/javascript; charset=utf-8"}, {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},       {".html", "text/html; charset=utf-8"},
      {".json", "application/json; charset=utf-8"}, {".txt", "text/plain; charset=utf-8"},
      {".svg", "image/svg+xml"},                 {".png", "image/png"},
      {".jpg", "image/jpeg"},                    {".ico", "image/x-icon"},
      {".woff", "font/woff"},                    {".woff2", "font/woff2"},
      {".map", "application/json; charset=utf-8"}};
  // Only the last extension counts, in any case: "app.js.map" is looked up as ".map" and "A.PNG"
  // as ".png".
  const auto extension = lower(file.extension().string());
  for (const auto& [ext, type] : TYPES)
    if (extension == ext) return type;
  return "application/octet-stream";
}

bool is_inside(const std::filesystem::path& folder, const std::filesystem::path& file) {
  // Compares whole path parts, so "/srv/static-old/a" is not inside "/srv/static" though the text
  // begins alike; the folder itself is not inside either.
  const auto [folder_end, file_it] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  return folder_end == folder.end() && file_it != file.end();
}

std::optional<std::filesystem::path> resolve(const std::filesystem::path& folder, const std::string& relative) {
  if (relative.empty() || relative.find('\\') != std::string::npos ||
      relative.find('\0') != std::string::npos)
    return std::nullopt;
  const std::filesystem::path rel(relative);
  if (rel.has_root_path()) return std::nullopt;
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;
  std::error_code ec;
  const auto base = std::filesystem::canonical(folder, ec);
  if (ec) return std::nullopt;
  // canonical follows symbolic links and fails when the file is absent, so is_inside judges where
  // the file really lies; both paths must be canonical for their parts to match.
  const auto file = std::filesystem::canonical(base / rel, ec);
  if (ec || !is_inside(base, file) || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

std::optional<std::string> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  // An empty file makes this set the failbit of content, not of in, so it yields an empty string
  // rather than nullopt.
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(content).str();
}

// FNV-1a: stable across runs and builds, unlike std::hash; no secrecy needed.
std::string version_of(const std::string& content) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const unsigned char c : content) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string text(16, '0');
  for (auto i = text.size(); i-- > 0; hash >>= 4) text[i] = DIGITS[hash & 0xf];
  return text;
}

}  // namespace

StaticFiles::StaticFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::shared_ptr<const StaticFile> StaticFiles::get(const std::string& relative) const {
  const auto file = resolve(folder_, relative);
  if (!file) return nullptr;
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = files_.find(*file); found != files_.end()) return found->second;
  }
  // Read without the lock, so a slow disk does not hold up requests for files already kept.
  auto content = read_file(*file);
  if (!content) return nullptr;
  auto loaded = std::make_shared<StaticFile>();
  loaded->version = version_of(*content);
  loaded->content = std::move(*content);
  loaded->content_type = content_type_of(*file);
  const std::lock_guard lock(mutex_);
  // Two first requests may both read the file; the first one kept wins.
  return files_.emplace(*file, std::move(loaded)).first->second;
}

}  // namespace zuna::dashboard
