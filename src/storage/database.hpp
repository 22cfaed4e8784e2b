#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/raw_table.hpp"
#include "storage/connection.hpp"
#include "storage/records.hpp"

// The database operations: each takes an open connection, runs as one transaction (rolled back
// when it fails, the StorageError going to the caller) and reads rows in the order stated.
namespace zuna::storage {

void create_tables(Connection& conn);

// Datasets.
std::int64_t add_datafile(Connection& conn, const Datafile& datafile);
std::optional<Datafile> get_datafile(Connection& conn, std::string_view filename);
std::vector<Datafile> get_all_datafiles(Connection& conn);  // ascending id
// "single_file": the dataset named identifier; any other type: every dataset whose account is identifier.
void change_account_names(Connection& conn, std::string_view update_type, std::string_view new_name,
                          std::string_view identifier);
void rename_datafile(Connection& conn, std::int64_t datafile_id, std::string_view new_filename);
// Its bookings go with it; its raw table stays (see delete_rawdata).
void remove_datafile(Connection& conn, std::int64_t datafile_id);

struct DatasetSummary {
  Datafile datafile;
  std::int64_t bookings = 0;
};
// Every dataset in ascending id with its number of bookings (the cash book and the roundies
// count the rows of their own tables).
std::vector<DatasetSummary> get_dataset_summaries(Connection& conn);

// Bookings. A booking is known by its dates, kind, text, amount and dataset, whatever its
// categories: per such key, stores as many rows as the given ones outnumber the stored ones (so a
// booking given twice is stored twice, and given again adds nothing). Returns how many were stored.
std::size_t add_cleaned_data(Connection& conn, const std::vector<Account_data>& rows);
// The same for rows held elsewhere, each taken as a row of the dataset `datafile_id`.
std::size_t add_cleaned_data(Connection& conn, std::int64_t datafile_id, std::span<const Account_data* const> rows);
std::vector<Account_data> get_cleaned_data(Connection& conn, std::string_view filename);  // time1 descending
// The same bookings read straight into the shared table type, for a cache of many datasets.
core::TransactionTable get_cleaned_bookings(Connection& conn, std::string_view filename);
// Rows whose category and booking text match the two LIKE patterns.
void delete_cashbooksums_cleaned_data(Connection& conn, std::string_view category_pattern,
                                      std::string_view text_pattern);
// Bookings of one dataset dated first..last whose category contains category_part and whose
// booking text contains text_part, ASCII case ignored; "%" and "_" in the parts are plain characters.
void delete_dataset_cashbooksums(Connection& conn, std::int64_t datafile_id, std::string_view category_part,
                                 std::string_view text_part, std::chrono::sys_days first, std::chrono::sys_days last);
void remove_bookings(Connection& conn, const std::vector<std::int64_t>& ids);
// "cashbook" changes a cash-book row, any other process type a booking.
void change_cats_data(Connection& conn, std::string_view process_type, const OptionalText& category,
                      const OptionalText& main_category, std::int64_t row_id);
// "change_maincat"/"change_cat": tuples (new, old); "relink_maincat": (main category, category,
// excluded main category). Bookings first, then the cash book; other types change nothing.
void alter_category_names(Connection& conn, std::string_view update_type,
                          const std::vector<std::vector<std::string>>& tuples);

// The cash book: adding replaces the whole table (emptying is committed on its own).
void add_cashbook_data(Connection& conn, const std::vector<Cashbook_data>& rows);
void change_acctocredit_cashbook(Connection& conn, std::string_view new_name, std::int64_t row_id);
// Every cash-book entry whose account to credit is old_name.
void change_cashbook_accounts(Connection& conn, std::string_view new_name, std::string_view old_name);
// Every cash-book entry whose cash category is old_category.
void change_cashbook_cash_categories(Connection& conn, std::string_view new_category, std::string_view old_category);
std::vector<Cashbook_data> get_cashbook_data(Connection& conn);  // time1 descending
void remove_cashbook_data(Connection& conn);

// The roundies: adding replaces the whole table (emptying is committed on its own).
void add_roundies_data(Connection& conn, const std::vector<Roundies_data>& rows);
std::vector<Roundies_data> get_roundies_data(Connection& conn);  // time1 descending
void remove_roundies_data(Connection& conn);

// Raw tables of imported files: the file's columns, then "col_names" with the raw column names
// joined by "|". Storing replaces a table of the same name.
void store_rawdata(Connection& conn, std::string_view table, const core::RawTable& raw);
// The same with other names in "col_names" than the columns', as a report's names in the user's language.
void store_rawdata(Connection& conn, std::string_view table, const core::RawTable& raw,
                   const std::vector<std::string>& col_names);
core::RawTable get_rawdata(Connection& conn, std::string_view table);  // storage order

// A raw table without its last column, "col_names", which repeats the file's column names in
// every row: those come once, as the first row holds them (nullopt without rows or text).
struct RawTableAndNames {
  core::RawTable table;
  std::optional<std::string> joined_names;
};
RawTableAndNames get_rawdata_apart_from_names(Connection& conn, std::string_view table);
void delete_rawdata(Connection& conn, std::string_view table);

// Training texts and category rules, per language ("deu", "eng").
void write_csv_training_data_to_db(Connection& conn, const std::vector<Machine_Traindata>& rows);
// Adds the (act + " " + text, category) pairs of all stored bookings that no training row of
// any language holds yet, with the given language.
void autoupdate_training_data(Connection& conn, std::string_view language);
std::vector<Machine_Traindata> get_training_data(Connection& conn, std::string_view language);  // ascending id
// The same rows' texts and categories, ascending id, without a record per row: those missing
// either are left out. The views are valid only during the call.
void read_training_texts(Connection& conn, std::string_view language,
                         const std::function<void(std::string_view text, std::string_view category)>& visit);
void add_categories(Connection& conn, const std::vector<Categories>& rows);
// Replaces the rules of one language; the other language's rules stay.
void save_category_adaptions(Connection& conn, std::string_view language, const std::vector<Categories>& rows);
std::vector<Categories> get_categories(Connection& conn, std::string_view language);  // ascending id

}  // namespace zuna::storage
