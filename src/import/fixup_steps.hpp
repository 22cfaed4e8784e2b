#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "core/raw_table.hpp"

namespace zuna::importer {

// The fixed list of repairs a reading variant may name; a recognizer file can only pick from it.
enum class FixupStep {
  amount_from_text,
  prefix_reference,
  split_booking_text,
  amount_from_credit_debit,
  act_from_first_line,
  negate_debits,
  amount_from_debit_or_credit,
  rename_umlaut_headers,
  act_before_slash,
  copy_booking_date,
  act_before_space,
};

// A row the step cannot repair; the recognizer that asked for the step then fails as a whole.
class FixupError : public Error {
 public:
  using Error::Error;
};

std::string_view fixup_step_name(FixupStep step);
std::optional<FixupStep> fixup_step_from_name(std::string_view name);

// New columns go after the existing ones. Throws FixupError.
void apply_fixup_step(FixupStep step, core::RawTable& table);

}  // namespace zuna::importer
