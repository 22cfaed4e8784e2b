#pragma once

#include <locale.h>

namespace zuna::exporter {

// libxlsxwriter prints numbers with the C library; under a locale with a decimal comma a
// workbook would hold "-12,25". While a scope lives, its thread prints numbers in the C locale,
// without touching the process locale. Scopes on one thread end in the reverse order of their start.
class CNumbersScope {
 public:
  CNumbersScope();
  ~CNumbersScope();
  CNumbersScope(const CNumbersScope&) = delete;
  CNumbersScope& operator=(const CNumbersScope&) = delete;

 private:
  locale_t c_locale_;
  locale_t previous_{};
};

}  // namespace zuna::exporter
