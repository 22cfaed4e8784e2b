#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "prepare/data_preparation.hpp"
#include "storage/connection.hpp"

namespace zuna::runtime {

// The rules of the window that joins datasets: which groups the user may use while ticking, and
// whether a finished choice is accepted. A group is one new dataset; ticks are given per group,
// one per offered dataset in the offered order. A refused choice yields the reason, never a throw.
class ConcatChoice {
 public:
  using Ticks = std::vector<std::vector<bool>>;  // [group][offered dataset]
  using NameTaken = std::function<bool(const std::string& name)>;

  struct GroupAccess {
    bool boxes_enabled = false;
    bool name_enabled = false;
    bool operator==(const GroupAccess&) const = default;
  };

  enum class Refusal { NoSelection, NoName, TakenName };

  struct Verdict {
    std::optional<Refusal> refusal;
    std::vector<prepare::DataPreparation::Join> joins;  // empty when refused
  };

  // `name_taken`: names a new dataset cannot have besides the offered ones and the other groups'
  // (stored datasets that were not offered, names the analysis keeps for its own datasets).
  explicit ConcatChoice(std::vector<std::string> input_list, NameTaken name_taken = {});

  // The names that the joining step refuses besides those the choice checks itself: every stored
  // dataset's and the names kept for the analysis' own datasets. Reads the database once, now.
  static NameTaken names_taken_in(storage::Connection& conn, const prepare::DataPreparation& preparation);

  // 1 for two offered datasets, 3 for three, 6 for four or more.
  static std::size_t group_count(std::size_t offered);

  const std::vector<std::string>& input_list() const { return input_list_; }
  std::size_t rows() const { return input_list_.size(); }
  std::size_t cols() const { return group_count(rows()); }

  // What each group allows after these ticks. A group whose boxes are disabled is to be unticked,
  // and a disabled name emptied; the next run then follows from that, so that unticking an early
  // group clears the later ones run by run.
  std::vector<GroupAccess> check_columns(const Ticks& ticks) const;

  // The joins of the used groups (two or more ticks), or the reason to refuse: the first group
  // unused, else the last used group without a name or with a name that is taken.
  Verdict proceed_analysis(const Ticks& ticks, const std::vector<std::string>& names) const;

  // The key of the message that tells the user why.
  static std::string_view message_key(Refusal refusal);

 private:
  bool is_refused_name(const std::string& name, const std::vector<std::string>& earlier) const;

  std::vector<std::string> input_list_;
  NameTaken name_taken_;
};

}  // namespace zuna::runtime
