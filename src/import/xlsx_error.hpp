#pragma once

#include "core/error.hpp"

namespace zuna::importer {

// A workbook that cannot be read: not a zip, no workbook part, a sheet that is not there, a part
// too large when inflated, malformed XML. The message names the file.
class XlsxError : public Error {
 public:
  using Error::Error;
};

}  // namespace zuna::importer
