#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/language_dictionary.hpp"
#include "core/raw_table.hpp"
#include "core/transaction_table.hpp"

namespace zuna::importer {

// A SEPA camt.052 account report read into ZUNA's tables, before categorising and storing.
struct CamtReport {
  std::string account_id;               // first child of Rpt/Acct/Id of the first report, normally the IBAN
  core::RawTable raw;                   // one row per entry: time1, time2, val, ccy, Dbtr, Crdt, rmmtncetext,
                                        // dmncd, fmlycd, subfmlycd; the two dates as dates
  std::vector<std::string> raw_header;  // the raw columns' names for people, German or English by lang_used
  core::TransactionTable table;         // time1, time2, month, act, text, val; sorted by time1
};

// Reads the account report (BkToCstmrAcctRpt) of any camt.052 version, with or without namespace or
// prefix. Throws ImportError: "Err01" not well-formed XML or a document type declaration (never
// expanded); "Err02" no account report, an entry lacking a part or holding an unreadable amount;
// "Err03" no entry or no amount; "Err04" a date not in the form year-month-day.
CamtReport read_camt_report(const std::filesystem::path& file, const core::DictLanguage& dictionary);

// The same report with its table left empty, and the bookings made from its raw table: an import
// makes them on a second core while the raw table is stored.
CamtReport read_camt_entries(const std::filesystem::path& file, const core::DictLanguage& dictionary);
core::TransactionTable camt_bookings(const core::RawTable& raw, const core::DictLanguage& dictionary);

}  // namespace zuna::importer
