/*
 * Forks the data worker and then the dashboard worker, runs the interface in the calling process
 * and stops both workers after it returns. The order of forks and closes matters: a fork copies
 * each channel end that is open at that moment, so a process has to close the copies it does not
 * use.
 */
#include "runtime/program_entry.hpp"

#include <memory>

#include "runtime/dashboard_process.hpp"
#include "runtime/data_process.hpp"
#include "runtime/worker_process.hpp"

namespace zuna::runtime {

ProgramEntry::ProgramEntry(core::AppPaths paths, int dashboard_port)
    : paths_(std::move(paths)), dashboard_port_(dashboard_port) {}

int ProgramEntry::run(const std::function<int(InterfaceEnds)>& interface) {
  core::CrossProcessEvent shutdown_event;
  core::CrossProcessEvent maindataread_event;
  auto [data_interface_end, data_worker_end] = core::MessageChannel::create_pair();
  auto [dash_interface_end, dash_worker_end] = core::MessageChannel::create_pair();

  // Each worker keeps only its own end; the interface's ends are closed in the child.
  WorkerProcess data_worker([&] {
    data_interface_end.close();
    dash_interface_end.close();
    dash_worker_end.close();
    DataProcess(shutdown_event, maindataread_event, std::move(data_worker_end), paths_).run();
  });
  // Closed before the second fork, so the dashboard worker never inherits this end and its body
  // has no need to close it.
  data_worker_end.close();
  WorkerProcess dashboard_worker([&] {
    data_interface_end.close();
    dash_interface_end.close();
    DashBoardProcess(shutdown_event, std::move(dash_worker_end), paths_, dashboard_port_).run();
  });
  dash_worker_end.close();

  // If the interface throws, the lines below are skipped and the WorkerProcess destructors end the
  // workers during unwinding.
  const int status = interface({shutdown_event, maindataread_event, data_interface_end, dash_interface_end});
  shutdown_event.set();
  data_worker.terminate_and_join();
  dashboard_worker.terminate_and_join();
  return status;
}

}  // namespace zuna::runtime
