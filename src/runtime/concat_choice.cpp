/*
 * Decides which join groups are open while datasets are being ticked and turns the finished ticks
 * into named joins or a refusal. Both paths apply the same threshold of two ticks, below which a
 * group joins nothing. The object keeps only the offered names and the name predicate; ticks and
 * group names come in with each call, so no call depends on an earlier one.
 */
#include "runtime/concat_choice.hpp"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "storage/database.hpp"

namespace zuna::runtime {
namespace {

constexpr std::size_t MIN_JOINED = 2;

std::size_t ticked_count(const std::vector<bool>& group) {
  return static_cast<std::size_t>(std::count(group.begin(), group.end(), true));
}

}  // namespace

ConcatChoice::ConcatChoice(std::vector<std::string> input_list, NameTaken name_taken)
    : input_list_(std::move(input_list)), name_taken_(std::move(name_taken)) {}

// The predicate owns the set of stored names and a copy of the preparation, so it needs neither
// argument later, but it misses datasets stored after this call. Datafiles without a filename
// reserve nothing.
ConcatChoice::NameTaken ConcatChoice::names_taken_in(storage::Connection& conn,
                                                     const prepare::DataPreparation& preparation) {
  std::set<std::string> stored;
  for (const auto& datafile : storage::get_all_datafiles(conn))
    if (datafile.filename) stored.insert(*datafile.filename);
  return [stored = std::move(stored), preparation](const std::string& name) {
    return stored.count(name) != 0 || preparation.is_reserved_name(name);
  };
}

// Fewer than two offered datasets still give one group.
std::size_t ConcatChoice::group_count(std::size_t offered) {
  if (offered >= 4) return 6;
  return offered == 3 ? 3 : 1;
}

std::vector<ConcatChoice::GroupAccess> ConcatChoice::check_columns(const Ticks& ticks) const {
  std::vector<std::size_t> counts;
  for (const auto& group : ticks) counts.push_back(ticked_count(group));
  std::vector<GroupAccess> access(ticks.size());
  if (access.empty()) return access;
  access[0] = {true, true};
  for (std::size_t g = 1; g < ticks.size(); ++g) {
    // The previous group is left out here because its own count is tested below; for g = 1 the
    // range is empty. With counts 3, 1, 2, 0 group 3 stays closed: group 2 has two ticks, but
    // group 1 has just one.
    const bool earlier_half_used =
        std::any_of(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(g - 1),
                    [](std::size_t count) { return count == 1; });
    access[g].name_enabled = counts[g] >= MIN_JOINED;
    access[g].boxes_enabled = counts[g - 1] >= MIN_JOINED && !earlier_half_used;
  }
  return access;
}

bool ConcatChoice::is_refused_name(const std::string& name, const std::vector<std::string>& earlier) const {
  const auto listed = [&name](const std::vector<std::string>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  return listed(earlier) || listed(input_list_) || (name_taken_ && name_taken_(name));
}

ConcatChoice::Verdict ConcatChoice::proceed_analysis(const Ticks& ticks, const std::vector<std::string>& names) const {
  Verdict verdict;
  std::vector<std::string> earlier_names;
  bool first_used = false;
  for (std::size_t g = 0; g < ticks.size(); ++g) {
    prepare::DataPreparation::Join join;
    // Ticks beyond the offered datasets are ignored, so a longer row cannot index past the list.
    for (std::size_t row = 0; row < ticks[g].size() && row < input_list_.size(); ++row)
      if (ticks[g][row]) join.datasets.push_back(input_list_[row]);
    // A single tick is passed over without a refusal, and its name is not checked.
    if (join.datasets.size() < MIN_JOINED) continue;
    if (g == 0) first_used = true;
    join.name = g < names.size() ? names[g] : std::string();
    if (join.name.empty()) verdict.refusal = Refusal::NoName;
    else if (is_refused_name(join.name, earlier_names)) verdict.refusal = Refusal::TakenName;
    // A refused name is recorded too, so a later group that repeats it is refused as well.
    if (!join.name.empty()) earlier_names.push_back(join.name);
    verdict.joins.push_back(std::move(join));
  }
  // Set last, so it overrides a name refusal from a later group.
  if (!first_used) verdict.refusal = Refusal::NoSelection;
  if (verdict.refusal) verdict.joins.clear();
  return verdict;
}

std::string_view ConcatChoice::message_key(Refusal refusal) {
  switch (refusal) {
    case Refusal::NoSelection: return "concatwin_errselect";
    case Refusal::NoName: return "concatwin_errnoname";
    case Refusal::TakenName: return "concatwin_errname";
  }
  // Reached only by a value outside the enumeration, such as one made by a cast.
  throw std::logic_error("unknown ConcatChoice::Refusal");
}

}  // namespace zuna::runtime
