#pragma once

#include <memory>
#include <string>

#include "core/app_paths.hpp"
#include "core/cross_process_event.hpp"
#include "core/language_dictionary.hpp"
#include "core/message_channel.hpp"
#include "runtime/data_channel_driver.hpp"
#include "runtime/worker_process.hpp"

namespace zuna::runtime {

// A data worker for a run without a window: started, initialised with the locale and the
// dictionary ("init_dataclasses", waiting for "machinemodel_started"), driven through the same
// messages as the window's, and ended as the program ends.
class DataWorkerSession {
 public:
  // In the background, the first training runs while the caller works on; await_training waits
  // for it before the first request.
  enum class Start { AwaitTraining, InBackground };

  DataWorkerSession(const core::AppPaths& paths, const std::string& locale_name, const core::DictLanguage& dictionary,
                    Start start = Start::AwaitTraining);
  ~DataWorkerSession();
  DataWorkerSession(const DataWorkerSession&) = delete;
  DataWorkerSession& operator=(const DataWorkerSession&) = delete;

  void await_training();
  DataChannelDriver& driver() { return driver_; }

 private:
  core::CrossProcessEvent shutdown_;
  core::CrossProcessEvent maindataread_;
  std::unique_ptr<WorkerProcess> worker_;  // before the channel: starting the worker sets it
  core::MessageChannel interface_end_;
  DataChannelDriver driver_;
};

}  // namespace zuna::runtime
