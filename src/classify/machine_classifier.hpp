#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "classify/text_preprocessor.hpp"
#include "core/error.hpp"  // the failures named below
#include "core/transaction_table.hpp"
#include "storage/connection.hpp"

namespace zuna::classify {

// Predicts a category for booking texts that no search string matched: bag of words, tf-idf
// weights and multinomial naive Bayes, trained from earlier categorised bookings. Training
// without a single usable word leaves it untrained; predicting untrained throws zuna::Error.
// Training and large tables run on two threads internally; const members may be shared.
class MachineClassifier {
 public:
  // Throws zuna::Error when the language's stop-word list is missing from suppldata.
  MachineClassifier(std::string language, const std::filesystem::path& suppldata);
  ~MachineClassifier();
  MachineClassifier(MachineClassifier&&) noexcept;
  MachineClassifier& operator=(MachineClassifier&&) noexcept;

  // Trains from the training table of the language; replaces the model as a whole. Should reading
  // fail, the old model stays.
  void train_machinemodel(storage::Connection& conn);
  // Trains from (text, category) pairs. Rows with a missing text or category are skipped and not
  // counted; a text that keeps no word still counts as a text of its category (priors, idf).
  void train(const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>& examples);
  bool is_trained() const;

  std::string predict(std::string_view text) const;  // requires is_trained()
  // For the rows whose cat equals the sentinel: predict from act + " " + text and write cat.
  // A missing act or text throws zuna::Error before any row is changed. Other rows and fields stay.
  void machine_categorizer(core::TransactionTable& table, std::string_view sentinel) const;
  std::vector<std::string> text_preprocess(std::string_view text) const;
  const TextPreprocessor& preprocessor() const { return preprocessor_; }

  // The model's categories in code-point order and a text's score for each, in that order;
  // they show why a prediction came out as it did. Both require is_trained().
  const std::vector<std::string>& categories() const;
  std::vector<double> scores(std::string_view text) const;

  const std::string& language() const { return language_; }

  // Defined where they are used; named here only so that helpers of the source file can see them.
  struct Model;
  struct Scratch;

 private:
  const Model& model() const;

  std::string language_;
  TextPreprocessor preprocessor_;
  std::unique_ptr<const Model> model_;
};

}  // namespace zuna::classify
