#include "export/xlsx_workbook.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/locale_settings.hpp"
#include "export/export_error.hpp"
#include "import/xlsx_reader.hpp"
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


// Texts are stored inline in their cells; each must come back through the reader as written.
TEST(XlsxWorkbook, TextsReadBackAsWritten) {
  const test::TempDir dir;
  const auto file = dir.path() / "texts.xlsx";
  const std::vector<std::string> texts = {"  Miete  ", "a  b", "&<>\"'", "Zeile 1\nZeile 2", "Tab\tTab",
                                          "Bäckerei Müller – 5 €", "0012", "=SUMME(A1)", "]]>"};
  {
    XlsxWorkbook workbook(file);
    XlsxWorksheet sheet = workbook.add_worksheet("Blatt");
    for (std::size_t row = 0; row < texts.size(); ++row) sheet.write_text(row, 1, texts[row]);
    workbook.close();
  }
  const auto rows = importer::XlsxReader(file).read_sheet("Blatt");
  ASSERT_EQ(rows.size(), texts.size());
  for (std::size_t row = 0; row < texts.size(); ++row) {
    SCOPED_TRACE(texts[row]);
    EXPECT_EQ(rows[row][1], core::Cell(texts[row]));
  }
}

// Rows leave for the file as the next one starts: a late write to an earlier row must fail
// loudly, never vanish.
TEST(XlsxWorkbook, AWriteAboveTheLastRowWrittenFails) {
  const test::TempDir dir;
  XlsxWorkbook workbook(dir.path() / "order.xlsx");
  XlsxWorksheet sheet = workbook.add_worksheet("Blatt");
  sheet.write_text(0, 0, "Kopf");
  sheet.write_number(5, 0, 1.0);
  sheet.write_number(5, 3, 2.0);
  EXPECT_THROW(sheet.write_number(2, 0, 3.0), ExportError);
  EXPECT_THROW(sheet.write_text(4, 1, "zu spät"), ExportError);
}

// The C locale for numbers holds while the workbook lives, then the thread prints as before.
TEST(XlsxWorkbook, TheThreadPrintsNumbersInItsOwnLocaleAgainOnceTheWorkbookIsGone) {
  struct RestoreLocale {
    ~RestoreLocale() { std::setlocale(LC_ALL, "C"); }
  } restore;
  if (core::set_process_locale("de_DE.utf-8").fell_back) GTEST_SKIP() << "no German locale on this machine";
  const auto printed = [] {
    char number[32];
    std::snprintf(number, sizeof number, "%.2f", 1.5);
    return std::string(number);
  };
  const test::TempDir dir;
  {
    XlsxWorkbook workbook(dir.path() / "locale.xlsx");
    EXPECT_EQ(printed(), "1.50");
  }
  EXPECT_EQ(printed(), "1,50");
}

std::string bytes_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Texts that do not compress away, so the file outgrows a small limit.
void write_many_texts(XlsxWorkbook& workbook, int rows) {
  XlsxWorksheet sheet = workbook.add_worksheet("Blatt");
  unsigned state = 12345;
  for (int row = 0; row < rows; ++row) {
    std::string text;
    for (int i = 0; i < 40; ++i) {
      state = state * 1103515245u + 12345u;
      text += static_cast<char>('a' + (state >> 16) % 26);
    }
    sheet.write_text(static_cast<std::size_t>(row), 0, text);
  }
}

// A small disk of its own (tmpfs), where the machine allows mounting one; unmounted with all on it.
class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& folder, const std::string& size) : folder_(folder) {
    std::filesystem::create_directories(folder_);
    const std::string command = "mount -t tmpfs -o size=" + size + " tmpfs '" + folder_.string() + "' 2>/dev/null";
    mounted_ = std::system(command.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) (void)std::system(("umount '" + folder_.string() + "'").c_str());
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

// A full disk while the workbook is written: the workbook of an earlier export stays as it was,
// and no partial file is left beside it. (The rows on their way into the workbook wait beside
// it, on the same small disk.)
TEST(XlsxWorkbook, AFailedWriteLeavesNoPartialFileAndKeepsTheEarlierWorkbook) {
  const test::TempDir dir;
  const auto folder = dir.path() / "disk";
  const SmallDisk disk(folder, "64k");
  if (!disk.mounted()) GTEST_SKIP() << "this machine does not allow mounting a tmpfs";
  const auto file = folder / "Giro_Auswertung.xlsx";
  {
    XlsxWorkbook earlier(file);
    earlier.add_worksheet("Blatt").write_text(0, 0, "vom letzten Mal");
    earlier.close();
  }
  const std::string earlier_bytes = bytes_of(file);

  XlsxWorkbook workbook(file);
  write_many_texts(workbook, 5000);
  try {
    workbook.close();
    ADD_FAILURE() << "a workbook larger than the disk was written";
  } catch (const ExportError& e) {
    EXPECT_THAT(e.what(), HasSubstr(file.string()));
  }
  EXPECT_EQ(names_in(folder), std::set<std::string>{"Giro_Auswertung.xlsx"});
  EXPECT_EQ(bytes_of(file), earlier_bytes);
}

}  // namespace
}  // namespace zuna::exporter
