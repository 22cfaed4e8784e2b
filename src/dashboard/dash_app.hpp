#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/language_dictionary.hpp"
#include "core/locale_format.hpp"
#include "core/message_channel.hpp"
#include "core/transaction_table.hpp"
#include "dashboard/chart_templates.hpp"
#include "dashboard/clicked_data.hpp"
#include "dashboard/page.hpp"
#include "dashboard/page_states.hpp"
#include "dashboard/sort_data.hpp"
#include "storage/connection.hpp"

namespace zuna::dashboard {

// The dashboard page with its data: every shown dataset in memory, the chart handlers, and the
// update hand-shake with the interface over the dashboard channel. The subsets and the
// hand-shake are kept per page, so browser tabs never see each other's data. Handlers may run
// on several threads at once; they never read the database. A handler given an unknown dataset
// throws.
class DashApp {
 public:
  using OpenDatabase = std::function<storage::Connection()>;
  // Dataset name and its bookings, newest first; in the database's order of datasets.
  using AccountData = std::vector<std::pair<std::string, std::shared_ptr<const core::TransactionTable>>>;

  enum class Position { Central, Left, Right };

  struct UpdateButtonState {
    bool button_disabled = false;
    std::string button_text;
    bool timer_disabled = true;
    Json options;
  };

  // Loads the data; throws what the database throws. The locale must be the process locale.
  DashApp(core::MessageChannel& dashqueue, OpenDatabase open_database, const std::filesystem::path& suppldata,
          core::DictSection langdict_class, core::LocaleFormat locale);
  DashApp(const DashApp&) = delete;
  DashApp& operator=(const DashApp&) = delete;

  const Page& page() const { return *page_; }

  // Reads every dataset but the roundies, and the category rules of the locale's language.
  void update_data();

  Json render_maintabsubheader(const std::string& main_tab) const;
  Json render_date_selection(const std::string& dataset, const Json& compare_values) const;
  Json format_sum_selection(double amount) const;
  // Filters the dataset to the picker's dates (a missing date leaves that side open), keeps the
  // subset for the position's click handlers and gives the chart area's content.
  Json render_plots(const std::string& page_id, Position position, const std::string& dataset,
                    const std::string& main_tab, const std::string& chart_type, const Json& start_date,
                    const Json& end_date);
  ClickedData prepare_clicked_data(const std::string& page_id, const Json& click_data, const std::string& main_tab,
                                   Position position);
  Json click_bar(const std::string& page_id, Position position, const Json& click_data, const std::string& main_tab);
  Json click_pie(const std::string& page_id, Position position, const Json& click_data, const std::string& main_tab);
  UpdateButtonState update_button_action(const std::string& page_id, const Json& n_clicks, const Json& n_intervals);

  const ChartTemplates& templates() const { return templates_; }
  std::shared_ptr<const AccountData> account_data() const;
  std::shared_ptr<const CategoryTable> categories() const;

 private:
  std::shared_ptr<const core::TransactionTable> dataset(const std::string& name) const;
  Subset subset(const std::string& page_id, Position position);
  MonthHoverFormat month_hover_format() const;
  Json month_chart(Position position, const SortedData& sorted) const;
  std::vector<std::string> sorted_dataset_names() const;
  void register_handlers();
  void register_chart_area_handler(Position position);
  void register_click_handlers(Position position);
  void reload_after_answer(const std::string& page_id, long clicks);

  core::MessageChannel& dashqueue_;
  OpenDatabase open_database_;
  core::DictSection langdict_class_;
  core::LocaleFormat locale_;
  std::string language_;

  mutable std::mutex mutex_;
  std::shared_ptr<const AccountData> account_data_;
  std::shared_ptr<const CategoryTable> categories_;
  PageStates page_states_;

  ChartTemplates templates_;
  std::optional<Page> page_;
};

std::string_view to_text(DashApp::Position position);

}  // namespace zuna::dashboard
