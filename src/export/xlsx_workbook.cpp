#include "export/xlsx_workbook.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "export/export_error.hpp"

namespace zuna::exporter {

namespace {

// Hidden, and unique to this writer, so two exports never write into one file.
std::filesystem::path partial_name(const std::filesystem::path& file) {
  std::random_device random;
  const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(random());
  return file.parent_path() / ("." + file.filename().string() + "." + tag + ".partial");
}

// libxlsxwriter may report success although the disk took only part of the file (its zip
// writer misses a failing final flush). A whole zip ends with its end-of-directory record, whose
// directory ends right before it; libxlsxwriter writes no zip comment.
bool is_whole_zip(const std::filesystem::path& file) {
  constexpr std::size_t END_RECORD_SIZE = 22;
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error || size < END_RECORD_SIZE) return false;
  std::ifstream in(file, std::ios::binary);
  unsigned char record[END_RECORD_SIZE] = {};
  in.seekg(static_cast<std::streamoff>(size - END_RECORD_SIZE));
  if (!in.read(reinterpret_cast<char*>(record), END_RECORD_SIZE)) return false;
  const auto word = [&record](std::size_t at) {
    return std::uint64_t{record[at]} | std::uint64_t{record[at + 1]} << 8 | std::uint64_t{record[at + 2]} << 16 |
           std::uint64_t{record[at + 3]} << 24;
  };
  const bool signature = record[0] == 'P' && record[1] == 'K' && record[2] == 5 && record[3] == 6;
  return signature && word(16) + word(12) == size - END_RECORD_SIZE;
}

// Each row goes to the sheet's temporary file as soon as the next one starts, with its texts
// inline: the cells of large datasets never pile up in memory. The temporary files lie beside the
// workbook, not in a /tmp that may be held in memory. libxlsxwriter keeps copies of both names.
lxw_workbook* new_workbook(const std::filesystem::path& file, const std::string& temp_folder) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = const_cast<char*>(temp_folder.c_str());
  return workbook_new_opt(file.string().c_str(), &options);
}

std::string folder_of(const std::filesystem::path& file) {
  const auto folder = file.parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

}  // namespace

XlsxWorkbook::XlsxWorkbook(const std::filesystem::path& file)
    : file_(file), partial_(partial_name(file)), workbook_(new_workbook(partial_, folder_of(partial_))) {
  if (!workbook_) throw ExportError("cannot start the workbook " + file_.string());
}

XlsxWorkbook::~XlsxWorkbook() {
  std::error_code ignored;
  std::filesystem::remove(partial_, ignored);
}

XlsxWorksheet XlsxWorkbook::add_worksheet(const std::string& name) {
  if (const lxw_error invalid = workbook_validate_sheet_name(workbook_.get(), name.c_str()); invalid != LXW_NO_ERROR) {
    throw ExportError("sheet name \"" + name + "\" in " + file_.string() + ": " + lxw_strerror(invalid));
  }
  lxw_worksheet* sheet = workbook_add_worksheet(workbook_.get(), name.c_str());
  if (sheet == nullptr) throw ExportError("cannot add the sheet \"" + name + "\" to " + file_.string());
  return XlsxWorksheet(sheet, name);
}

lxw_format* XlsxWorkbook::add_format(const CellStyle& style) {
  lxw_format* format = workbook_add_format(workbook_.get());
  if (format == nullptr) throw ExportError("cannot add a cell format to " + file_.string());
  if (style.bold) format_set_bold(format);
  if (style.centred) format_set_align(format, LXW_ALIGN_CENTER);
  if (style.top_aligned) format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
  if (style.thin_border) format_set_border(format, LXW_BORDER_THIN);
  if (!style.number_format.empty()) format_set_num_format(format, style.number_format.c_str());
  return format;
}

void XlsxWorkbook::close() {
  if (!workbook_) throw ExportError("the workbook " + file_.string() + " is already closed");
  // workbook_close frees the workbook whether or not writing succeeds.
  const lxw_error result = workbook_close(workbook_.release());
  std::string why;
  if (result != LXW_NO_ERROR) {
    why = lxw_strerror(result);
  } else if (!is_whole_zip(partial_)) {
    why = "the file was written only in part; is the disk full?";
  } else {
    std::error_code renamed;
    std::filesystem::rename(partial_, file_, renamed);
    if (!renamed) return;
    why = renamed.message();
  }
  std::error_code ignored;
  std::filesystem::remove(partial_, ignored);
  throw ExportError("cannot write the workbook " + file_.string() + ": " + why);
}

}  // namespace zuna::exporter

// libxlsxwriter compresses every part of a workbook at zlib's default level and has no setting
// for it; compressing the sheets of a large dataset then took about a third of an export. Its
// zip writer, minizip, is a library of its own, and the dynamic linker finds a program's own
// definition of a function before a library's: libxlsxwriter's calls come here and go on to
// minizip at the fastest level. The file stays an ordinary zip, about a fifth larger.
extern "C" int zipOpenNewFileInZip4_64(void* file, const char* filename, const void* zipfi, const void* extrafield_local,
                                       unsigned size_extrafield_local, const void* extrafield_global,
                                       unsigned size_extrafield_global, const char* comment, int method, int level,
                                       int raw, int window_bits, int mem_level, int strategy, const char* password,
                                       unsigned long crc_for_crypting, unsigned long version_made_by,
                                       unsigned long flag_base, int zip64) {
  using Open = int (*)(void*, const char*, const void*, const void*, unsigned, const void*, unsigned, const char*, int,
                       int, int, int, int, int, const char*, unsigned long, unsigned long, unsigned long, int);
  static const auto minizip_open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "zipOpenNewFileInZip4_64"));
  if (minizip_open == nullptr) return -104;  // minizip's ZIP_INTERNALERROR
  constexpr int FASTEST = 1;
  return minizip_open(file, filename, zipfi, extrafield_local, size_extrafield_local, extrafield_global,
                      size_extrafield_global, comment, method, level == 0 ? 0 : FASTEST, raw, window_bits, mem_level,
                      strategy, password, crc_for_crypting, version_made_by, flag_base, zip64);
}
