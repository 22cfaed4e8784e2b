#include "prepare/data_preparation.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/sort_on_two_cores.hpp"
#include "prepare/preparation_error.hpp"
#include "storage/database.hpp"
#include "storage/storage_error.hpp"
#include "storage/transaction.hpp"

namespace zuna::prepare {
namespace {

using storage::Account_data;
using storage::Connection;
using storage::Datafile;

constexpr std::string_view SESSION = "session";
constexpr std::string_view SESSION_HOLIDAY = "session_holiday";
constexpr std::string_view LONGTERM = "longterm";
constexpr std::string_view LONGTERM_HOLIDAY = "longterm_holiday";
constexpr std::string_view CASHBOOK = "cashbook";
constexpr std::string_view ROUNDIES = "roundies";

bool has_type(const Datafile& datafile, std::string_view type) { return datafile.process_type == type; }

bool type_contains(const Datafile& datafile, std::string_view part) {
  return datafile.process_type && datafile.process_type->find(part) != std::string::npos;
}

// The account datasets the analysis steps read: the session's, and the saved ones on request.
bool is_source(const Datafile& datafile, bool longterm_choice) {
  return has_type(datafile, SESSION) || (longterm_choice && has_type(datafile, LONGTERM));
}

std::string name_of(const Datafile& datafile) { return datafile.filename.value_or(""); }

std::vector<Account_data> bookings_of(Connection& conn, const Datafile& datafile) {
  return storage::get_cleaned_data(conn, name_of(datafile));
}

struct SourceBooking {
  Account_data row;
  storage::OptionalText account;
};

// Every source dataset's bookings, newest first per dataset, the datasets in stored order.
std::vector<SourceBooking> source_bookings(Connection& conn, bool longterm_choice) {
  std::vector<SourceBooking> collected;
  for (const auto& datafile : storage::get_all_datafiles(conn)) {
    if (!is_source(datafile, longterm_choice)) continue;
    for (auto& row : bookings_of(conn, datafile)) collected.push_back({std::move(row), datafile.account_name});
  }
  return collected;
}

// Holidays and roundies count a booking once per booking date, value date, text and amount.
auto same_booking(const auto& row) { return std::tuple(row.time1, row.time2, row.booking_text, row.booking_value); }
// The keys below refer to the row's fields: grouping 100,000 bookings by copies of their texts
// took most of an analysis.
// Long-term data: per booking date, text and amount.
auto same_entry(const Account_data& row) { return std::tie(row.time1, row.booking_text, row.booking_value); }
// What add_cleaned_data knows a booking of one dataset by.
auto stored_key(const Account_data& row) {
  return std::tie(row.time1, row.time2, row.month, row.act, row.booking_text, row.booking_value);
}
auto full_content(const Account_data& row) {
  return std::tuple_cat(stored_key(row), std::tie(row.category, row.main_category));
}
constexpr auto every_row = [](const Account_data&) { return true; };

template <typename Key>
auto by(Key key) {
  return [key](const Account_data* a, const Account_data* b) { return key(*a) < key(*b); };
}

template <typename Row, typename Key>
std::vector<Row> keep_first(std::vector<Row> rows, Key key) {
  std::set<std::invoke_result_t<Key, const Row&>> seen;
  std::vector<Row> kept;
  for (auto& row : rows) {
    if (seen.insert(key(row)).second) kept.push_back(std::move(row));
  }
  return kept;
}

using RowRefs = std::vector<const Account_data*>;
using RowSpan = std::span<const Account_data* const>;

RowRefs refs_of(const std::vector<Account_data>& rows) {
  RowRefs refs;
  refs.reserve(rows.size());
  for (const auto& row : rows) refs.push_back(&row);
  return refs;
}

// Rows in groups of one key each, the groups in key order and one after the other in `rows`.
struct Groups {
  RowRefs rows;
  std::vector<std::size_t> ends;  // per group, where it ends in rows

  std::size_t size() const { return ends.size(); }
  RowSpan group(std::size_t g) const {
    const std::size_t begin = g == 0 ? 0 : ends[g - 1];
    return RowSpan(rows).subspan(begin, ends[g] - begin);
  }
};

// Per key, the rows of the dataset that holds most of them, the later dataset on a tie: datasets
// that overlap give the overlap once, a dataset holding a booking twice gives it twice. Each
// group keeps its dataset's order.
template <typename Key, typename Keep>
Groups rows_of_fullest_dataset(const std::vector<std::vector<Account_data>>& datasets, Key key, Keep keep) {
  struct Held {
    const Account_data* row;
    std::size_t dataset;
  };
  std::vector<Held> held;
  for (std::size_t d = 0; d < datasets.size(); ++d) {
    for (const auto& row : datasets[d]) {
      if (keep(row)) held.push_back({&row, d});
    }
  }
  // Stable: within a key the datasets stay in order, and so do the rows of each.
  core::stable_sort_on_two_cores(held.begin(), held.end(),
                                 [&key](const Held& a, const Held& b) { return key(*a.row) < key(*b.row); });
  Groups fullest;
  for (auto group = held.begin(); group != held.end();) {
    auto best_begin = group;
    auto best_end = group;
    auto run = group;
    while (run != held.end() && key(*run->row) == key(*group->row)) {
      auto run_end = run;
      while (run_end != held.end() && run_end->dataset == run->dataset && key(*run_end->row) == key(*run->row))
        ++run_end;
      if (run_end - run >= best_end - best_begin) {
        best_begin = run;
        best_end = run_end;
      }
      run = run_end;
    }
    for (auto it = best_begin; it != best_end; ++it) fullest.rows.push_back(it->row);
    fullest.ends.push_back(fullest.rows.size());
    group = run;
  }
  return fullest;
}

// add_cleaned_data stores per key only what outnumbers the dataset's rows of that key; handing it
// the dataset's rows that share a key with the given ones as well makes it store every given row.
RowRefs with_stored_sharing_keys(RowSpan rows, const std::vector<Account_data>& stored) {
  if (stored.empty()) return RowRefs(rows.begin(), rows.end());
  RowRefs keys(rows.begin(), rows.end());
  core::sort_on_two_cores(keys.begin(), keys.end(), by(stored_key));
  RowRefs given(rows.begin(), rows.end());
  for (const auto& row : stored) {
    if (std::binary_search(keys.begin(), keys.end(), &row, by(stored_key))) given.push_back(&row);
  }
  return given;
}

// Adds as many of the rows as they outnumber the held ones, those that no held row equals first,
// so that the rows added are the missing ones.
void add_unheld_first(RowSpan rows, RowSpan held, RowRefs& added) {
  std::size_t wanted = rows.size() - held.size();
  RowRefs pool(held.begin(), held.end());
  RowRefs also_held;
  for (const auto* row : rows) {
    const auto found = std::find_if(pool.begin(), pool.end(),
                                    [row](const Account_data* p) { return stored_key(*p) == stored_key(*row); });
    if (found != pool.end()) {
      pool.erase(found);
      also_held.push_back(row);
    } else if (wanted > 0) {
      added.push_back(row);
      --wanted;
    }
  }
  for (auto it = also_held.begin(); wanted > 0; ++it, --wanted) added.push_back(*it);
}

// Bookings without a date go last; equal dates keep their order.
template <typename Row, typename Date>
void sort_newest_first(std::vector<Row>& rows, Date date_of) {
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) { return date_of(b) < date_of(a); });
}

void sort_newest_first(std::vector<Account_data>& rows) {
  sort_newest_first(rows, [](const Account_data& row) { return row.time1; });
}

struct DatasetSlot {
  std::int64_t id = 0;
  bool created = false;
};

DatasetSlot find_or_add_dataset(Connection& conn, const std::string& name, const storage::OptionalText& account,
                                std::string_view process_type) {
  if (const auto existing = storage::get_datafile(conn, name)) return {existing->id, false};
  return {storage::add_datafile(conn, {0, name, account, std::nullopt, std::string(process_type)}), true};
}

std::size_t store_in(Connection& conn, std::int64_t datafile_id, RowSpan rows) {
  return storage::add_cleaned_data(conn, datafile_id, rows);
}

using Period = std::pair<std::chrono::sys_days, std::chrono::sys_days>;

// The oldest and newest booking date; none for a dataset without a dated booking.
std::optional<Period> period_of(const std::vector<Account_data>& bookings) {
  std::optional<Period> period;
  for (const auto& row : bookings) {
    if (!row.time1) continue;
    if (!period) period.emplace(*row.time1, *row.time1);
    period->first = std::min(period->first, *row.time1);
    period->second = std::max(period->second, *row.time1);
  }
  return period;
}

bool within(const Period& period, const storage::OptionalDate& day) {
  return day && period.first <= *day && *day <= period.second;
}

// What reconciling one dataset with the cash book adds, worked out before anything is stored.
struct Reconciliation {
  Datafile datafile;
  Period period;
  bool matched = false;  // one of the account's cash categories is among the dataset's categories
  // Per matching cash category, in order of first appearance: its payments in the period, newest first.
  std::vector<std::pair<std::string, std::vector<Account_data>>> payments;
};

std::optional<Reconciliation> plan_reconciliation(Connection& conn, const Datafile& datafile,
                                                  const std::vector<storage::Cashbook_data>& cashbook) {
  const auto bookings = bookings_of(conn, datafile);
  const auto period = period_of(bookings);
  if (!period) return std::nullopt;  // without bookings there is no period to take payments from
  std::set<storage::OptionalText> categories;
  for (const auto& row : bookings) categories.insert(row.category);

  std::vector<std::string> cash_categories;  // of this account, in order of first appearance
  for (const auto& entry : cashbook) {
    if (entry.account_to_credit != datafile.account_name || !entry.cash_category) continue;
    if (std::find(cash_categories.begin(), cash_categories.end(), *entry.cash_category) == cash_categories.end())
      cash_categories.push_back(*entry.cash_category);
  }

  Reconciliation plan{datafile, *period, false, {}};
  for (const auto& cash_category : cash_categories) {
    if (categories.count(cash_category) == 0) continue;
    plan.matched = true;
    std::vector<Account_data> payments;
    for (const auto& entry : cashbook) {
      if (entry.account_to_credit != datafile.account_name || entry.cash_category != cash_category) continue;
      if (within(*period, entry.time1)) payments.push_back(storage::with_booking_columns<Account_data>(entry));
    }
    plan.payments.emplace_back(cash_category, std::move(payments));
  }
  return plan;
}

bool balances(const Reconciliation& plan, const std::string& cash_category) {
  return std::any_of(plan.payments.begin(), plan.payments.end(),
                     [&](const auto& entry) { return entry.first == cash_category && !entry.second.empty(); });
}

// The long-term update carries a session dataset's payments and balancing row over into its
// account's saved dataset; a saved dataset reconciled alongside therefore balances only the
// payments outside those periods, or they would be balanced twice there.
void leave_session_periods(std::vector<Reconciliation>& plans) {
  for (auto& saved : plans) {
    if (!has_type(saved.datafile, LONGTERM)) continue;
    for (auto& [cash_category, payments] : saved.payments) {
      for (const auto& session : plans) {
        if (!has_type(session.datafile, SESSION) || session.datafile.account_name != saved.datafile.account_name)
          continue;
        if (!balances(session, cash_category)) continue;
        std::erase_if(payments, [&](const Account_data& payment) { return within(session.period, payment.time1); });
      }
    }
  }
}

// The saved rows stay as they are; per booking date, text and amount only the rows by which the
// fullest source outnumbers them are added.
template <typename Keep>
std::size_t carry_bookings(Connection& conn, std::int64_t longterm_id, const std::vector<Account_data>& saved,
                           const std::vector<std::vector<Account_data>>& sources, Keep keep) {
  RowRefs held;
  for (const auto& row : saved) {
    if (keep(row)) held.push_back(&row);
  }
  core::sort_on_two_cores(held.begin(), held.end(), by(same_entry));
  RowRefs missing;
  const auto fullest = rows_of_fullest_dataset(sources, same_entry, keep);
  for (std::size_t g = 0; g < fullest.size(); ++g) {
    const auto rows = fullest.group(g);
    const auto [held_begin, held_end] = std::equal_range(held.begin(), held.end(), rows.front(), by(same_entry));
    if (rows.size() > static_cast<std::size_t>(held_end - held_begin))
      add_unheld_first(rows, RowSpan(held_begin, held_end), missing);
  }
  auto rows = with_stored_sharing_keys(missing, saved);
  return store_in(conn, longterm_id, rows);
}

// The amount saved by rounding a payment up to the next whole unit.
storage::Roundies_data roundies_row(const Account_data& payment, const storage::OptionalText& account) {
  const double amount = std::abs(*payment.booking_value);
  auto row = storage::with_booking_columns<storage::Roundies_data>(payment);
  row.roundies = std::ceil(amount) - amount;
  row.acc_origin = account;
  return row;
}

bool is_payment(const Account_data& row) { return row.booking_value && *row.booking_value < 0; }

[[noreturn]] void refuse(const DataPreparation::Join& join, const std::string& reason) {
  throw PreparationError("cannot join into \"" + join.name + "\": " + reason);
}

std::vector<std::string> distinct_in_order(const std::vector<std::string>& names) {
  std::vector<std::string> distinct;
  for (const auto& name : names) {
    if (std::find(distinct.begin(), distinct.end(), name) == distinct.end()) distinct.push_back(name);
  }
  return distinct;
}

void drop_raw_table_if_any(Connection& conn, const Datafile& datafile) {
  if (!datafile.rawdata_table) return;
  try {
    storage::delete_rawdata(conn, *datafile.rawdata_table);
  } catch (const storage::StorageError&) {
    // A raw table that cannot be dropped only takes space; the clean-up goes on.
  }
}

}  // namespace

DataPreparation::DataPreparation(std::string language, const core::DictLanguage& dictionary)
    : language_(std::move(language)) {
  const auto& texts = core::section(dictionary, "DataPreparation_vars");
  not_assigned_ = core::text(texts, "accname_labels", 1);
  longterm_prefix_ = core::text(texts, "longterm_name", 0);
  cash_payment_ = core::text(texts, "cashbookvars_name", 1);
  balancing_text_ = core::text(texts, "cashbook_sumconsidered", 0);
  holiday_name_ = core::text(texts, "holidayvars_name", 0);
  holiday_maincat_ = core::text(texts, "holiday_searchwords", 0);
  roundies_name_ = core::text(texts, "dataname_roundies", 0);
}

std::size_t DataPreparation::reassign_maincats(Connection& conn) const {
  storage::Transaction tx(conn);
  // The last rule of a category decides; with one main category per category, as the rules
  // window keeps them, this agrees with the import's first rule.
  std::map<std::string, std::string> main_of;
  for (const auto& rule : storage::get_categories(conn, language_)) {
    if (rule.category && rule.main_category) main_of[*rule.category] = *rule.main_category;
  }
  std::vector<std::vector<std::string>> relinks;
  for (const auto& [category, main_category] : main_of) relinks.push_back({main_category, category, cash_payment_});
  storage::alter_category_names(conn, "relink_maincat", relinks);
  tx.commit();
  return relinks.size();
}

DataPreparation::CashbookResult DataPreparation::cashbook_calculation(Connection& conn, bool longterm_choice) const {
  storage::Transaction tx(conn);
  const auto cashbook = storage::get_cashbook_data(conn);
  std::set<std::string> cash_accounts;
  for (const auto& entry : cashbook) {
    if (entry.account_to_credit) cash_accounts.insert(*entry.account_to_credit);
  }
  std::vector<Reconciliation> plans;
  for (const auto& datafile : storage::get_all_datafiles(conn)) {
    if (!is_source(datafile, longterm_choice) || !datafile.account_name) continue;
    if (cash_accounts.count(*datafile.account_name) == 0) continue;
    if (auto plan = plan_reconciliation(conn, datafile, cashbook)) plans.push_back(std::move(*plan));
  }
  leave_session_periods(plans);

  CashbookResult result;
  for (const auto& plan : plans) {
    const std::string name = name_of(plan.datafile);
    if (!plan.matched) {
      result.errors.push_back(name + " (Err05)");
      continue;
    }
    std::vector<Account_data> payments;
    std::vector<Account_data> sums;
    for (const auto& [cash_category, of_category] : plan.payments) {
      // A balancing row takes the date of the newest payment; with none there is nothing to balance.
      if (of_category.empty()) continue;
      // Only this dataset's rows are replaced, as another dataset with the same cash category
      // keeps its own; and only those within the payments' span, as a saved dataset keeps the
      // rows of earlier years whose payments the cash book may no longer hold.
      storage::delete_dataset_cashbooksums(conn, plan.datafile.id, cash_category, balancing_text_,
                                           *of_category.back().time1, *of_category.front().time1);
      payments.insert(payments.end(), of_category.begin(), of_category.end());
      sums.push_back(balancing_row(of_category, cash_category));
    }
    // Matched, but the cash book has no payment in the dataset's period: nothing was reconciled.
    if (sums.empty()) {
      result.nothing.push_back(name);
      continue;
    }
    result.successes.push_back(name);
    const auto stored = bookings_of(conn, plan.datafile);
    auto rows = with_stored_sharing_keys(refs_of(sums), stored);
    for (const auto& payment : payments) rows.push_back(&payment);
    store_in(conn, plan.datafile.id, rows);
  }
  tx.commit();
  return result;
}

// Payments come newest first: the first one dates the row.
Account_data DataPreparation::balancing_row(const std::vector<Account_data>& payments,
                                            const std::string& cash_category) const {
  double sum = 0;
  for (const auto& payment : payments) sum += payment.booking_value.value_or(0);
  Account_data row;
  row.time1 = payments.front().time1;
  row.time2 = payments.front().time2;
  row.month = payments.front().month;
  row.act = cash_payment_;
  row.booking_text = balancing_text_;
  row.booking_value = std::abs(sum);
  row.category = cash_category;
  row.main_category = cash_payment_;
  return row;
}

bool DataPreparation::is_balancing_row(const Account_data& row) const {
  return row.booking_text == balancing_text_ && row.main_category == cash_payment_;
}

// A balancing row stands for the cash payments of its dataset's period. A source's row therefore
// replaces the saved rows of its cash category dated within that period (an earlier reconciliation
// of the same statement), while those of other periods, such as last year's, stay.
std::size_t DataPreparation::carry_balancing_rows(Connection& conn, std::int64_t longterm_id,
                                                  const std::vector<Account_data>& saved,
                                                  const std::vector<std::vector<Account_data>>& sources) const {
  std::map<storage::OptionalText, std::vector<Period>> periods_of;
  std::vector<std::vector<Account_data>> balancing_sources;
  for (const auto& rows : sources) {
    std::vector<Account_data> sums;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(sums),
                 [this](const Account_data& row) { return is_balancing_row(row); });
    const auto period = period_of(rows);
    if (sums.empty() || !period) continue;
    for (const auto& row : sums) periods_of[row.category].push_back(*period);
    balancing_sources.push_back(std::move(sums));
  }
  if (balancing_sources.empty()) return 0;

  const auto incoming = rows_of_fullest_dataset(balancing_sources, full_content, every_row);
  std::vector<std::size_t> left;  // per incoming group, its rows that no saved row equals
  for (std::size_t g = 0; g < incoming.size(); ++g) left.push_back(incoming.group(g).size());
  RowRefs firsts;  // per incoming group, its first row: the groups' keys in order
  for (std::size_t g = 0; g < incoming.size(); ++g) firsts.push_back(incoming.group(g).front());
  const auto group_of = [&firsts](const Account_data& row) -> std::optional<std::size_t> {
    const auto found = std::lower_bound(firsts.begin(), firsts.end(), &row, by(full_content));
    if (found == firsts.end() || full_content(**found) != full_content(row)) return std::nullopt;
    return static_cast<std::size_t>(found - firsts.begin());
  };
  std::vector<std::int64_t> replaced;
  std::vector<Account_data> kept;
  for (const auto& row : saved) {
    if (is_balancing_row(row)) {
      const auto same = group_of(row);
      const auto periods = periods_of.find(row.category);
      if (same && left[*same] > 0) {
        --left[*same];
      } else if (periods != periods_of.end() &&
                 std::any_of(periods->second.begin(), periods->second.end(),
                             [&](const Period& period) { return within(period, row.time1); })) {
        replaced.push_back(row.id);
        continue;
      }
    }
    kept.push_back(row);
  }
  storage::remove_bookings(conn, replaced);
  RowRefs unmatched;
  for (std::size_t g = 0; g < incoming.size(); ++g) {
    const auto group = incoming.group(g).first(left[g]);
    unmatched.insert(unmatched.end(), group.begin(), group.end());
  }
  auto rows = with_stored_sharing_keys(unmatched, kept);
  return store_in(conn, longterm_id, rows);
}

std::optional<DataPreparation::DatasetChange> DataPreparation::bundle_holiday(Connection& conn,
                                                                              bool longterm_choice) const {
  storage::Transaction tx(conn);
  std::vector<Account_data> holidays;
  for (auto& source : source_bookings(conn, longterm_choice)) {
    if (source.row.main_category == holiday_maincat_) holidays.push_back(std::move(source.row));
  }
  holidays = keep_first(std::move(holidays), [](const Account_data& row) { return same_booking(row); });
  if (holidays.empty()) return std::nullopt;
  sort_newest_first(holidays);
  const auto slot = find_or_add_dataset(conn, holiday_name_, holiday_name_, SESSION_HOLIDAY);
  const auto added = store_in(conn, slot.id, refs_of(holidays));
  tx.commit();
  return DatasetChange{holiday_name_, slot.created, added};
}

std::optional<DataPreparation::DatasetChange> DataPreparation::roundies_calculation(Connection& conn,
                                                                                    bool longterm_choice) const {
  storage::Transaction tx(conn);
  std::vector<storage::Roundies_data> roundies;
  for (const auto& source : source_bookings(conn, longterm_choice)) {
    if (is_payment(source.row)) roundies.push_back(roundies_row(source.row, source.account));
  }
  roundies = keep_first(std::move(roundies), [](const storage::Roundies_data& row) { return same_booking(row); });
  if (roundies.empty()) return std::nullopt;
  sort_newest_first(roundies, [](const storage::Roundies_data& row) { return row.time1; });
  const auto slot = find_or_add_dataset(conn, roundies_name_, roundies_name_, ROUNDIES);
  storage::add_roundies_data(conn, roundies);
  tx.commit();
  return DatasetChange{roundies_name_, slot.created, roundies.size()};
}

bool DataPreparation::is_reserved_name(const std::string& name) const {
  return name == holiday_name_ || name == roundies_name_ || name.starts_with(longterm_prefix_);
}

void DataPreparation::check_joins(Connection& conn, const std::vector<Join>& joins) const {
  std::map<std::string, Datafile> stored;
  for (auto& datafile : storage::get_all_datafiles(conn)) {
    if (datafile.filename) stored.try_emplace(*datafile.filename, std::move(datafile));
  }
  std::set<std::string> new_names;
  for (const auto& join : joins) {
    if (join.name.empty()) refuse(join, "the name is empty");
    if (stored.count(join.name) != 0) refuse(join, "a dataset of that name exists");
    if (is_reserved_name(join.name)) refuse(join, "the name is reserved for a dataset the analysis forms");
    if (!new_names.insert(join.name).second) refuse(join, "the name is given to two joins");
    const auto datasets = distinct_in_order(join.datasets);
    if (datasets.size() < 2) refuse(join, "a join needs at least two datasets");
    for (const auto& name : datasets) {
      const auto found = stored.find(name);
      if (found == stored.end()) refuse(join, "no dataset \"" + name + "\"");
      if (has_type(found->second, CASHBOOK) || has_type(found->second, ROUNDIES))
        refuse(join, "\"" + name + "\" keeps its rows outside the bookings");
    }
  }
}

std::vector<DataPreparation::DatasetChange> DataPreparation::concatter(Connection& conn,
                                                                       const std::vector<Join>& joins) const {
  storage::Transaction tx(conn);
  check_joins(conn, joins);
  std::vector<DatasetChange> changes;
  for (const auto& join : joins) {
    std::vector<std::vector<Account_data>> datasets;
    std::set<storage::OptionalText> accounts;
    for (const auto& name : distinct_in_order(join.datasets)) {
      accounts.insert(storage::get_datafile(conn, name)->account_name);
      datasets.push_back(storage::get_cleaned_data(conn, name));
    }
    const auto bookings = rows_of_fullest_dataset(datasets, stored_key, every_row).rows;
    const bool one_account = accounts.size() == 1 && accounts.begin()->has_value();
    const std::string account = one_account ? **accounts.begin() : not_assigned_;
    const auto slot =
        find_or_add_dataset(conn, join.name, account, account == holiday_name_ ? SESSION_HOLIDAY : SESSION);
    changes.push_back({join.name, slot.created, store_in(conn, slot.id, bookings)});
  }
  tx.commit();
  return changes;
}

std::vector<DataPreparation::DatasetChange> DataPreparation::update_longterm(Connection& conn) const {
  storage::Transaction tx(conn);
  std::vector<std::string> accounts;  // in order of first appearance
  std::map<std::string, std::vector<Datafile>> datasets_of;
  for (auto& datafile : storage::get_all_datafiles(conn)) {
    if (!type_contains(datafile, LONGTERM) && !type_contains(datafile, SESSION)) continue;
    if (!datafile.account_name || *datafile.account_name == not_assigned_) continue;
    auto [entry, added] = datasets_of.try_emplace(*datafile.account_name);
    if (added) accounts.push_back(*datafile.account_name);
    entry->second.push_back(std::move(datafile));
  }

  std::vector<DatasetChange> changes;
  for (const auto& account : accounts) {
    const std::string name = longterm_prefix_ + account;
    const auto slot = find_or_add_dataset(conn, name, account, account == holiday_name_ ? LONGTERM_HOLIDAY : LONGTERM);
    const auto saved = storage::get_cleaned_data(conn, name);
    std::vector<std::vector<Account_data>> sources;
    for (const auto& datafile : datasets_of[account]) {
      if (datafile.id != slot.id) sources.push_back(bookings_of(conn, datafile));
    }
    const auto plain = [this](const Account_data& row) { return !is_balancing_row(row); };
    const auto added =
        carry_bookings(conn, slot.id, saved, sources, plain) + carry_balancing_rows(conn, slot.id, saved, sources);
    changes.push_back({name, slot.created, added});
  }
  tx.commit();
  return changes;
}

std::vector<std::string> DataPreparation::delete_session_data(Connection& conn) const {
  std::vector<std::string> removed;
  for (const auto& datafile : storage::get_all_datafiles(conn)) {
    const bool session_only = type_contains(datafile, SESSION) || datafile.account_name == not_assigned_;
    const bool cashbook = has_type(datafile, CASHBOOK);
    const bool roundies = has_type(datafile, ROUNDIES);
    if (!session_only && !cashbook && !roundies) continue;
    storage::remove_datafile(conn, datafile.id);
    drop_raw_table_if_any(conn, datafile);
    if (cashbook) storage::remove_cashbook_data(conn);
    if (roundies) storage::remove_roundies_data(conn);
    removed.push_back(name_of(datafile));
  }
  return removed;
}

}  // namespace zuna::prepare
