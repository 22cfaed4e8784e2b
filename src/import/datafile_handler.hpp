#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classify/classification_process.hpp"
#include "core/language_dictionary.hpp"
#include "core/transaction_table.hpp"
#include "import/import_item.hpp"
#include "import/import_outcome.hpp"
#include "import/recognizer_set.hpp"
#include "storage/connection.hpp"

namespace zuna::importer {

// Turns one imported file into stored data. A file that fails gets one error code in
// error_codes ("Err00" ... "Err99") and in its outcome, whose reason the caller shows;
// process_data never throws and prints nothing.
class DataFileHandler {
 public:
  DataFileHandler(const core::DictLanguage& dictionary, const RecognizerSet& recognizers);

  ImportOutcome process_data(const ImportItem& item, const classify::ClassificationProcess& categoriser,
                             storage::Connection& conn);

  // File name -> code of the files that failed.
  std::map<std::string, std::string> error_codes;

 private:
  // Raw rows kept beside the bookings, and the header names stored with them.
  struct RawRows {
    const core::RawTable& table;
    const std::vector<std::string>& header;
  };

  ImportOutcome import_file(const ImportItem& item, const classify::ClassificationProcess& categoriser,
                            storage::Connection& conn);
  ImportOutcome import_csv(const ImportItem& item, const classify::ClassificationProcess& categoriser,
                           storage::Connection& conn);
  ImportOutcome import_xml(const ImportItem& item, const classify::ClassificationProcess& categoriser,
                           storage::Connection& conn);
  ImportOutcome import_workbook(const ImportItem& item, const classify::ClassificationProcess& categoriser,
                                storage::Connection& conn);
  ImportOutcome import_cashbook(const ImportItem& item, const classify::ClassificationProcess& categoriser,
                                storage::Connection& conn);
  ImportOutcome import_csv_bookings(const ImportItem& item, Recognition& recognition,
                                    const classify::ClassificationProcess& categoriser, storage::Connection& conn);
  static void store_raw(const std::string& raw_name, const RawRows& raw, storage::Connection& conn);
  // The dataset's record, naming its raw table if it has one, and its bookings.
  ImportOutcome store_statement(const ImportItem& item, const std::string& account, core::TransactionTable table,
                                const std::optional<std::string>& raw_name, storage::Connection& conn);
  ImportOutcome failed(const ImportItem& item, const std::string& code, std::string reason);

  const core::DictLanguage& dictionary_;
  const RecognizerSet& recognizers_;
  std::string act_value_;
};

// The raw-data table of a file: ASCII punctuation removed, lower-cased, "_raw" appended,
// white space removed. "Umsätze 2021-01 (DKB)" gives "umsätze202101dkb_raw".
std::string raw_table_name(std::string_view file_name);

// The rows of a statement that did not become bookings, and why.
struct LeftOutRows {
  std::vector<SkippedRow> skipped;
  std::size_t pending = 0;
};

// The normalised bookings of a recognised statement (time1, time2, month, act, text, val);
// throws zuna::Error when the raw table does not fit its import information. Pending rows and
// rows without a readable date or amount are left out and told in left_out.
core::TransactionTable normalise_statement(const Recognition& recognition, const std::string& act_value,
                                           LeftOutRows& left_out);
core::TransactionTable normalise_statement(const Recognition& recognition, const std::string& act_value);

}  // namespace zuna::importer
