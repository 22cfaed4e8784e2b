/*
 * Runs a DataProcess in a worker of its own and talks to it through one end of a channel pair. The
 * constructor starts the worker, sends the locale and dictionary, and may then wait for the first
 * training. The destructor ends the worker.
 */
#include "runtime/data_worker_session.hpp"

#include "core/dictionary_json.hpp"
#include "runtime/data_process.hpp"

namespace zuna::runtime {
namespace {

core::MessageChannel start_data_worker(const core::AppPaths& paths, core::CrossProcessEvent& shutdown,
                                       core::CrossProcessEvent& maindataread, std::unique_ptr<WorkerProcess>& worker) {
  auto [interface_end, worker_end] = core::MessageChannel::create_pair();
  worker = std::make_unique<WorkerProcess>([&, interface = &interface_end, own = &worker_end] {
    interface->close();
    DataProcess(shutdown, maindataread, std::move(*own), paths).run();
  });
  // The caller's copy of the worker's end is closed only after the worker has started, since the
  // worker needs it open.
  worker_end.close();
  return std::move(interface_end);
}

}  // namespace

DataWorkerSession::DataWorkerSession(const core::AppPaths& paths, const std::string& locale_name,
                                     const core::DictLanguage& dictionary, Start start)
    : interface_end_(start_data_worker(paths, shutdown_, maindataread_, worker_)), driver_(maindataread_, interface_end_) {
  driver_.send("init_dataclasses", {locale_name, core::dictionary_to_json(dictionary)});
  if (start == Start::AwaitTraining) await_training();
}

void DataWorkerSession::await_training() { driver_.wait_for("machinemodel_started"); }

DataWorkerSession::~DataWorkerSession() {
  // This runs before the members are destroyed, so events and channel still exist while the worker
  // ends.
  shutdown_.set();
  worker_->terminate_and_join();
}

}  // namespace zuna::runtime
