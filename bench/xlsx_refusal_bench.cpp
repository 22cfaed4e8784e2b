// Peak memory of reading workbooks that are refused for their size: small files (a few MB) whose
// sheets would unfold into gigabytes. Each reading runs in a child process of its own, so its
// high-water mark is its own; peak_MiB is that mark, parent_MiB what the child started with.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "import/xlsx_reader.hpp"
#include "temp_folder.hpp"

namespace {

constexpr const char* RELATIONSHIPS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string repeated(const std::string& piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// One sheet "Daten" with the given sheet data and shared strings; false when it was not written.
bool write_workbook(const std::filesystem::path& file, const std::string& sheet_data,
                    const std::string& shared_strings) {
  const std::string rels(RELATIONSHIPS);
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"xl/workbook.xml",
       "<workbook xmlns:r=\"" + rels + "\"><sheets><sheet name=\"Daten\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"rId1\" Type=\"" + rels +
           "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rels +
           "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + sheet_data + "</sheetData></worksheet>"},
      {"xl/sharedStrings.xml", "<sst>" + shared_strings + "</sst>"},
  };
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) return false;
  for (const auto& [name, xml] : parts) {
    zip_source_t* source = zip_source_buffer(archive, xml.data(), xml.size(), 0);
    if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_discard(archive);
      return false;
    }
  }
  return zip_close(archive) == 0;
}

double resident_mib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Exit code 0: refused as too large; 1: read; 2: failed otherwise.
int read_in_child(const std::filesystem::path& file, double& peak_mib) {
  const pid_t child = ::fork();
  if (child == 0) {
    int code = 1;
    try {
      zuna::importer::XlsxReader(file).read_sheet("Daten");
    } catch (const zuna::importer::XlsxError&) {
      code = 0;
    } catch (...) {
      code = 2;
    }
    ::_exit(code);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return 2;
  peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

// The XML is dropped before the children start, so that they do not inherit it.
void refused_workbook(benchmark::State& state, std::string sheet_data, std::string shared_strings) {
  zuna::bench::TempFolder folder;
  const auto file = folder.path() / "crafted.xlsx";
  const bool written = write_workbook(file, sheet_data, shared_strings);
  sheet_data = std::string();
  shared_strings = std::string();
  if (!written) {
    state.SkipWithError("the workbook was not written");
    return;
  }
  double peak = 0;
  for (auto _ : state) {
    double this_peak = 0;
    if (read_in_child(file, this_peak) != 0) state.SkipWithError("the workbook was not refused for its size");
    peak = std::max(peak, this_peak);
  }
  state.counters["peak_MiB"] = peak;
  state.counters["parent_MiB"] = resident_mib();
  state.counters["file_KiB"] = static_cast<double>(std::filesystem::file_size(file)) / 1024.0;
}

// Nine numbers a row, no row or cell numbers: the cell limit stops it.
void BM_refuse_rows_without_numbers(benchmark::State& state) {
  const std::string row = "<row>" + repeated("<c><v>1234.5</v></c>", 9) + "</row>";
  refused_workbook(state, repeated(row, 400'000), "");
}

// One shared string of 4 KiB in every cell: the text limit stops it.
void BM_refuse_one_long_text_in_every_cell(benchmark::State& state) {
  const std::string row = "<row>" + repeated("<c t=\"s\"><v>0</v></c>", 9) + "</row>";
  refused_workbook(state, repeated(row, 3'000), "<si><t>" + std::string(4096, 'x') + "</t></si>");
}

// 100 MiB of shared strings: their own limit stops them.
void BM_refuse_huge_shared_strings(benchmark::State& state) {
  refused_workbook(state, "", repeated("<si><t>" + std::string(1 << 20, 'x') + "</t></si>", 100));
}

// A value in the last row of a three-column table pads out to three million cells.
void BM_refuse_remote_cell(benchmark::State& state) {
  refused_workbook(state, "<row><c r=\"C1\"><v>1</v></c></row><row r=\"1048576\"><c><v>2</v></c></row>", "");
}

BENCHMARK(BM_refuse_rows_without_numbers)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_refuse_one_long_text_in_every_cell)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_refuse_huge_shared_strings)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_refuse_remote_cell)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
