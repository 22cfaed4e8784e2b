#include "export/xlsx_workbook.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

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
// and no partial file is left beside it. (libxlsxwriter builds the parts in the system's
// temporary folder, so only the workbook's own disk is small.)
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
