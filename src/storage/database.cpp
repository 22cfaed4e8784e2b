/*
 * Stores and reads bookings, datasets, categories, training texts and raw import tables through a
 * connection that the caller supplies. Shared helpers bind and read eight common booking columns
 * by position, so the column lists, the parameters and the readers must keep one order. New
 * bookings are sorted, compared with the stored rows of their datasets and inserted only as far as
 * they outnumber equal ones. Raw tables are created to fit the imported columns, with one more
 * column for the joined names. Changes take effect at an explicit commit, and helpers without a
 * transaction of their own run inside their caller's.
 */
#include "storage/database.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <functional>
#include <iterator>
#include <numeric>
#include <set>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "core/sort_on_two_cores.hpp"
#include "core/string_hash.hpp"
#include "storage/date_encoding.hpp"
#include "storage/scoped_sql_function.hpp"
#include "storage/statement.hpp"
#include "storage/storage_error.hpp"
#include "storage/transaction.hpp"

namespace zuna::storage {
namespace {

// Run in this order by create_tables: the index comes last because it needs cleaned_data. IF NOT
// EXISTS lets the list run on a filled database, but it also means that a column added here does
// not reach a table that already exists. Only cleaned_data refers to datafiles, so the cascade
// covers no other booking table.
constexpr std::string_view SCHEMA[] = {
    "CREATE TABLE IF NOT EXISTS datafiles (id INTEGER PRIMARY KEY, filename TEXT, account_name TEXT, "
    "rawdata_table TEXT, process_type TEXT)",
    "CREATE TABLE IF NOT EXISTS cleaned_data (id INTEGER PRIMARY KEY, time1 INTEGER, time2 INTEGER, "
    "month INTEGER, act TEXT, booking_text TEXT, booking_value REAL, category TEXT, main_category TEXT, "
    "datafile_id INTEGER REFERENCES datafiles(id) ON DELETE CASCADE)",
    "CREATE TABLE IF NOT EXISTS cleaned_data_temp (id INTEGER PRIMARY KEY, time1 INTEGER, time2 INTEGER, "
    "month INTEGER, act TEXT, booking_text TEXT, booking_value REAL, category TEXT, main_category TEXT, "
    "datafile_id INTEGER)",
    "CREATE TABLE IF NOT EXISTS roundies_data (id INTEGER PRIMARY KEY, time1 INTEGER, time2 INTEGER, "
    "month INTEGER, act TEXT, booking_text TEXT, booking_value REAL, category TEXT, main_category TEXT, "
    "roundies REAL, acc_origin TEXT)",
    "CREATE TABLE IF NOT EXISTS cashbook_data (id INTEGER PRIMARY KEY, time1 INTEGER, time2 INTEGER, "
    "month INTEGER, act TEXT, booking_text TEXT, booking_value REAL, category TEXT, main_category TEXT, "
    "account_to_credit TEXT, cash_category TEXT)",
    "CREATE TABLE IF NOT EXISTS categories (id INTEGER PRIMARY KEY, search_string TEXT, category TEXT, "
    "main_category TEXT, income_cattype BOOLEAN, language TEXT)",
    "CREATE TABLE IF NOT EXISTS machine_trainingdata (id INTEGER PRIMARY KEY, scan_text TEXT, category TEXT, "
    "language TEXT)",
    // Duplicate detection and the cascade look bookings up by dataset.
    "CREATE INDEX IF NOT EXISTS cleaned_data_datafile_id ON cleaned_data(datafile_id)",
};

// The order is a contract: bind_booking_columns numbers its parameters by it, and
// read_booking_columns expects it directly after id.
constexpr std::string_view BOOKING_COLUMNS =
    "time1, time2, month, act, booking_text, booking_value, category, main_category";
// Name of the extra last column of a raw table. unique_column_names reserves it, so an imported
// column cannot collide with it.
constexpr std::string_view RAW_NAMES_COLUMN = "col_names";
// Written by declared_type and compared in read_rawdata, where it alone decides whether text is
// turned back into a time. SQLite gives this type numeric affinity, which leaves a text such as
// "2024-01-31 00:00:00" unchanged.
constexpr std::string_view TIMESTAMP_TYPE = "TIMESTAMP";

// The extra columns go last, so the shared ones keep their positions whatever a table adds.
std::string booking_columns_with(std::string_view extra) {
  return std::string(BOOKING_COLUMNS) + ", " + std::string(extra);
}

// Binds the eight columns every booking table shares, from parameter `first` on.
std::string placeholders(int count) {
  // Numbered from 1 as SQLite counts parameters: a count of 3 gives "?1, ?2, ?3", and a count of 0
  // gives an empty text.
  std::string text;
  for (int i = 1; i <= count; ++i) text += (i > 1 ? ", ?" : "?") + std::to_string(i);
  return text;
}

// Returns the first parameter after the shared columns, 9 by default, where the caller goes on
// with the columns of its own table. The row's id is not bound.
template <typename Row>
int bind_booking_columns(Statement& st, const Row& row, int first = 1) {
  st.bind(first, encode_date(row.time1));
  st.bind(first + 1, encode_date(row.time2));
  st.bind(first + 2, encode_date(row.month));
  st.bind_kept(first + 3, row.act);
  st.bind_kept(first + 4, row.booking_text);
  st.bind(first + 5, row.booking_value);
  st.bind_kept(first + 6, row.category);
  st.bind_kept(first + 7, row.main_category);
  return first + 8;
}

OptionalDate read_date(const Statement& st, int column) {
  // NULL has to be told apart before the number is read, or a missing date would be decoded as if
  // it were a real one.
  if (st.is_null(column)) return std::nullopt;
  return decode_date(st.column_int(column));
}

// Reads id and the eight shared columns; returns the next column.
template <typename Row>
int read_booking_columns(const Statement& st, Row& row) {
  // Column 0 must be id, so the SELECT lists put it in front of the shared columns.
  row.id = st.column_int(0);
  row.time1 = read_date(st, 1);
  row.time2 = read_date(st, 2);
  row.month = read_date(st, 3);
  row.act = st.optional_text(4);
  row.booking_text = st.optional_text(5);
  row.booking_value = st.optional_double(6);
  row.category = st.optional_text(7);
  row.main_category = st.optional_text(8);
  return 9;
}

// Reads a statement whose columns are id, the shared eight and then the extras. read_extra
// receives the index of the first extra column, 9, after the shared fields of the row have been
// filled.
template <typename Row, typename ReadExtra>
std::vector<Row> read_rows(Statement& st, ReadExtra read_extra) {
  std::vector<Row> rows;
  while (st.step()) {
    Row row;
    read_extra(st, row, read_booking_columns(st, row));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Leaves id out of the column list, so SQLite assigns new ids and row.id is ignored. It opens no
// transaction; the caller must hold one for the rows to be stored together.
template <typename Row, typename BindExtra>
void insert_rows(Connection& conn, std::string_view table, std::string_view extra_columns,
                 const std::vector<Row>& rows, BindExtra bind_extra) {
  // Counts the extra columns by their commas: "roundies, acc_origin" has one comma, so two columns
  // and ten placeholders. The list must therefore name at least one column.
  const auto extra_count = 1 + std::count(extra_columns.begin(), extra_columns.end(), ',');
  Statement insert(conn, "INSERT INTO " + std::string(table) + " (" + booking_columns_with(extra_columns) +
                             ") VALUES (" + placeholders(8 + static_cast<int>(extra_count)) + ")");
  for (const auto& row : rows) {
    // The shared columns are bound while the arguments are evaluated, so bind_extra starts with
    // the next free parameter in hand.
    bind_extra(insert, row, bind_booking_columns(insert, row));
    insert.step();
    // SQLite accepts new values only on a statement that has been reset after its last step.
    insert.reset();
  }
}

// A row to store: the booking and the dataset it goes into.
struct Incoming {
  // Not owned: the caller's rows must stay in place until add_incoming has finished.
  const Account_data* row;
  // Held apart from row->datafile_id because one overload of add_cleaned_data stores rows under a
  // dataset of its own choice, whatever id they carry.
  std::optional<std::int64_t> datafile_id;
};

// The order new rows are stored in: all nine columns, time1 first.
auto compared_columns(const Incoming& in) {
  const auto& row = *in.row;
  return std::tie(row.time1, row.time2, row.month, row.act, row.booking_text, row.booking_value, row.category,
                  row.main_category, in.datafile_id);
}

// A booking is the same booking whatever category it was given.
auto booking_key(const Account_data& row, const std::optional<std::int64_t>& datafile_id) {
  // std::tie holds references, not values. Both arguments must outlive the tuple, which is why the
  // id comes in by reference and not as a copy.
  return std::tie(row.time1, row.time2, row.month, row.act, row.booking_text, row.booking_value, datafile_id);
}

// With the booking key in front, rows of one key lie side by side after sorting, and inside such a
// group they are ordered by category. pick_new_rows depends on both.
auto key_then_categories(const Account_data& row, const std::optional<std::int64_t>& datafile_id) {
  return std::tuple_cat(booking_key(row, datafile_id), std::tie(row.category, row.main_category));
}

// These overloads give incoming and stored rows the same key form, so one generic comparison can
// sort either list and also compare a member of one with a member of the other.
auto key_then_categories(const Incoming& in) { return key_then_categories(*in.row, in.datafile_id); }
auto key_then_categories(const Account_data* row) { return key_then_categories(*row, row->datafile_id); }
auto booking_key(const Incoming& in) { return booking_key(*in.row, in.datafile_id); }
auto booking_key(const Account_data* row) { return booking_key(*row, row->datafile_id); }

using IncomingRange = std::span<const Incoming>;
using RowRange = std::span<const Account_data* const>;

// The rows of one key to store: as many as the incoming rows outnumber the stored ones, those
// that no stored row equals in its categories too coming first. Both ranges are sorted by
// key_then_categories.
void pick_new_rows(IncomingRange incoming, RowRange stored, std::vector<Incoming>& picked) {
  // With as many stored rows as incoming ones there is nothing to add, so importing the same file
  // again stores nothing, even if the stored categories have been changed since.
  if (incoming.size() <= stored.size()) return;
  std::vector<Incoming> unmatched;
  std::vector<Incoming> matched;
  // Walks both sorted ranges once, side by side. Incoming categories A, B, B against one stored A
  // give matched = A and unmatched = B, B.
  auto known = stored.begin();
  for (const auto& in : incoming) {
    const auto categories = std::tie(in.row->category, in.row->main_category);
    while (known != stored.end() && std::tie((*known)->category, (*known)->main_category) < categories) ++known;
    if (known != stored.end() && std::tie((*known)->category, (*known)->main_category) == categories) {
      matched.push_back(in);
      // A stored row is used up by its match, so two equal incoming rows need two stored ones for
      // both to count as matched.
      ++known;
    } else {
      unmatched.push_back(in);
    }
  }
  // Matched rows go to the back and are taken only when the unmatched ones do not fill the count.
  unmatched.insert(unmatched.end(), matched.begin(), matched.end());
  // Positive because of the early return, and never more than the list holds, since the list has
  // all incoming rows again. With three incoming and one stored the count is 2, so in the example
  // above both B rows are picked and A is left out.
  const auto count = static_cast<std::ptrdiff_t>(incoming.size() - stored.size());
  picked.insert(picked.end(), unmatched.begin(), unmatched.begin() + count);
}

std::vector<Account_data> stored_bookings_of_datasets(Connection& conn, const std::vector<Incoming>& rows) {
  // A set, so an id shared by thousands of rows appears once in the SQL, and its last element
  // shows where the bracket closes.
  std::set<std::int64_t> ids;
  bool without_dataset = false;
  for (const auto& in : rows) {
    if (in.datafile_id) {
      ids.insert(*in.datafile_id);
    } else {
      without_dataset = true;
    }
  }
  // Only terms SQLite can look up in the dataset index: a constant among them ("0 OR ...") made it
  // read every booking of every dataset.
  std::string condition = without_dataset ? "datafile_id IS NULL" : "";
  // For the ids 3 and 7 plus a row without a dataset the condition becomes "datafile_id IS NULL OR
  // datafile_id IN (3, 7)". NULL needs its own term because IN never matches it.
  if (!ids.empty()) {
    condition += condition.empty() ? "datafile_id IN (" : " OR datafile_id IN (";
    for (auto id : ids) condition += std::to_string(id) + (id == *ids.rbegin() ? ")" : ", ");
  }
  // Reached when there are no incoming rows; a WHERE with nothing behind it would not be valid
  // SQL.
  if (condition.empty()) return {};
  Statement st(conn, "SELECT id, " + booking_columns_with("datafile_id") + " FROM cleaned_data WHERE " + condition);
  return read_rows<Account_data>(
      st, [](const Statement& s, Account_data& row, int next) { row.datafile_id = s.optional_int(next); });
}

std::size_t add_incoming(Connection& conn, std::vector<Incoming> incoming) {
  // Opened before the stored rows are read, so the comparison and the inserts that rest on it
  // belong to one transaction.
  Transaction tx(conn);
  // Used for both lists. They must be sorted by the same rule, or the search for a group's stored
  // rows and the walk in pick_new_rows would miss equal rows.
  const auto by_key = [](const auto& a, const auto& b) { return key_then_categories(a) < key_then_categories(b); };
  core::sort_on_two_cores(incoming.begin(), incoming.end(), by_key);

  // Only bookings of the incoming datasets can be equal to an incoming one.
  const auto stored = stored_bookings_of_datasets(conn, incoming);
  // Pointers into stored, which must not grow or move from here on. Sorting them leaves the rows
  // themselves where they are.
  std::vector<const Account_data*> known;
  known.reserve(stored.size());
  for (const auto& row : stored) known.push_back(&row);
  core::sort_on_two_cores(known.begin(), known.end(), by_key);

  // Leaves the categories out: rows that differ only in category fall into one group. It is a
  // prefix of the sort order, so both lists are also sorted by this comparison.
  const auto key_less = [](const auto& a, const auto& b) { return booking_key(a) < booking_key(b); };
  std::vector<Incoming> picked;
  for (auto group = incoming.begin(); group != incoming.end();) {
    // Groups are small: a step at a time beats a binary search over all the rows.
    auto group_end = std::next(group);
    while (group_end != incoming.end() && !key_less(*group, *group_end)) ++group_end;
    // Compares an Incoming with stored row pointers directly. When no stored booking has this key
    // the range is empty and the whole group is picked.
    const auto [known_begin, known_end] = std::equal_range(known.begin(), known.end(), *group, key_less);
    pick_new_rows(IncomingRange(group, group_end), RowRange(known_begin, known_end), picked);
    group = group_end;
  }
  // Ascending in all nine columns, NULL first and texts bytewise, as SQLite orders them; rows of
  // one dataset new to it are in that order already.
  const auto in_stored_order = [](const Incoming& a, const Incoming& b) {
    // Differs from the key order in that the dataset id comes after the categories, not before
    // them.
    return compared_columns(a) < compared_columns(b);
  };
  // Two things can break the order: bookings of several datasets that share their other key
  // columns, and groups where pick_new_rows put matched rows behind unmatched ones. The check
  // spares the sort in the common case of one new dataset.
  if (!std::is_sorted(picked.begin(), picked.end(), in_stored_order))
    core::stable_sort_on_two_cores(picked.begin(), picked.end(), in_stored_order);

  Statement insert(conn, "INSERT INTO cleaned_data (" + booking_columns_with("datafile_id") + ") VALUES (" +
                             placeholders(9) + ")");
  for (const auto& in : picked) {
    // bind_booking_columns returns 9, the parameter of the dataset id, which comes from the
    // Incoming and not from the row.
    insert.bind(bind_booking_columns(insert, *in.row), in.datafile_id);
    insert.step();
    insert.reset();
  }
  tx.commit();
  // The number of rows really inserted, which is less than the number passed in when some were
  // already stored.
  return picked.size();
}

// A LIKE pattern, backslash escaping, matching every text that contains part literally.
std::string like_containing(std::string_view part) {
  std::string pattern = "%";
  for (char c : part) {
    // The text 50%_a becomes %50\%\_a%, so only the outer percent signs act as wildcards. The
    // query has to name the backslash with ESCAPE, as LIKE has no escape character by default.
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

// The name goes into the SQL without quotes, so it must be a plain table name; the callers pass
// literals.
void delete_all(Connection& conn, std::string_view table) {
  Transaction tx(conn);
  conn.execute("DELETE FROM " + std::string(table));
  tx.commit();
}

// Empties the table in a transaction of its own, so that a failed insert leaves it empty.
template <typename Row, typename BindExtra>
void replace_all_rows(Connection& conn, std::string_view table, std::string_view extra_columns,
                      const std::vector<Row>& rows, BindExtra bind_extra) {
  // Must come before the second transaction is opened, since SQLite does not nest transactions
  // started with BEGIN. With no rows to insert, the table simply ends up empty.
  delete_all(conn, table);
  Transaction tx(conn);
  insert_rows(conn, table, extra_columns, rows, bind_extra);
  tx.commit();
}

// Expects id, filename, account_name, rawdata_table and process_type as columns 0 to 4. A query
// may add more columns behind them, as get_dataset_summaries does.
Datafile read_datafile(const Statement& st) {
  return Datafile{st.column_int(0), st.optional_text(1), st.optional_text(2), st.optional_text(3),
                  st.optional_text(4)};
}

// Binds a tuple's values to ?1, ?2 and so on, and runs the statement once per tuple. Later tuples
// see what earlier ones changed: {"B", "A"} followed by {"C", "B"} turns A into C.
void run_per_tuple(Statement& st, const std::vector<std::vector<std::string>>& tuples, std::size_t arity) {
  for (const auto& tuple : tuples) {
    // Checked as each tuple is reached, so earlier ones may already have run; the throw keeps the
    // caller from reaching its commit.
    if (tuple.size() != arity) throw std::logic_error("alter_category_names: wrong tuple size");
    for (std::size_t i = 0; i < arity; ++i) st.bind(static_cast<int>(i + 1), tuple[i]);
    st.step();
    st.reset();
  }
}

// Raw cells.

// Writes value as width digits, zero-padded.
char* put_digits(char* out, int value, int width) {
  // Filled from the right: 7 with width 2 gives "07". Digits that do not fit are dropped and a
  // minus sign cannot be written, so the value must lie between 0 and the largest number of that
  // width.
  for (int i = width - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
  return out + width;
}

// year-month-day hours:minutes:seconds; written by hand, as a raw table has two dates in each of
// a hundred thousand rows.
std::string format_timestamp(std::chrono::sys_seconds t) {
  // Rounds down, not towards zero, so times before 1970 also leave a time of day from 00:00:00 to
  // 23:59:59.
  const auto day = std::chrono::floor<std::chrono::days>(t);
  const std::chrono::year_month_day ymd(day);
  const std::chrono::hh_mm_ss hms(t - day);
  const int year = static_cast<int>(ymd.year());
  // The usual form takes 19 characters. A year with a sign and five digits makes it 21, plus the
  // closing zero of snprintf.
  char text[32];
  // put_digits writes exactly four digits, so years with a sign or a fifth digit take this slower
  // way.
  if (year < 0 || year > 9999) {
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", year, static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()),
                  static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()));
    return text;
  }
  char* end = put_digits(text, year, 4);
  *end++ = '-';
  end = put_digits(end, static_cast<int>(static_cast<unsigned>(ymd.month())), 2);
  *end++ = '-';
  end = put_digits(end, static_cast<int>(static_cast<unsigned>(ymd.day())), 2);
  *end++ = ' ';
  end = put_digits(end, static_cast<int>(hms.hours().count()), 2);
  *end++ = ':';
  end = put_digits(end, static_cast<int>(hms.minutes().count()), 2);
  *end++ = ':';
  end = put_digits(end, static_cast<int>(hms.seconds().count()), 2);
  // put_digits writes no closing zero, so the length comes from the end pointer.
  return std::string(text, end);
}

// The counterpart of format_timestamp. It must use up the whole text: "2024-01-31" alone, or
// seconds with a fraction, give nullopt, and read_cell then keeps the text as it is.
std::optional<std::chrono::sys_seconds> parse_timestamp(std::string_view text) {
  int parts[6] = {};
  std::size_t pos = 0;
  constexpr char SEPARATORS[] = {'-', '-', ' ', ':', ':'};
  for (int i = 0; i < 6; ++i) {
    const auto* begin = text.data() + pos;
    // Reads as many digits as there are, and a leading minus too, so years that format_timestamp
    // writes outside four digits can be read back.
    const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), parts[i]);
    if (ec != std::errc() || end == begin) return std::nullopt;
    pos = static_cast<std::size_t>(end - text.data());
    if (i < 5) {
      if (pos >= text.size() || text[pos] != SEPARATORS[i]) return std::nullopt;
      ++pos;
    }
  }
  if (pos != text.size()) return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year(parts[0]), std::chrono::month(static_cast<unsigned>(parts[1])),
                                        std::chrono::day(static_cast<unsigned>(parts[2]))};
  // Refuses dates the calendar does not have, such as 2024-02-30; converting one to sys_days would
  // silently move it into March.
  if (!ymd.ok()) return std::nullopt;
  return std::chrono::sys_days(ymd) + std::chrono::hours(parts[3]) + std::chrono::minutes(parts[4]) +
         std::chrono::seconds(parts[5]);
}

std::string declared_type(const core::Cell& cell) {
  // The numbers are positions in the variant core::Cell. Reordering its alternatives would still
  // compile, but would give columns the wrong types.
  switch (cell.index()) {
    case 2: return "INTEGER";
    case 3: return "REAL";
    case 4: return std::string(TIMESTAMP_TYPE);
    default: return "TEXT";
  }
}

// The declared type of a column follows its first present value.
std::vector<std::string> column_types(const core::RawTable& raw) {
  // A column without any present value stays TEXT. The type is only SQLite's preference for the
  // cells that follow: a number stored in a TEXT column, for example, is read back as text.
  std::vector<std::string> types(raw.columns.size(), "TEXT");
  for (std::size_t c = 0; c < raw.columns.size(); ++c) {
    for (const auto& row : raw.rows) {
      // Rows may be shorter than the column list; a cell that is not there counts as missing.
      if (c < row.size() && !std::holds_alternative<core::Missing>(row[c])) {
        types[c] = declared_type(row[c]);
        break;
      }
    }
  }
  return types;
}

void bind_cell(Statement& st, int index, const core::Cell& cell) {
  std::visit(
      [&](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        // The branches are picked by type at compile time. A time is written as text, as SQLite
        // has no storage class for it; the last branch takes the numbers.
        if constexpr (std::is_same_v<T, core::Missing>) st.bind(index, std::nullopt);
        else if constexpr (std::is_same_v<T, std::chrono::sys_seconds>) st.bind(index, format_timestamp(value));
        else if constexpr (std::is_same_v<T, std::string>) st.bind_kept(index, value);
        else st.bind(index, value);
      },
      cell);
}

core::Cell read_cell(const Statement& st, int column, bool is_timestamp_column) {
  // Goes by how this one cell is stored, not by the column's declared type, because SQLite lets
  // the cells of a column differ.
  switch (st.column_type(column)) {
    case SQLITE_NULL: return core::Missing{};
    case SQLITE_INTEGER: return st.column_int(column);
    case SQLITE_FLOAT: return st.column_double(column);
    default: {
      std::string text = st.column_text(column);
      if (is_timestamp_column) {
        // Text that is no timestamp stays text, so a stray word in a date column is not lost.
        if (auto t = parse_timestamp(text)) return *t;
      }
      return text;
    }
  }
}

using TextPair = std::pair<OptionalText, OptionalText>;

// The rows of a query of two text columns, sorted, each once.
std::vector<TextPair> distinct_text_pairs(Connection& conn, std::string_view query) {
  Statement st(conn, query);
  std::vector<TextPair> pairs;
  while (st.step()) pairs.emplace_back(st.optional_text(0), st.optional_text(1));
  // An optional without a value sorts before any text, and unique removes only neighbours, so the
  // sort has to come first. autoupdate_training_data needs the sorted result as well.
  core::sort_on_two_cores(pairs.begin(), pairs.end(), std::less<>());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  return pairs;
}

std::string lower_ascii(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 127 can be as plain char.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// SQLite column names are unique regardless of ASCII case; repeated names get ".1", ".2", ...
std::vector<std::string> unique_column_names(const std::vector<std::string>& names) {
  // Starts with the reserved name, so an imported column called col_names is stored as
  // "col_names.1".
  std::set<std::string> taken{std::string(RAW_NAMES_COLUMN)};
  std::vector<std::string> unique;
  for (const auto& name : names) {
    std::string candidate = name;
    // Tries suffixes until a name is free: "Date", "date", "Date.1" become "Date", "date.1",
    // "Date.1.1". The last one gives way because "date.1" is taken by then.
    for (int n = 1; taken.count(lower_ascii(candidate)); ++n) candidate = name + "." + std::to_string(n);
    taken.insert(lower_ascii(candidate));
    unique.push_back(candidate);
  }
  return unique;
}

std::string join_names(const std::vector<std::string>& names) {
  std::string joined;
  for (const auto& name : names) {
    if (!joined.empty()) joined += '|';
    joined += name;
  }
  return joined;
}

// Opens no transaction, so that save_category_adaptions can put its deletion and these inserts
// into one. The ids of the rows are ignored and SQLite assigns new ones.
void insert_categories(Connection& conn, const std::vector<Categories>& rows) {
  Statement insert(conn, "INSERT INTO categories (search_string, category, main_category, income_cattype, language) "
                         "VALUES (?1, ?2, ?3, ?4, ?5)");
  for (const auto& row : rows) {
    insert.bind(1, row.search_string);
    insert.bind(2, row.category);
    insert.bind(3, row.main_category);
    insert.bind(4, row.income_cattype);
    insert.bind(5, row.language);
    insert.step();
    insert.reset();
  }
}

}  // namespace

void create_tables(Connection& conn) {
  Transaction tx(conn);
  for (auto sql : SCHEMA) conn.execute(sql);
  tx.commit();
}

std::int64_t add_datafile(Connection& conn, const Datafile& datafile) {
  Transaction tx(conn);
  Statement insert(conn,
                   "INSERT INTO datafiles (filename, account_name, rawdata_table, process_type) VALUES (?1, ?2, ?3, ?4)");
  insert.bind(1, datafile.filename);
  insert.bind(2, datafile.account_name);
  insert.bind(3, datafile.rawdata_table);
  insert.bind(4, datafile.process_type);
  insert.step();
  // Read right after the insert and on the same connection: the value belongs to the connection
  // and the next insert would replace it. The id in the passed Datafile is not used.
  const std::int64_t id = sqlite3_last_insert_rowid(conn.handle());
  tx.commit();
  return id;
}

std::optional<Datafile> get_datafile(Connection& conn, std::string_view filename) {
  Transaction tx(conn, Transaction::Kind::Read);
  // File names are not unique in the schema. Among several datasets of one name, the one with the
  // lowest id is returned.
  Statement st(conn, "SELECT id, filename, account_name, rawdata_table, process_type FROM datafiles "
                     "WHERE filename = ?1 ORDER BY id LIMIT 1");
  st.bind(1, filename);
  std::optional<Datafile> found;
  if (st.step()) found = read_datafile(st);
  tx.commit();
  return found;
}

std::vector<Datafile> get_all_datafiles(Connection& conn) {
  Transaction tx(conn, Transaction::Kind::Read);
  Statement st(conn, "SELECT id, filename, account_name, rawdata_table, process_type FROM datafiles ORDER BY id");
  std::vector<Datafile> datafiles;
  while (st.step()) datafiles.push_back(read_datafile(st));
  tx.commit();
  return datafiles;
}

void change_account_names(Connection& conn, std::string_view update_type, std::string_view new_name,
                          std::string_view identifier) {
  Transaction tx(conn);
  // "single_file" treats the identifier as a file name; any other value treats it as an account
  // name and renames that account in all its datasets.
  Statement st(conn, update_type == "single_file"
                         ? "UPDATE datafiles SET account_name = ?1 WHERE filename = ?2"
                         : "UPDATE datafiles SET account_name = ?1 WHERE account_name = ?2");
  st.bind(1, new_name);
  st.bind(2, identifier);
  st.step();
  tx.commit();
}

void rename_datafile(Connection& conn, std::int64_t datafile_id, std::string_view new_filename) {
  Transaction tx(conn);
  // Bookings refer to the dataset by id, so they stay attached to it under the new name.
  Statement st(conn, "UPDATE datafiles SET filename = ?1 WHERE id = ?2");
  st.bind(1, new_filename);
  st.bind(2, datafile_id);
  st.step();
  tx.commit();
}

void remove_datafile(Connection& conn, std::int64_t datafile_id) {
  // SQLite normally leaves foreign keys off for a new connection, and without them the delete
  // would leave the dataset's bookings behind. The raw table is not dropped here; that is the work
  // of delete_rawdata.
  conn.execute("PRAGMA foreign_keys = ON");  // has no effect inside a transaction
  Transaction tx(conn);
  Statement st(conn, "DELETE FROM datafiles WHERE id = ?1");
  st.bind(1, datafile_id);
  st.step();
  tx.commit();
}

std::vector<DatasetSummary> get_dataset_summaries(Connection& conn) {
  Transaction tx(conn, Transaction::Kind::Read);
  // The cashbook and roundies tables have no dataset column, so such a dataset is given the count
  // of its whole table. Any other process type, NULL included, counts its bookings in
  // cleaned_data.
  Statement st(conn,
               "SELECT d.id, d.filename, d.account_name, d.rawdata_table, d.process_type, "
               "CASE d.process_type WHEN 'cashbook' THEN (SELECT count(*) FROM cashbook_data) "
               "WHEN 'roundies' THEN (SELECT count(*) FROM roundies_data) "
               "ELSE (SELECT count(*) FROM cleaned_data c WHERE c.datafile_id = d.id) END "
               "FROM datafiles d ORDER BY d.id");
  std::vector<DatasetSummary> summaries;
  while (st.step()) summaries.push_back({read_datafile(st), st.column_int(5)});
  tx.commit();
  return summaries;
}

std::size_t add_cleaned_data(Connection& conn, const std::vector<Account_data>& rows) {
  std::vector<Incoming> incoming;
  incoming.reserve(rows.size());
  // Each booking goes into the dataset its own row names, which may be none.
  for (const auto& row : rows) incoming.push_back({&row, row.datafile_id});
  return add_incoming(conn, std::move(incoming));
}

std::size_t add_cleaned_data(Connection& conn, std::int64_t datafile_id, std::span<const Account_data* const> rows) {
  std::vector<Incoming> incoming;
  incoming.reserve(rows.size());
  // Here datafile_id applies to the whole list and overrides what the rows carry.
  for (const auto* row : rows) incoming.push_back({row, datafile_id});
  return add_incoming(conn, std::move(incoming));
}

namespace {

// Newest first and, within a day, in stored order, as ORDER BY time1 DESC, id gives (a row without
// a date last). Sorted here by position: SQLite's sorter would copy every row once more.
template <typename Row, typename Id>
void sort_newest_first(std::vector<Row>& rows, Id id_of) {
  // Sorts indices first: order[i] is the present position of the row that belongs at i.
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  core::sort_on_two_cores(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    // An empty date is less than any other, so comparing in reverse puts rows without one at the
    // end.
    if (rows[a].time1 != rows[b].time1) return rows[b].time1 < rows[a].time1;
    return id_of(rows[a]) < id_of(rows[b]);
  });
  // Put in place cycle by cycle: a sorted copy would take as much fresh memory again.
  for (std::size_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    // With rows A, B, C and order 2, 0, 1 the first swap gives C, B, A and the second C, A, B.
    // Finished positions are marked by order[i] == i, which makes the outer loop pass over them.
    std::size_t at = start;
    while (order[at] != start) {
      std::swap(rows[at], rows[order[at]]);
      at = std::exchange(order[at], at);
    }
    order[at] = at;
  }
}

// Every booking of the named dataset, newest first, each filled by `read_row` from the statement.
template <typename Row, typename ReadRow, typename Id>
std::vector<Row> read_dataset(Connection& conn, std::string_view filename, ReadRow read_row, Id id_of) {
  // A join would let SQLite scan every booking; the dataset ids come first this way.
  const std::string of_dataset = " FROM cleaned_data WHERE datafile_id IN (SELECT id FROM datafiles WHERE filename = ?1)";
  Transaction tx(conn, Transaction::Kind::Read);
  // Counted first, through the index: a growing list would move every row read so far again and again.
  Statement count(conn, "SELECT count(*)" + of_dataset);
  count.bind(1, filename);
  std::vector<Row> rows;
  // A bare count always yields one row; the 0 only covers a step that returns none. The count and
  // the reading share a transaction, so they describe the same rows.
  rows.reserve(count.step() ? static_cast<std::size_t>(count.column_int(0)) : 0);
  Statement st(conn, "SELECT id, " + booking_columns_with("datafile_id") + of_dataset);
  st.bind(1, filename);
  while (st.step()) read_row(st, rows.emplace_back());
  tx.commit();
  // Done after the commit, as it works on memory alone and need not keep the read transaction
  // open.
  sort_newest_first(rows, id_of);
  return rows;
}

}  // namespace

std::vector<Account_data> get_cleaned_data(Connection& conn, std::string_view filename) {
  return read_dataset<Account_data>(conn, filename, [](const Statement& st, Account_data& row) {
    // read_booking_columns returns the index of datafile_id, the only extra column in this query.
    row.datafile_id = st.optional_int(read_booking_columns(st, row));
  }, [](const Account_data& row) { return row.id; });
}

core::TransactionTable get_cleaned_bookings(Connection& conn, std::string_view filename) {
  return read_dataset<core::Booking>(conn, filename, [](const Statement& st, core::Booking& booking) {
    // Written out by position because Booking names several fields differently, so
    // read_booking_columns does not fit. The indices must follow the SELECT in read_dataset.
    booking.id = st.column_int(0);
    booking.time1 = read_date(st, 1);
    booking.time2 = read_date(st, 2);
    booking.month = read_date(st, 3);
    booking.act = st.optional_text(4);
    booking.text = st.optional_text(5);
    booking.val = st.optional_double(6);
    booking.cat = st.optional_text(7);
    booking.main_cat = st.optional_text(8);
    booking.file_id = st.optional_int(9);
  }, [](const core::Booking& booking) { return booking.id; });
}

void delete_cashbooksums_cleaned_data(Connection& conn, std::string_view category_pattern,
                                      std::string_view text_pattern) {
  Transaction tx(conn);
  // The caller supplies complete LIKE patterns, wildcards included, and they apply to the bookings
  // of all datasets. Rows with a NULL category or text do not match.
  Statement st(conn, "DELETE FROM cleaned_data WHERE category LIKE ?1 AND booking_text LIKE ?2");
  st.bind(1, category_pattern);
  st.bind(2, text_pattern);
  st.step();
  tx.commit();
}

void delete_dataset_cashbooksums(Connection& conn, std::int64_t datafile_id, std::string_view category_part,
                                 std::string_view text_part, std::chrono::sys_days first, std::chrono::sys_days last) {
  Transaction tx(conn);
  // Both dates are included. A booking without a date, a category or a text is kept, since a
  // comparison with NULL is never true.
  Statement st(conn, "DELETE FROM cleaned_data WHERE datafile_id = ?1 AND category LIKE ?2 ESCAPE '\\' "
                     "AND booking_text LIKE ?3 ESCAPE '\\' AND time1 BETWEEN ?4 AND ?5");
  st.bind(1, datafile_id);
  st.bind(2, like_containing(category_part));
  st.bind(3, like_containing(text_part));
  st.bind(4, encode_date(first));
  st.bind(5, encode_date(last));
  st.step();
  tx.commit();
}

void remove_bookings(Connection& conn, const std::vector<std::int64_t>& ids) {
  Transaction tx(conn);
  // Prepared once and run again for each id; an id that is not there deletes nothing.
  Statement st(conn, "DELETE FROM cleaned_data WHERE id = ?1");
  for (const auto id : ids) {
    st.bind(1, id);
    st.step();
    st.reset();
  }
  tx.commit();
}

void change_cats_data(Connection& conn, std::string_view process_type, const OptionalText& category,
                      const OptionalText& main_category, std::int64_t row_id) {
  Transaction tx(conn);
  // Ids are counted per table, so the same row_id can exist in both; process_type decides which
  // booking is meant. An empty category is stored as NULL.
  Statement st(conn, process_type == "cashbook"
                         ? "UPDATE cashbook_data SET category = ?1, main_category = ?2 WHERE id = ?3"
                         : "UPDATE cleaned_data SET category = ?1, main_category = ?2 WHERE id = ?3");
  st.bind(1, category);
  st.bind(2, main_category);
  st.bind(3, row_id);
  st.step();
  tx.commit();
}

namespace {

struct Relink {
  // The main category to be given to bookings of the category that is the map's key.
  std::string main_category;
  // Another main category that such a booking may keep.
  std::string kept_main;
};
using Relinks = std::unordered_map<std::string, Relink, core::StringHash, std::equal_to<>>;

std::string_view value_text(sqlite3_value* value) {
  // The text has to be fetched before its length, because fetching may convert the value and
  // change the number of bytes. The view points into SQLite's memory and is good only during the
  // call of the SQL function.
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value))) : std::string_view();
}

// relinked_main_category(category, main_category): the main category the booking is re-linked
// to, or NULL when it keeps its own. A booking without a main category is re-linked as well.
void relinked_main_category(sqlite3_context* context, int, sqlite3_value** args) {
  const auto& relinks = *static_cast<const Relinks*>(sqlite3_user_data(context));
  // A NULL category is ruled out first; value_text would turn it into an empty text, which could
  // be a key of the map.
  const auto relink = sqlite3_value_type(args[0]) == SQLITE_NULL ? relinks.end() : relinks.find(value_text(args[0]));
  if (relink == relinks.end()) return sqlite3_result_null(context);
  const auto& [main_category, kept_main] = relink->second;
  if (sqlite3_value_type(args[1]) != SQLITE_NULL) {
    const auto main = value_text(args[1]);
    // With {"Food", "Groceries", "Home"}, a booking of the category Groceries stays as it is under
    // Food or Home and moves to Food from any other main category.
    if (main == kept_main || main == main_category) return sqlite3_result_null(context);
  }
  // SQLITE_STATIC tells SQLite not to copy the text. It belongs to the map, which stays unchanged
  // until both updates are done.
  sqlite3_result_text(context, main_category.data(), static_cast<int>(main_category.size()), SQLITE_STATIC);
}

// One UPDATE per table that finds the new main category in memory: SQLite then reads and writes
// each page once, where collecting the changed ids first and writing them by id read every page
// twice. A booking that already carries its main category is not written.
void relink_main_categories(Connection& conn, const std::vector<std::vector<std::string>>& tuples) {
  Relinks relinks;  // a later tuple wins
  for (const auto& tuple : tuples) {
    if (tuple.size() != 3) throw std::logic_error("alter_category_names: wrong tuple size");
    // A tuple holds the new main category, the category and the main category to keep, in that
    // order; the category becomes the key.
    relinks.insert_or_assign(tuple[1], Relink{tuple[0], tuple[2]});
  }
  // Declared after relinks and so destroyed before it: the registered function holds a pointer to
  // the map.
  const ScopedSqlFunction relinked(conn, "relinked_main_category", 2, relinked_main_category, &relinks);
  for (const std::string table : {"cleaned_data", "cashbook_data"}) {
    // The function runs in WHERE to pass over bookings that stay as they are, and again in SET for
    // the new value. Both see the row as it was before the update.
    conn.execute("UPDATE " + table + " SET main_category = relinked_main_category(category, main_category) " +
                 "WHERE category IS NOT NULL AND relinked_main_category(category, main_category) IS NOT NULL");
  }
}

}  // namespace

void alter_category_names(Connection& conn, std::string_view update_type,
                          const std::vector<std::vector<std::string>>& tuples) {
  if (update_type == "relink_maincat") {
    Transaction tx(conn);
    relink_main_categories(conn, tuples);
    tx.commit();
    return;
  }
  std::string_view set_clause;
  if (update_type == "change_maincat") {
    set_clause = " SET main_category = ?1 WHERE main_category = ?2";
  } else if (update_type == "change_cat") {
    set_clause = " SET category = ?1 WHERE category = ?2";
  } else {
    // An unknown update type changes nothing and reports nothing.
    return;
  }
  Transaction tx(conn);
  for (std::string_view table : {"cleaned_data", "cashbook_data"}) {
    Statement st(conn, "UPDATE " + std::string(table) + std::string(set_clause));
    // The same prepared statement runs through all tuples before the next table starts. Each tuple
    // is the new name followed by the old one.
    run_per_tuple(st, tuples, 2);
  }
  tx.commit();
}

void add_cashbook_data(Connection& conn, const std::vector<Cashbook_data>& rows) {
  // The rows become the whole cashbook: what was stored before is deleted, even when the list is
  // empty.
  replace_all_rows(conn, "cashbook_data", "account_to_credit, cash_category", rows,
                   [](Statement& st, const Cashbook_data& row, int next) {
                     st.bind(next, row.account_to_credit);
                     st.bind(next + 1, row.cash_category);
                   });
}

void change_acctocredit_cashbook(Connection& conn, std::string_view new_name, std::int64_t row_id) {
  Transaction tx(conn);
  Statement st(conn, "UPDATE cashbook_data SET account_to_credit = ?1 WHERE id = ?2");
  st.bind(1, new_name);
  st.bind(2, row_id);
  st.step();
  tx.commit();
}

namespace {

// `update` sets a value ?1 where it was ?2.
void replace_value(Connection& conn, const char* update, std::string_view new_value, std::string_view old_value) {
  Transaction tx(conn);
  // The comparison with = passes over rows where the column is NULL, so empty fields are not
  // filled in.
  Statement st(conn, update);
  st.bind(1, new_value);
  st.bind(2, old_value);
  st.step();
  tx.commit();
}

}  // namespace

void change_cashbook_accounts(Connection& conn, std::string_view new_name, std::string_view old_name) {
  replace_value(conn, "UPDATE cashbook_data SET account_to_credit = ?1 WHERE account_to_credit = ?2", new_name,
                old_name);
}

void change_cashbook_cash_categories(Connection& conn, std::string_view new_category, std::string_view old_category) {
  replace_value(conn, "UPDATE cashbook_data SET cash_category = ?1 WHERE cash_category = ?2", new_category,
                old_category);
}

std::vector<Cashbook_data> get_cashbook_data(Connection& conn) {
  Transaction tx(conn, Transaction::Kind::Read);
  // SQLite treats NULL as the smallest value, so the descending order puts bookings without a date
  // last, as sort_newest_first does.
  Statement st(conn, "SELECT id, " + booking_columns_with("account_to_credit, cash_category") +
                         " FROM cashbook_data ORDER BY time1 DESC, id");
  auto rows = read_rows<Cashbook_data>(st, [](const Statement& s, Cashbook_data& row, int next) {
    row.account_to_credit = s.optional_text(next);
    row.cash_category = s.optional_text(next + 1);
  });
  tx.commit();
  return rows;
}

void remove_cashbook_data(Connection& conn) { delete_all(conn, "cashbook_data"); }

void add_roundies_data(Connection& conn, const std::vector<Roundies_data>& rows) {
  // Replaces the whole table as add_cashbook_data does, so the rows passed must be complete.
  replace_all_rows(conn, "roundies_data", "roundies, acc_origin", rows,
                   [](Statement& st, const Roundies_data& row, int next) {
                     st.bind(next, row.roundies);
                     st.bind(next + 1, row.acc_origin);
                   });
}

std::vector<Roundies_data> get_roundies_data(Connection& conn) {
  Transaction tx(conn, Transaction::Kind::Read);
  Statement st(conn, "SELECT id, " + booking_columns_with("roundies, acc_origin") +
                         " FROM roundies_data ORDER BY time1 DESC, id");
  auto rows = read_rows<Roundies_data>(st, [](const Statement& s, Roundies_data& row, int next) {
    row.roundies = s.optional_double(next);
    row.acc_origin = s.optional_text(next + 1);
  });
  tx.commit();
  return rows;
}

void remove_roundies_data(Connection& conn) { delete_all(conn, "roundies_data"); }

void store_rawdata(Connection& conn, std::string_view table, const core::RawTable& raw) {
  // Without names of its own, the table keeps its column names as they came, before
  // unique_column_names changes any.
  store_rawdata(conn, table, raw, raw.columns);
}

void store_rawdata(Connection& conn, std::string_view table, const core::RawTable& raw,
                   const std::vector<std::string>& col_names) {
  // Only the table's own columns get these names. The joined text keeps col_names as given, so
  // repeated names can still be read from it.
  const auto names = unique_column_names(raw.columns);
  const auto types = column_types(raw);
  std::string definition;
  // Two columns may give "Date" TIMESTAMP, "Amount" REAL, with col_names TEXT behind them. Quoting
  // allows spaces and SQL keywords in imported names.
  for (std::size_t c = 0; c < names.size(); ++c) definition += quote_identifier(names[c]) + " " + types[c] + ", ";
  definition += std::string(RAW_NAMES_COLUMN) + " TEXT";
  const std::string joined_names = join_names(col_names);
  // Both the number of parameters and the index of the last one: three columns make it 4.
  const int names_index = static_cast<int>(names.size()) + 1;

  Transaction tx(conn);
  // SQLite undoes table changes with the transaction too, so the old table is gone for good only
  // once the new one is filled and committed.
  conn.execute("DROP TABLE IF EXISTS " + quote_identifier(table));
  conn.execute("CREATE TABLE " + quote_identifier(table) + " (" + definition + ")");
  Statement insert(conn, "INSERT INTO " + quote_identifier(table) + " VALUES (" + placeholders(names_index) + ")");
  for (const auto& row : raw.rows) {
    for (std::size_t c = 0; c < names.size(); ++c) {
      const int index = static_cast<int>(c + 1);
      // A short row is filled up with NULL, and cells beyond the last column are not stored.
      if (c < row.size()) bind_cell(insert, index, row[c]);
      else insert.bind(index, std::nullopt);
    }
    // Each row repeats the names, as they have no place elsewhere. A table without rows therefore
    // holds none.
    insert.bind_kept(names_index, joined_names);
    insert.step();
    insert.reset();
  }
  tx.commit();
}

namespace {

// With names, the last column is left out of the table and only its first row's text is read.
core::RawTable read_rawdata(Connection& conn, std::string_view table, std::optional<std::string>* names) {
  Transaction tx(conn, Transaction::Kind::Read);
  // The row ids were assigned in the order of insertion, so this gives the rows in the order of
  // the imported file.
  Statement st(conn, "SELECT * FROM " + quote_identifier(table) + " ORDER BY rowid");
  // When names are asked for, this is also the index of the column left out, which the loop below
  // uses to read it.
  const int columns = st.column_count() - (names != nullptr ? 1 : 0);
  core::RawTable raw;
  std::vector<bool> is_timestamp;
  for (int c = 0; c < columns; ++c) {
    raw.columns.push_back(st.column_name(c));
    is_timestamp.push_back(st.column_declared_type(c) == TIMESTAMP_TYPE);
  }
  while (st.step()) {
    // raw.rows is still empty only for the first row, because a row is added at the end of the
    // pass.
    if (names != nullptr && raw.rows.empty() && st.column_type(columns) == SQLITE_TEXT)
      *names = st.column_text(columns);
    std::vector<core::Cell> row;
    row.reserve(raw.columns.size());
    for (int c = 0; c < columns; ++c) row.push_back(read_cell(st, c, is_timestamp[static_cast<std::size_t>(c)]));
    raw.rows.push_back(std::move(row));
  }
  tx.commit();
  return raw;
}

}  // namespace

// The names column comes back as an ordinary last column here, and column names carry the suffixes
// given when the table was stored.
core::RawTable get_rawdata(Connection& conn, std::string_view table) { return read_rawdata(conn, table, nullptr); }

RawTableAndNames get_rawdata_apart_from_names(Connection& conn, std::string_view table) {
  RawTableAndNames result;
  // joined_names is set only if the first row has text in the last column; a table without rows
  // leaves it untouched.
  result.table = read_rawdata(conn, table, &result.joined_names);
  return result;
}

void delete_rawdata(Connection& conn, std::string_view table) {
  Transaction tx(conn);
  conn.execute("DROP TABLE IF EXISTS " + quote_identifier(table));
  tx.commit();
}

void write_csv_training_data_to_db(Connection& conn, const std::vector<Machine_Traindata>& rows) {
  Transaction tx(conn);
  // Adds the rows as they are, without looking for texts that are already stored.
  Statement insert(conn, "INSERT INTO machine_trainingdata (scan_text, category, language) VALUES (?1, ?2, ?3)");
  for (const auto& row : rows) {
    insert.bind(1, row.scan_text);
    insert.bind(2, row.category);
    insert.bind(3, row.language);
    insert.step();
    insert.reset();
  }
  tx.commit();
}

void autoupdate_training_data(Connection& conn, std::string_view language) {
  Transaction tx(conn);
  // Every booking's text and category once, in SQLite's order (NULL first, texts bytewise), less
  // those the training texts hold. An EXCEPT said the same, but SQLite took most of an export
  // to sort a quarter of a million bookings' texts for it.
  const auto bookings = distinct_text_pairs(conn, "SELECT act || ' ' || booking_text, category FROM cleaned_data");
  // Not limited to the given language: a pair known under another language is not added again.
  const auto known = distinct_text_pairs(conn, "SELECT scan_text, category FROM machine_trainingdata");
  std::vector<TextPair> added;
  // Needs both lists sorted by the same order, which distinct_text_pairs provides.
  std::set_difference(bookings.begin(), bookings.end(), known.begin(), known.end(), std::back_inserter(added));
  Statement insert(conn, "INSERT INTO machine_trainingdata (scan_text, category, language) VALUES (?1, ?2, ?3)");
  for (const auto& [text, category] : added) {
    insert.bind_kept(1, text);
    insert.bind_kept(2, category);
    insert.bind_kept(3, language);
    insert.step();
    insert.reset();
  }
  tx.commit();
}

std::vector<Machine_Traindata> get_training_data(Connection& conn, std::string_view language) {
  Transaction tx(conn, Transaction::Kind::Read);
  Statement st(conn, "SELECT id, scan_text, category, language FROM machine_trainingdata "
                     "WHERE language = ?1 ORDER BY id");
  st.bind(1, language);
  std::vector<Machine_Traindata> rows;
  while (st.step())
    rows.push_back({st.column_int(0), st.optional_text(1), st.optional_text(2), st.optional_text(3)});
  tx.commit();
  return rows;
}

void read_training_texts(Connection& conn, std::string_view language,
                         const std::function<void(std::string_view text, std::string_view category)>& visit) {
  Transaction tx(conn, Transaction::Kind::Read);
  // Leaves out incomplete rows, so visit always gets a text and a category. The views belong to
  // the current row: visit must copy what it wants to keep, and it runs while the read transaction
  // is open.
  Statement st(conn, "SELECT scan_text, category FROM machine_trainingdata "
                     "WHERE language = ?1 AND scan_text IS NOT NULL AND category IS NOT NULL ORDER BY id");
  st.bind(1, language);
  while (st.step()) visit(st.column_view(0), st.column_view(1));
  tx.commit();
}

void add_categories(Connection& conn, const std::vector<Categories>& rows) {
  Transaction tx(conn);
  insert_categories(conn, rows);
  tx.commit();
}

void save_category_adaptions(Connection& conn, std::string_view language, const std::vector<Categories>& rows) {
  Transaction tx(conn);
  // Deletion and inserts share one transaction, so the old categories go only together with the
  // arrival of the new ones. An empty list clears the language; the rows are stored under the
  // language they carry themselves.
  Statement remove(conn, "DELETE FROM categories WHERE language = ?1");
  remove.bind(1, language);
  remove.step();
  insert_categories(conn, rows);
  tx.commit();
}

std::vector<Categories> get_categories(Connection& conn, std::string_view language) {
  Transaction tx(conn, Transaction::Kind::Read);
  Statement st(conn, "SELECT id, search_string, category, main_category, income_cattype, language "
                     "FROM categories WHERE language = ?1 ORDER BY id");
  st.bind(1, language);
  std::vector<Categories> rows;
  while (st.step()) {
    // The flag is stored as a number: NULL and 0 read as false, any other value as true.
    rows.push_back({st.column_int(0), st.optional_text(1), st.optional_text(2), st.optional_text(3),
                    st.optional_int(4).value_or(0) != 0, st.optional_text(5)});
  }
  tx.commit();
  return rows;
}

}  // namespace zuna::storage
