/*
 * Wires database, dashboard and server together for one process.
 */
#include "runtime/dashboard_host.hpp"

namespace zuna::runtime {

// The members build on each other in declaration order: the server takes its page from the app,
// whose connection callback uses database_ through this.
DashboardHost::DashboardHost(core::MessageChannel& channel, const core::AppPaths& paths,
                             const std::filesystem::path& suppldata, core::DictSection texts)
    : database_(paths),
      app_(channel, [this] { return database_.connect(); }, suppldata, std::move(texts),
           core::LocaleFormat::for_process_locale()),
      server_(app_.page(), suppldata / "assets") {}

}  // namespace zuna::runtime
