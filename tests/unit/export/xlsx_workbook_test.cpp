#include "export/xlsx_workbook.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "export/export_error.hpp"
#include "support/temp_dir.hpp"

namespace zuna::exporter {
namespace {

using ::testing::HasSubstr;

TEST(XlsxWorkbook, UnclosedWorkbookWritesNothing) {
  const test::TempDir dir;
  const auto file = dir.path() / "left.xlsx";
  {
    XlsxWorkbook workbook(file);
    workbook.add_worksheet("Blatt").write_text(0, 0, "nie gespeichert");
  }
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(XlsxWorkbook, RefusesSheetNamesAWorkbookCannotHold) {
  const test::TempDir dir;
  XlsxWorkbook workbook(dir.path() / "names.xlsx");
  workbook.add_worksheet("Aufbereitete Daten");
  for (const std::string& name : {std::string("Aufbereitete Daten"), std::string("a/b"), std::string(32, 'x')}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(workbook.add_worksheet(name), ExportError);
  }
}

TEST(XlsxWorkbook, FailuresNameTheFileOrTheSheet) {
  const test::TempDir dir;
  const auto file = dir.path() / "missing folder" / "book.xlsx";
  XlsxWorkbook workbook(file);
  XlsxWorksheet sheet = workbook.add_worksheet("Blatt");
  try {
    sheet.write_number(1'048'576, 0, 1.0);
    ADD_FAILURE() << "a row beyond the sheet's last one was accepted";
  } catch (const ExportError& e) {
    EXPECT_THAT(e.what(), HasSubstr("Blatt"));
  }
  try {
    workbook.close();
    ADD_FAILURE() << "closing into a missing folder succeeded";
  } catch (const ExportError& e) {
    EXPECT_THAT(e.what(), HasSubstr(file.string()));
  }
  EXPECT_THROW(workbook.close(), ExportError);
}

}  // namespace
}  // namespace zuna::exporter
