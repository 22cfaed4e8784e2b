/*
 * Tests the two exact names before the holiday substring; case counts, and an empty type ends as
 * an account.
 */
#include "export/export_tables.hpp"

namespace zuna::exporter {

DatasetKind dataset_kind(std::string_view process_type) {
  if (process_type == "roundies") return DatasetKind::Roundies;
  if (process_type == "cashbook") return DatasetKind::Cashbook;
  if (process_type.find("holiday") != std::string_view::npos) return DatasetKind::Holiday;
  return DatasetKind::Account;
}

}  // namespace zuna::exporter
