#pragma once

#include <exception>
#include <string>

#include "core/app_paths.hpp"

namespace zuna::runtime {

// What keeps ZUNA from using the user's database, in words that name the file and what the user
// can do about it; the pass phrase is never part of it.
std::string database_failure_text(const std::exception& e, const core::AppPaths& paths);

}  // namespace zuna::runtime
