/*
 * Starts the windowed program: it parses the arguments, answers help and version requests, insists
 * on a display, resolves the application paths and hands ProgramEntry a callback that runs the
 * window. A usage error ends with exit code 2, a missing display or an exception from the later
 * steps with 1.
 */
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "core/app_paths.hpp"
#include "gui/window_program.hpp"
#include "runtime/cli_usage_error.hpp"
#include "runtime/program_entry.hpp"
#include "runtime/window_invocation.hpp"

namespace {

constexpr int EXIT_USAGE = 2;

bool display_named() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as unset; either display alone is enough.
  return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

// The workers start before the toolkit is loaded, so that they never carry it.
int main(int argc, char** argv) {
  using namespace zuna;
  runtime::WindowInvocation inv;
  try {
    inv = runtime::WindowInvocation::parse(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const runtime::UsageError& e) {
    std::cerr << "zuna: " << e.what() << '\n';
    return EXIT_USAGE;
  }
  if (inv.help) {
    std::cout << runtime::window_usage();
    return 0;
  }
  if (inv.version) {
    std::cout << "zuna " << runtime::zuna_version() << '\n';
    return 0;
  }
  // This comes after help and version, so both still answer on a console without a display.
  if (!display_named()) {
    std::cerr << runtime::no_display_message() << '\n';
    return 1;
  }
  try {
    std::optional<std::filesystem::path> user_dir;
    if (inv.user_dir) user_dir = *inv.user_dir;
    const auto paths = core::resolve_app_paths(user_dir);
    return runtime::ProgramEntry(paths).run(
        [&](runtime::InterfaceEnds ends) { return gui::run_window_program(ends, paths, inv.locale); });
  } catch (const std::exception& e) {
    std::cerr << "zuna: " << e.what() << '\n';
    return 1;
  }
}
