#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zuna::dashboard {

// One file of the assets folder as it is served: read once, never changed afterwards.
struct StaticFile {
  std::string content;
  std::string content_type;
  // Derived from the content, so it changes exactly when the file does.
  std::string version;
};

// The static files of the page, each read on its first request and then kept in memory, so
// that a reload or a second tab costs no disk read. Only plain relative paths below the
// folder are served; symbolic links may not lead out of it. Thread-safe.
class StaticFiles {
 public:
  explicit StaticFiles(std::filesystem::path folder);

  // Nothing when the path leaves the folder, names no regular file or cannot be read.
  std::shared_ptr<const StaticFile> get(const std::string& relative) const;
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  mutable std::mutex mutex_;
  mutable std::map<std::filesystem::path, std::shared_ptr<const StaticFile>> files_;
};

}  // namespace zuna::dashboard
