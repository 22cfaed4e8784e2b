#pragma once

#include <memory>
#include <optional>
#include <string>

#include "classify/classification_process.hpp"
#include "core/app_paths.hpp"
#include "core/cross_process_event.hpp"
#include "core/language_dictionary.hpp"
#include "core/message_channel.hpp"
#include "export/data_export.hpp"
#include "import/datafile_handler.hpp"
#include "import/recognizer_set.hpp"
#include "runtime/user_database.hpp"

namespace zuna::runtime {

// The data worker: imports, exports and the classifier's training, one request at a time.
// It reads nothing while a reply waits for the interface (maindataread set), and drops every
// key its state does not accept.
class DataProcess {
 public:
  enum class State { WaitingForInit, Idle, AwaitingNoExportAck, AwaitingWorkbookAck, AwaitingRetrainAck, Stopped };

  DataProcess(core::CrossProcessEvent& shutdown, core::CrossProcessEvent& maindataread, core::MessageChannel channel,
              core::AppPaths paths);
  ~DataProcess();

  // The request loop, until shutdown is set or the interface has gone.
  void run() { queue_waiting(); }
  void queue_waiting();
  // Acts on one request as the state allows.
  void handle(const core::Message& message);
  State state() const { return state_; }

 private:
  void init_dataclasses(const nlohmann::json& payload);
  void create_dataclasses(const nlohmann::json& payload);
  void train_machineclassifier(std::string_view mode);
  void import_rawdata(const nlohmann::json& payload);
  void start_dataexport(const nlohmann::json& payload);
  void data_pre_visualisation(storage::Connection& conn);
  void data_visualisation();
  void draw_charts();
  storage::Connection& connection();
  void reply(const std::string& key, nlohmann::json payload);
  void export_error(const exporter::StageResult& failure);

  core::CrossProcessEvent& shutdown_;
  core::CrossProcessEvent& maindataread_;
  core::MessageChannel channel_;
  core::AppPaths paths_;
  State state_ = State::WaitingForInit;
  std::unique_ptr<UserDatabase> database_;
  // One connection for the worker's life: each opening derives the key from the pass phrase
  // anew, which takes longer than a small import, and its page cache lasts across requests.
  std::optional<storage::Connection> conn_;
  core::DictLanguage dictionary_;
  std::optional<importer::RecognizerSet> recognizers_;
  std::unique_ptr<classify::ClassificationProcess> classifier_;
  std::unique_ptr<importer::DataFileHandler> datafile_handler_;
  std::unique_ptr<exporter::DataExport> data_export_;
  bool continue_plot_ = false;
};

}  // namespace zuna::runtime
