#include "runtime/data_process.hpp"

#include <iostream>
#include <thread>

#include "core/dictionary_json.hpp"
#include "core/locale_format.hpp"
#include "core/locale_settings.hpp"
#include "import/import_item.hpp"
#include "runtime/database_failure.hpp"

namespace zuna::runtime {
namespace {

using namespace std::chrono_literals;

constexpr auto RECEIVE_TIMEOUT = 150ms;
// A command waits for the worker's next step after each reply it takes: short, but only polled
// while a reply is waiting to be taken.
constexpr auto REPLY_TAKEN_POLL = 2ms;

nlohmann::json outcome_json(const importer::ImportItem& item, const importer::ImportOutcome& outcome) {
  auto skipped = nlohmann::json::array();
  for (const auto& row : outcome.skipped) skipped.push_back({{"line", row.line}, {"reason", row.reason}});
  return {{"name", item.name},       {"code", outcome.code},   {"reason", outcome.reason},
          {"account", outcome.account}, {"added", outcome.added}, {"skipped", skipped},
          {"pending", outcome.pending}};
}

importer::ImportOutcome failure(std::string reason) {
  importer::ImportOutcome outcome;
  outcome.code = "Err99";
  outcome.reason = std::move(reason);
  return outcome;
}

std::vector<std::string> texts_of(const nlohmann::json& list) {
  std::vector<std::string> texts;
  for (const auto& item : list) texts.push_back(item.get<std::string>());
  return texts;
}

}  // namespace

DataProcess::DataProcess(core::CrossProcessEvent& shutdown, core::CrossProcessEvent& maindataread,
                         core::MessageChannel channel, core::AppPaths paths)
    : shutdown_(shutdown), maindataread_(maindataread), channel_(std::move(channel)), paths_(std::move(paths)) {}

DataProcess::~DataProcess() = default;

void DataProcess::queue_waiting() {
  while (!shutdown_.is_set()) {
    if (maindataread_.is_set()) {
      std::this_thread::sleep_for(REPLY_TAKEN_POLL);
      continue;
    }
    try {
      if (auto message = channel_.receive(RECEIVE_TIMEOUT)) handle(*message);
    } catch (const core::ChannelClosed&) {
      break;  // the interface has gone: nobody is left to answer
    } catch (const std::exception& e) {
      std::cerr << "data worker: " << e.what() << std::endl;
    }
  }
  state_ = State::Stopped;
}

void DataProcess::handle(const core::Message& message) {
  const auto& key = message.key;
  switch (state_) {
    case State::WaitingForInit:
      if (key == "init_dataclasses") init_dataclasses(message.payload);
      break;
    case State::Idle:
      if (key == "rawimport_start") import_rawdata(message.payload);
      if (key == "start_export") start_dataexport(message.payload);
      break;
    case State::AwaitingNoExportAck:
      if (key == "job_completed") {
        state_ = State::Idle;
        reply("evalnoexport_succ", {"prgrsswin_dataprep_succ", ""});
      }
      break;
    case State::AwaitingWorkbookAck:
      if (key == "job_completed") {
        state_ = State::AwaitingRetrainAck;
        train_machineclassifier("update");
      }
      break;
    case State::AwaitingRetrainAck:
      if (key == "job_completed") {
        state_ = State::Idle;
        data_visualisation();
      }
      break;
    case State::Stopped:
      break;
  }
}

void DataProcess::init_dataclasses(const nlohmann::json& payload) {
  try {
    create_dataclasses(payload);
  } catch (const std::exception& e) {
    // Stays waiting for initialisation: the interface may try again once the cause is gone.
    classifier_.reset();
    conn_.reset();
    reply("dataworker_error", {database_failure_text(e, paths_)});
    return;
  }
  state_ = State::Idle;
  train_machineclassifier("start_machinemodel");
}

void DataProcess::create_dataclasses(const nlohmann::json& payload) {
  const auto locale_name = payload.at(0).get<std::string>();
  core::set_process_locale(locale_name);
  const std::string language = core::working_language(locale_name);
  dictionary_ = core::dictionary_from_json(payload.at(1));
  conn_.reset();
  database_ = std::make_unique<UserDatabase>(paths_);
  std::optional<std::string> refused;
  recognizers_.emplace(importer::RecognizerSet::load(paths_.userdata, refused));
  // Once per worker: the interface's log and zuna-cli's standard error both show it.
  if (refused)
    std::cerr << "data worker: " << (paths_.userdata / "accountident.zuna").string() << ": " << *refused
              << "; the built-in formats are used instead; update the account types" << std::endl;
  auto& conn = connection();
  classifier_ = std::make_unique<classify::ClassificationProcess>(language, dictionary_, paths_.suppldata, conn);
  datafile_handler_ = std::make_unique<importer::DataFileHandler>(dictionary_, *recognizers_);
  data_export_ =
      std::make_unique<exporter::DataExport>(core::LocaleFormat::for_process_locale(), language, dictionary_);
  // The first training reads the database: a wrong pass phrase shows here, not at the open.
  classifier_->machine_classifier().train_machinemodel(conn);
}

void DataProcess::train_machineclassifier(std::string_view mode) {
  // The first training ran with the initialisation; retraining belongs to an export, and its
  // failure ends that export.
  if (mode == "update") {
    try {
      auto& conn = connection();
      classifier_->machine_classifier().train_machinemodel(conn);
    } catch (const std::exception& e) {
      return export_error({"prgrsswin_datavis_err8", e.what()});
    }
  }
  reply(mode == "update" ? "machinemodel_updated" : "machinemodel_started", "");
}

// Beside the error-code mapping, the reply carries one outcome per item in request order, so
// that two files of the same name are reported apart.
void DataProcess::import_rawdata(const nlohmann::json& payload) {
  datafile_handler_->error_codes.clear();
  std::vector<importer::ImportItem> items;
  for (const auto& item : payload.at(0))
    items.push_back({item.at(0).get<std::string>(), item.at(1).get<std::string>(), item.at(2).get<std::string>()});
  auto outcomes = nlohmann::json::array();
  try {
    auto& conn = connection();
    classifier_->update_searchdict(conn);
    for (const auto& item : items)
      outcomes.push_back(outcome_json(item, datafile_handler_->process_data(item, *classifier_, conn)));
  } catch (const std::exception& e) {
    // Whatever stopped the run fails the files it did not reach.
    for (std::size_t i = outcomes.size(); i < items.size(); ++i) {
      datafile_handler_->error_codes[items[i].name] = "Err99";
      outcomes.push_back(outcome_json(items[i], failure(e.what())));
    }
  }
  reply("rawimport_end", {datafile_handler_->error_codes, payload.at(1), outcomes});
}

void DataProcess::start_dataexport(const nlohmann::json& payload) {
  try {
    const auto names = texts_of(payload.at(1));
    auto& conn = connection();
    if (!names.empty()) {
      const auto prepared = data_export_->prepare_exportdata(conn, payload.at(0).get<std::string>(), names,
                                                             payload.at(2).get<std::string>());
      // A failed preparation or summing has no reply of its own; the workbook's error ends the wait.
      if (!prepared.succeeded()) return export_error({"prgrsswin_dataxprt_err7", prepared.reason});
    }
    // Names without a dataset are skipped: with none left, nothing is written and nothing is
    // reported as written.
    if (names.empty() || data_export_->export_set().empty()) {
      state_ = State::AwaitingNoExportAck;
      train_machineclassifier("update");
      return;
    }
    const auto aggregated = data_export_->output_data(exporter::ExportStage::AggregateData, conn, classifier_.get());
    if (!aggregated.succeeded()) return export_error({"prgrsswin_dataxprt_err7", aggregated.reason});
    data_pre_visualisation(conn);
  } catch (const std::exception& e) {
    export_error({"prgrsswin_dataxprt_err7", e.what()});
  }
}

void DataProcess::data_pre_visualisation(storage::Connection& conn) {
  // The charts need only the sums: they are drawn on the second core while the workbook is written.
  data_export_->draw_charts_ahead(conn);
  const auto written = data_export_->output_data(exporter::ExportStage::ExcelOutput, conn);
  continue_plot_ = written.succeeded();
  if (!continue_plot_) return export_error({"prgrsswin_dataxprt_err7", written.reason});
  state_ = State::AwaitingWorkbookAck;
  reply("export_start", {"prgrsswin_dataxprt_succ", ""});
}

void DataProcess::data_visualisation() {
  try {
    draw_charts();
  } catch (const std::exception& e) {
    export_error({"prgrsswin_datavis_err8", e.what()});
  }
}

void DataProcess::draw_charts() {
  auto& conn = connection();
  const auto prepared = data_export_->output_data(exporter::ExportStage::PreparePlots, conn);
  if (!prepared.succeeded()) return export_error(prepared);
  const auto drawn = data_export_->output_data(exporter::ExportStage::OutputPlots, conn);
  if (!drawn.succeeded()) return export_error(drawn);
  reply("export_succ", {"prgrsswin_datavis_succ", "\n\n" + data_export_->result_dir().string() + "!"});
}

void DataProcess::export_error(const exporter::StageResult& failure) {
  std::cerr << "data worker: export failed: " << failure.reason << std::endl;
  state_ = State::Idle;
  reply("export_error", {failure.failure_key, ""});
}

storage::Connection& DataProcess::connection() {
  if (!conn_) conn_.emplace(database_->connect());
  return *conn_;
}

void DataProcess::reply(const std::string& key, nlohmann::json payload) {
  channel_.send({key, std::move(payload)});
  maindataread_.set();
}

}  // namespace zuna::runtime
