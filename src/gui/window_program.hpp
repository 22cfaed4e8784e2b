#pragma once

#include <optional>
#include <string>

#include "core/app_paths.hpp"
#include "runtime/program_entry.hpp"

namespace zuna::gui {

// The interface part of the window program, run by the entry between the start and the end of
// the workers: the toolkit, the start-up set-up, the main window and its event loop. Returns the
// exit status: 1 without a display, or when ZUNA cannot start on the user's data (after telling
// the user why in a dialog).
int run_window_program(runtime::InterfaceEnds ends, const core::AppPaths& paths,
                       const std::optional<std::string>& locale_override);

}  // namespace zuna::gui
