#include "prepare/data_preparation.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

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
// Long-term data: per booking date, text and amount.
auto same_entry(const Account_data& row) { return std::tuple(row.time1, row.booking_text, row.booking_value); }

template <typename Row, typename Key>
std::vector<Row> keep_first(std::vector<Row> rows, Key key) {
  std::set<std::invoke_result_t<Key, const Row&>> seen;
  std::vector<Row> kept;
  for (auto& row : rows) {
    if (seen.insert(key(row)).second) kept.push_back(std::move(row));
  }
  return kept;
}

template <typename Row, typename Key>
std::vector<Row> keep_last(std::vector<Row> rows, Key key) {
  std::reverse(rows.begin(), rows.end());
  auto kept = keep_first(std::move(rows), key);
  std::reverse(kept.begin(), kept.end());
  return kept;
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

std::size_t store_in(Connection& conn, std::int64_t datafile_id, std::vector<Account_data>& rows) {
  for (auto& row : rows) row.datafile_id = datafile_id;
  return storage::add_cleaned_data(conn, rows);
}

// The oldest and newest booking date; none for a dataset without a dated booking.
std::optional<std::pair<std::chrono::sys_days, std::chrono::sys_days>> period_of(
    const std::vector<Account_data>& bookings) {
  std::optional<std::pair<std::chrono::sys_days, std::chrono::sys_days>> period;
  for (const auto& row : bookings) {
    if (!row.time1) continue;
    if (!period) period.emplace(*row.time1, *row.time1);
    period->first = std::min(period->first, *row.time1);
    period->second = std::max(period->second, *row.time1);
  }
  return period;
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
  CashbookResult result;
  for (const auto& datafile : storage::get_all_datafiles(conn)) {
    if (!is_source(datafile, longterm_choice) || !datafile.account_name) continue;
    if (cash_accounts.count(*datafile.account_name) == 0) continue;
    reconcile_dataset(conn, datafile, cashbook, result);
  }
  tx.commit();
  return result;
}

void DataPreparation::reconcile_dataset(Connection& conn, const Datafile& datafile,
                                        const std::vector<storage::Cashbook_data>& cashbook,
                                        CashbookResult& result) const {
  const auto bookings = bookings_of(conn, datafile);
  const auto period = period_of(bookings);
  if (!period) return;  // without bookings there is no period to take payments from
  std::set<storage::OptionalText> categories;
  for (const auto& row : bookings) categories.insert(row.category);

  std::vector<std::string> cash_categories;  // of this account, in order of first appearance
  for (const auto& entry : cashbook) {
    if (entry.account_to_credit != datafile.account_name || !entry.cash_category) continue;
    if (std::find(cash_categories.begin(), cash_categories.end(), *entry.cash_category) == cash_categories.end())
      cash_categories.push_back(*entry.cash_category);
  }

  bool matched = false;
  std::vector<Account_data> collected;
  std::vector<std::string> balanced;
  for (const auto& cash_category : cash_categories) {
    if (categories.count(cash_category) == 0) continue;
    matched = true;
    std::vector<Account_data> payments;
    for (const auto& entry : cashbook) {
      if (entry.account_to_credit != datafile.account_name || entry.cash_category != cash_category) continue;
      if (entry.time1 && period->first <= *entry.time1 && *entry.time1 <= period->second)
        payments.push_back(storage::with_booking_columns<Account_data>(entry));
    }
    // A balancing row takes the date of the newest payment; with none there is nothing to balance.
    if (payments.empty()) continue;
    payments.push_back(balancing_row(payments, cash_category));
    collected.insert(collected.end(), payments.begin(), payments.end());
    balanced.push_back(cash_category);
  }

  const std::string name = name_of(datafile);
  if (!matched) {
    result.errors.push_back(name + " (Err05)");
    return;
  }
  result.successes.push_back(name);
  // Only this dataset's earlier balancing rows are replaced: another dataset with the same cash
  // category keeps its own.
  for (const auto& cash_category : balanced)
    storage::delete_dataset_cashbooksums(conn, datafile.id, cash_category, balancing_text_);
  store_in(conn, datafile.id, collected);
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
  const auto added = store_in(conn, slot.id, holidays);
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
    std::vector<Account_data> bookings;
    std::set<storage::OptionalText> accounts;
    for (const auto& name : distinct_in_order(join.datasets)) {
      accounts.insert(storage::get_datafile(conn, name)->account_name);
      auto rows = storage::get_cleaned_data(conn, name);
      bookings.insert(bookings.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    }
    sort_newest_first(bookings);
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
  std::map<std::string, std::vector<Account_data>> collected;
  for (const auto& datafile : storage::get_all_datafiles(conn)) {
    if (!type_contains(datafile, LONGTERM) && !type_contains(datafile, SESSION)) continue;
    if (!datafile.account_name || *datafile.account_name == not_assigned_) continue;
    auto [entry, added] = collected.try_emplace(*datafile.account_name);
    if (added) accounts.push_back(*datafile.account_name);
    auto rows = bookings_of(conn, datafile);
    entry->second.insert(entry->second.end(), std::make_move_iterator(rows.begin()),
                         std::make_move_iterator(rows.end()));
  }

  std::vector<DatasetChange> changes;
  for (const auto& account : accounts) {
    // Datasets are read oldest first, so of a booking seen in several the newest version is kept.
    auto bookings = keep_last(std::move(collected[account]), same_entry);
    sort_newest_first(bookings);
    const std::string name = longterm_prefix_ + account;
    const auto slot = find_or_add_dataset(conn, name, account, account == holiday_name_ ? LONGTERM_HOLIDAY : LONGTERM);
    changes.push_back({name, slot.created, store_in(conn, slot.id, bookings)});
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
