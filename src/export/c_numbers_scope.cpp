/*
 * Switches only the calling thread to a locale with C numbers, and restores the previous one
 * before freeing its own.
 */
#include "export/c_numbers_scope.hpp"

#include "export/export_error.hpp"

namespace zuna::exporter {

CNumbersScope::CNumbersScope() : c_locale_(newlocale(LC_NUMERIC_MASK, "C", locale_t{})) {
  if (c_locale_ == locale_t{}) throw ExportError("cannot select the C locale for writing numbers");
  previous_ = uselocale(c_locale_);
}

CNumbersScope::~CNumbersScope() {
  uselocale(previous_);
  freelocale(c_locale_);
}

}  // namespace zuna::exporter
