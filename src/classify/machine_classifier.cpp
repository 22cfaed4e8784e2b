#include "classify/machine_classifier.hpp"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "core/error.hpp"
#include "core/on_two_threads.hpp"
#include "core/string_hash.hpp"
#include "storage/database.hpp"

namespace zuna::classify {
namespace {

// Training rows on their way from the thread that reads them to the two threads that count their
// words, in batches that carry their own copies of the texts and go back to the reading thread
// once counted; a few batches at most wait to be counted, so the texts read never pile up in
// memory (fresh memory is slow to come by). Categories are numbered in the order they
// first appear. The second thread counts batches as they come; the reading thread joins in once
// all is read, taking the later half of the batches still waiting. Where that split falls changes
// nothing in the model (see merge_vocabulary), so results do not depend on timing.
class TrainingRows {
 public:
  struct Batch {
    std::string chars;  // the texts one after the other
    std::vector<std::size_t> ends;
    std::vector<std::uint32_t> categories;

    std::size_t size() const { return ends.size(); }
    std::string_view text(std::size_t d) const {
      const std::size_t begin = d == 0 ? 0 : ends[d - 1];
      return std::string_view(chars).substr(begin, ends[d] - begin);
    }
  };

  void add(std::string_view text, std::string_view category) {
    if (filling_.chars.size() + text.size() > BATCH_BYTES && filling_.size() != 0) publish();
    filling_.chars.append(text);
    filling_.ends.push_back(filling_.chars.size());
    filling_.categories.push_back(category_id(category));
  }

  // All rows are added: the later half of the batches still waiting is the reading thread's.
  void finish() {
    if (filling_.size() != 0) publish();
    const std::lock_guard lock(mutex_);
    const auto others = static_cast<std::ptrdiff_t>((waiting_.size() + 1) / 2);
    std::move(waiting_.begin() + others, waiting_.end(), std::back_inserter(rest_));
    waiting_.erase(waiting_.begin() + others, waiting_.end());
    finished_ = true;
    ready_.notify_all();
  }

  // Counting failed: the reading thread reads on without waiting, and its rows go nowhere.
  void abandon() {
    const std::lock_guard lock(mutex_);
    abandoned_ = true;
    room_.notify_all();
  }

  // Reading failed: the counting thread takes nothing more.
  void stop() {
    const std::lock_guard lock(mutex_);
    waiting_.clear();
    finished_ = true;
    ready_.notify_all();
  }

  // The counting thread's next batch, waiting for it to be read; none when its share is done.
  std::optional<Batch> take() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return finished_ || !waiting_.empty(); });
    if (waiting_.empty()) return std::nullopt;
    Batch batch = std::move(waiting_.front());
    waiting_.pop_front();
    room_.notify_one();
    return batch;
  }

  // A counted batch, its memory to be filled again.
  void give_back(Batch batch) {
    batch.chars.clear();
    batch.ends.clear();
    batch.categories.clear();
    const std::lock_guard lock(mutex_);
    spare_.push_back(std::move(batch));
  }

  // The reading thread's next batch after finish(); none when its share is done.
  std::optional<Batch> take_rest() {
    if (rest_.empty()) return std::nullopt;
    Batch batch = std::move(rest_.front());
    rest_.pop_front();
    return batch;
  }

  const std::vector<std::string>& category_names() const { return names_; }

 private:
  static constexpr std::size_t BATCH_BYTES = std::size_t{64} << 10;
  static constexpr std::size_t MAX_WAITING = 32;

  std::uint32_t category_id(std::string_view category) {
    if (const auto it = ids_.find(category); it != ids_.end()) return it->second;
    const auto id = static_cast<std::uint32_t>(names_.size());
    names_.emplace_back(category);
    ids_.emplace(names_.back(), id);
    return id;
  }

  void publish() {
    std::unique_lock lock(mutex_);
    // Rather than heap up texts that the other thread has not counted yet, the reading thread waits.
    room_.wait(lock, [this] { return waiting_.size() < MAX_WAITING || abandoned_; });
    if (abandoned_) {
      filling_.chars.clear();
      filling_.ends.clear();
      filling_.categories.clear();
      return;
    }
    waiting_.push_back(std::move(filling_));
    filling_ = {};
    if (spare_.empty()) {
      filling_.chars.reserve(BATCH_BYTES);
    } else {
      filling_ = std::move(spare_.back());
      spare_.pop_back();
    }
    ready_.notify_one();
  }

  Batch filling_;
  std::vector<std::string> names_;  // by number
  std::unordered_map<std::string, std::uint32_t, core::StringHash, std::equal_to<>> ids_;
  std::deque<Batch> rest_;  // the reading thread's share

  std::mutex mutex_;  // guards what follows
  std::condition_variable ready_;  // for the counting thread
  std::condition_variable room_;   // for the reading thread
  std::deque<Batch> waiting_;
  std::vector<Batch> spare_;
  bool finished_ = false;
  bool abandoned_ = false;
};

// Word -> column. Open addressing with a hash tag per slot, the words' bytes in one arena:
// training looks up every word of every text, and node-based maps spend most of that time on
// cache misses and allocations.
class Vocabulary {
 public:
  static constexpr std::uint32_t NONE = std::numeric_limits<std::uint32_t>::max();

  static std::size_t hash_of(std::string_view word) { return std::hash<std::string_view>{}(word); }

  std::size_t size() const { return hashes_.size(); }

  std::string_view word_at(std::uint32_t index) const {
    return std::string_view(arena_).substr(offsets_[index], offsets_[index + 1] - offsets_[index]);
  }
  std::size_t hash_at(std::uint32_t index) const { return hashes_[index]; }

  std::uint32_t find(std::string_view word, std::size_t hash) const {
    if (slots_.empty()) return NONE;
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot slot = slots_[i];
      if (slot.index_plus_one == 0) return NONE;
      if (slot.tag == tag_of(hash) && word_at(slot.index_plus_one - 1) == word) return slot.index_plus_one - 1;
    }
  }

  // The column of word, a new one at the end when it is not known yet.
  std::uint32_t insert(std::string_view word, std::size_t hash) {
    if (2 * (size() + 1) > slots_.size()) rehash(2 * (size() + 1));
    std::size_t i = hash & mask_;
    for (;; i = (i + 1) & mask_) {
      const Slot slot = slots_[i];
      if (slot.index_plus_one == 0) break;
      if (slot.tag == tag_of(hash) && word_at(slot.index_plus_one - 1) == word) return slot.index_plus_one - 1;
    }
    const auto index = static_cast<std::uint32_t>(size());
    arena_.append(word);
    offsets_.push_back(arena_.size());
    hashes_.push_back(hash);
    slots_[i] = {index + 1, tag_of(hash)};
    return index;
  }

  void reserve(std::size_t words) {
    if (2 * words > slots_.size()) rehash(2 * words);
  }

  // Starts loading the slot where a lookup of hash begins, so that the lookups of a text's
  // words wait for memory together rather than one after the other.
  void prefetch(std::size_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & mask_]);
  }

 private:
  struct Slot {
    std::uint32_t index_plus_one = 0;
    std::uint32_t tag = 0;
  };

  static std::uint32_t tag_of(std::size_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

  void rehash(std::size_t at_least) {
    std::size_t capacity = std::max<std::size_t>(slots_.size(), 1024);
    while (capacity < at_least) capacity *= 2;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    for (std::uint32_t index = 0; index < size(); ++index) {
      std::size_t i = hashes_[index] & mask_;
      while (slots_[i].index_plus_one != 0) i = (i + 1) & mask_;
      slots_[i] = {index + 1, tag_of(hashes_[index])};
    }
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::string arena_;
  std::vector<std::size_t> offsets_{0};
  std::vector<std::size_t> hashes_;
};

// A sorted list of word columns, with repeats, visited as (column, count) runs.
template <typename Visit>
void for_each_count(std::span<const std::uint32_t> sorted_columns, Visit&& visit) {
  for (std::size_t i = 0; i < sorted_columns.size();) {
    std::size_t j = i + 1;
    while (j < sorted_columns.size() && sorted_columns[j] == sorted_columns[i]) ++j;
    visit(sorted_columns[i], static_cast<std::uint32_t>(j - i));
    i = j;
  }
}

}  // namespace

struct MachineClassifier::Model {
  std::vector<std::string> categories;  // code-point order
  std::vector<double> log_prior;        // per category
  std::vector<double> log_unseen;       // per category: ln(1 / (F(k) + V)), a word the category never had
  Vocabulary vocabulary;
  std::vector<double> idf;  // per word
  // ln(1 + F(k, w)) by word, sparse: only the categories whose texts had the word, in category
  // order. Dense rows would take categories × words doubles, and most words (reference numbers)
  // occur in one category only.
  std::vector<std::size_t> row_start;  // per word, plus the end
  std::vector<std::uint32_t> row_category;
  std::vector<double> row_log1p;

  bool is_full_row(std::size_t w) const { return row_start[w + 1] - row_start[w] == categories.size(); }
};

struct MachineClassifier::Scratch {
  WordBuffer words;
  std::vector<std::size_t> hashes;
  std::vector<std::uint32_t> columns;
  std::vector<double> scores;
  std::string joined;
};

namespace {

using Model = MachineClassifier::Model;

// The training texts of one category: each text's words as columns, ascending, a word that occurs
// twice twice. Half the size of (column, count) pairs, as most words occur once in a text.
struct CategoryTexts {
  std::vector<std::uint32_t> columns;
  std::vector<std::size_t> text_end;

  std::span<const std::uint32_t> text(std::size_t begin, std::size_t end) const {
    return std::span(columns).subspan(begin, end - begin);
  }
};

// Word counts of a contiguous slice of the training rows, with the slice's own vocabulary.
struct SliceCounts {
  Vocabulary vocabulary;
  std::vector<std::uint32_t> df;
  std::vector<CategoryTexts> by_category;
};

// Counts the words of the batches next_batch() yields until it yields none, handing each to done().
template <typename NextBatch, typename Done>
SliceCounts count_words(const TextPreprocessor& preprocessor, NextBatch&& next_batch, Done&& done) {
  SliceCounts slice;
  WordBuffer buffer;
  std::vector<std::size_t> hashes;
  std::vector<std::uint32_t> columns;
  while (auto batch = next_batch()) {
    for (std::size_t d = 0; d < batch->size(); ++d) {
      const auto& words = preprocessor.preprocess_into(batch->text(d), buffer);
      hashes.clear();
      for (const auto word : words) {
        hashes.push_back(Vocabulary::hash_of(word));
        slice.vocabulary.prefetch(hashes.back());
      }
      columns.clear();
      for (std::size_t i = 0; i < words.size(); ++i) {
        const std::uint32_t column = slice.vocabulary.insert(words[i], hashes[i]);
        if (column == slice.df.size()) slice.df.push_back(0);
        columns.push_back(column);
      }
      std::sort(columns.begin(), columns.end());
      const std::uint32_t category = batch->categories[d];
      if (category >= slice.by_category.size()) slice.by_category.resize(category + 1);
      auto& texts = slice.by_category[category];
      texts.columns.insert(texts.columns.end(), columns.begin(), columns.end());
      texts.text_end.push_back(texts.columns.size());
      for_each_count(columns, [&](std::uint32_t column, std::uint32_t) { ++slice.df[column]; });
    }
    done(std::move(*batch));
  }
  return slice;
}

// Gives the later slice's words the columns of the earlier one; its new words come next in the
// order they first appear, just as one pass over both slices would number them.
void merge_vocabulary(SliceCounts& first, SliceCounts& later) {
  std::vector<std::uint32_t> column_of(later.vocabulary.size());
  first.vocabulary.reserve(first.vocabulary.size() + later.vocabulary.size());
  for (std::uint32_t w = 0; w < later.vocabulary.size(); ++w) {
    const std::uint32_t column = first.vocabulary.insert(later.vocabulary.word_at(w), later.vocabulary.hash_at(w));
    if (column == first.df.size()) first.df.push_back(0);
    first.df[column] += later.df[w];
    column_of[w] = column;
  }
  for (auto& texts : later.by_category) {
    for (auto& column : texts.columns) column = column_of[column];
    // Each text's words in the order of the merged columns, as one pass over all rows has them:
    // the sums then add up in the same order wherever the slices were split.
    auto begin = texts.columns.begin();
    for (const std::size_t end : texts.text_end) {
      const auto text_end = texts.columns.begin() + static_cast<std::ptrdiff_t>(end);
      std::sort(begin, text_end);
      begin = text_end;
    }
  }
  later.vocabulary = Vocabulary();
}

// F(k, w) of a range of categories: ln(1 + F) per (word, category) that occurs, and F(k).
struct FeatureSums {
  std::vector<std::uint32_t> word;  // category-major, words ascending within a category
  std::vector<double> log1p_sum;
  std::vector<std::size_t> category_end;
  std::vector<double> category_total;
};

FeatureSums sum_features(const std::vector<SliceCounts>& slices, const std::vector<double>& idf,
                         std::size_t first_category, std::size_t end_category) {
  FeatureSums sums;
  // A dense row cleared through the list of words touched, so each category costs only its own words.
  std::vector<double> feature_sum(idf.size(), 0.0);
  std::vector<std::uint32_t> touched;
  for (std::size_t k = first_category; k < end_category; ++k) {
    touched.clear();
    for (const auto& slice : slices) {
      const auto& texts = slice.by_category[k];
      std::size_t begin = 0;
      for (const std::size_t end : texts.text_end) {
        const auto text = texts.text(begin, end);
        double norm_sq = 0.0;
        for_each_count(text, [&](std::uint32_t w, std::uint32_t count) {
          const double x = count * idf[w];
          norm_sq += x * x;
        });
        if (norm_sq > 0.0) {
          const double norm = std::sqrt(norm_sq);
          for_each_count(text, [&](std::uint32_t w, std::uint32_t count) {
            if (feature_sum[w] == 0.0) touched.push_back(w);  // every weight is above 0
            feature_sum[w] += count * idf[w] / norm;
          });
        }
        begin = end;
      }
    }
    std::sort(touched.begin(), touched.end());
    double total = 0.0;
    for (const auto w : touched) {
      total += feature_sum[w];
      sums.word.push_back(w);
      sums.log1p_sum.push_back(std::log1p(feature_sum[w]));
      feature_sum[w] = 0.0;
    }
    sums.category_end.push_back(sums.word.size());
    sums.category_total.push_back(total);
  }
  return sums;
}

std::unique_ptr<Model> build_model(const TextPreprocessor& preprocessor,
                                   const std::function<void(TrainingRows&)>& read_rows) {
  auto model = std::make_unique<Model>();
  TrainingRows rows;
  std::vector<SliceCounts> slices(2);
  {
    auto counting = std::async(std::launch::async, [&] {
      try {
        slices[0] = count_words(
            preprocessor, [&] { return rows.take(); }, [&](TrainingRows::Batch batch) { rows.give_back(std::move(batch)); });
      } catch (...) {
        rows.abandon();  // so that the reading thread does not wait for it
        throw;
      }
    });
    try {
      read_rows(rows);
      rows.finish();
    } catch (...) {
      rows.stop();  // before the future's destructor waits for the counting thread
      throw;
    }
    slices[1] = count_words(preprocessor, [&] { return rows.take_rest(); }, [](TrainingRows::Batch) {});
    counting.get();
  }

  // Categories in code-point order: std::string compares bytes as unsigned, and UTF-8 keeps the
  // order of code points.
  const auto& names = rows.category_names();
  model->categories = names;
  std::sort(model->categories.begin(), model->categories.end());
  const std::size_t categories = model->categories.size();
  std::vector<std::uint32_t> sorted_index(categories);
  for (std::size_t id = 0; id < categories; ++id) {
    sorted_index[id] = static_cast<std::uint32_t>(
        std::lower_bound(model->categories.begin(), model->categories.end(), names[id]) - model->categories.begin());
  }
  std::vector<std::size_t> texts_of(categories, 0);
  for (auto& slice : slices) {
    slice.by_category.resize(categories);
    std::vector<CategoryTexts> sorted(categories);
    for (std::size_t id = 0; id < categories; ++id) sorted[sorted_index[id]] = std::move(slice.by_category[id]);
    slice.by_category = std::move(sorted);
    for (std::size_t k = 0; k < categories; ++k) texts_of[k] += slice.by_category[k].text_end.size();
  }
  std::size_t n = 0;
  for (const auto texts : texts_of) n += texts;

  merge_vocabulary(slices[0], slices[1]);
  model->vocabulary = std::move(slices[0].vocabulary);
  const std::size_t words = model->vocabulary.size();
  if (words == 0) return nullptr;

  model->idf.resize(words);
  for (std::size_t w = 0; w < words; ++w) {
    model->idf[w] = std::log((1.0 + static_cast<double>(n)) / (1.0 + static_cast<double>(slices[0].df[w]))) + 1.0;
  }

  // Two ranges of categories with about the same number of word counts each.
  std::size_t all_counts = 0;
  for (const auto& slice : slices)
    for (const auto& texts : slice.by_category) all_counts += texts.columns.size();
  std::size_t split = 0;
  for (std::size_t seen = 0; split < categories && 2 * seen < all_counts; ++split) {
    for (const auto& slice : slices) seen += slice.by_category[split].columns.size();
  }
  FeatureSums halves[2];
  core::on_two_threads([&](int half) {
    halves[half] = half == 0 ? sum_features(slices, model->idf, 0, split)
                             : sum_features(slices, model->idf, split, categories);
  });
  slices = {};

  model->log_prior.resize(categories);
  model->log_unseen.resize(categories);
  const auto vocabulary_size = static_cast<double>(words);
  std::vector<std::size_t> row_size(words + 1, 0);
  for (std::size_t k = 0; k < categories; ++k) {
    const FeatureSums& sums = halves[k < split ? 0 : 1];
    model->log_prior[k] = std::log(static_cast<double>(texts_of[k]) / static_cast<double>(n));
    model->log_unseen[k] = std::log((0.0 + 1.0) / (sums.category_total[k < split ? k : k - split] + vocabulary_size));
  }
  for (const auto& sums : halves)
    for (const auto w : sums.word) ++row_size[w + 1];
  // Words that most categories had get a full row, zeros included: adding it needs no category
  // index, and the zeros change no sum.
  for (std::size_t w = 0; w < words; ++w) {
    if (2 * row_size[w + 1] > categories) row_size[w + 1] = categories;
  }
  for (std::size_t w = 0; w < words; ++w) row_size[w + 1] += row_size[w];
  model->row_start = row_size;
  const std::size_t entries = row_size[words];
  model->row_category.resize(entries);
  model->row_log1p.assign(entries, 0.0);
  for (std::size_t w = 0; w < words; ++w) {
    if (model->is_full_row(w)) {
      for (std::size_t k = 0; k < categories; ++k) model->row_category[row_size[w] + k] = static_cast<std::uint32_t>(k);
    }
  }
  std::size_t k = 0;
  for (const auto& sums : halves) {
    std::size_t e = 0;
    for (const std::size_t category_end : sums.category_end) {
      for (; e < category_end; ++e) {
        const std::uint32_t w = sums.word[e];
        const std::size_t slot = model->is_full_row(w) ? model->row_start[w] + k : row_size[w]++;
        model->row_category[slot] = static_cast<std::uint32_t>(k);
        model->row_log1p[slot] = sums.log1p_sum[e];
      }
      ++k;
    }
  }
  return model;
}

// Leaves each category's score in scratch.scores: log prior + Σ x(w) · ln((F(k, w) + 1) / (F(k) + V))
// over the text's vocabulary words (the others weigh 0), regrouped as
// log prior + ln(1 / (F(k) + V)) · Σ x(w) + Σ x(w) · ln(1 + F(k, w)), where the last sum needs only
// the categories that had w: a text then costs the categories plus its words' entries.
void score_text(const Model& model, const TextPreprocessor& preprocessor, std::string_view text,
                MachineClassifier::Scratch& scratch) {
  const auto& words = preprocessor.preprocess_into(text, scratch.words);
  scratch.hashes.clear();
  for (const auto word : words) {
    scratch.hashes.push_back(Vocabulary::hash_of(word));
    model.vocabulary.prefetch(scratch.hashes.back());
  }
  scratch.columns.clear();
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::uint32_t column = model.vocabulary.find(words[i], scratch.hashes[i]);
    if (column != Vocabulary::NONE) scratch.columns.push_back(column);
  }
  std::sort(scratch.columns.begin(), scratch.columns.end());

  double norm_sq = 0.0;
  for_each_count(scratch.columns, [&](std::uint32_t w, std::uint32_t count) {
    const double x = count * model.idf[w];
    norm_sq += x * x;
  });
  const std::size_t categories = model.categories.size();
  scratch.scores.assign(categories, 0.0);
  double weight_sum = 0.0;
  if (norm_sq > 0.0) {
    const double norm = std::sqrt(norm_sq);
    double* const sums = scratch.scores.data();
    for_each_count(scratch.columns, [&](std::uint32_t w, std::uint32_t count) {
      const double x = count * model.idf[w] / norm;
      weight_sum += x;
      if (model.is_full_row(w)) {
        const double* const row = model.row_log1p.data() + model.row_start[w];
        for (std::size_t k = 0; k < categories; ++k) sums[k] += x * row[k];
      } else {
        for (std::size_t e = model.row_start[w]; e < model.row_start[w + 1]; ++e) {
          sums[model.row_category[e]] += x * model.row_log1p[e];
        }
      }
    });
  }
  for (std::size_t k = 0; k < categories; ++k) {
    scratch.scores[k] = model.log_prior[k] + (model.log_unseen[k] * weight_sum + scratch.scores[k]);
  }
}

// The first of the highest scores: categories are in code-point order, so ties go to the name
// that sorts first.
std::size_t best_category(const std::vector<double>& scores) {
  std::size_t best = 0;
  for (std::size_t k = 1; k < scores.size(); ++k) {
    if (scores[k] > scores[best]) best = k;
  }
  return best;
}

}  // namespace

MachineClassifier::MachineClassifier(std::string language, const std::filesystem::path& suppldata)
    : language_(std::move(language)), preprocessor_(language_, suppldata) {}

MachineClassifier::~MachineClassifier() = default;
MachineClassifier::MachineClassifier(MachineClassifier&&) noexcept = default;
MachineClassifier& MachineClassifier::operator=(MachineClassifier&&) noexcept = default;

void MachineClassifier::train_machinemodel(storage::Connection& conn) {
  model_ = build_model(preprocessor_, [&](TrainingRows& rows) {
    storage::read_training_texts(conn, language_,
                                 [&](std::string_view text, std::string_view category) { rows.add(text, category); });
  });
}

void MachineClassifier::train(
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>& examples) {
  model_ = build_model(preprocessor_, [&](TrainingRows& rows) {
    for (const auto& [text, category] : examples) {
      if (text && category) rows.add(*text, *category);
    }
  });
}

bool MachineClassifier::is_trained() const { return model_ != nullptr; }

const MachineClassifier::Model& MachineClassifier::model() const {
  if (!model_) throw Error("the machine classifier of language " + language_ + " has no model: nothing to learn from");
  return *model_;
}

const std::vector<std::string>& MachineClassifier::categories() const { return model().categories; }

std::vector<double> MachineClassifier::scores(std::string_view text) const {
  Scratch scratch;
  score_text(model(), preprocessor_, text, scratch);
  return std::move(scratch.scores);
}

std::string MachineClassifier::predict(std::string_view text) const {
  const Model& m = model();
  Scratch scratch;
  score_text(m, preprocessor_, text, scratch);
  return m.categories[best_category(scratch.scores)];
}

void MachineClassifier::machine_categorizer(core::TransactionTable& table, std::string_view sentinel) const {
  std::vector<core::Booking*> selected;
  for (std::size_t i = 0; i < table.size(); ++i) {
    auto& row = table[i];
    if (!row.cat || *row.cat != sentinel) continue;
    if (!row.act || !row.text) {
      throw Error("booking " + std::to_string(i + 1) + " to categorise by machine has no " +
                  (row.act ? "booking text" : "kind of booking"));
    }
    selected.push_back(&row);
  }
  if (selected.empty()) return;
  const Model& m = model();
  // Predicted first and written after, so that a failure leaves the table as it was.
  std::vector<std::size_t> predicted(selected.size());
  const auto predict_range = [&](std::size_t begin, std::size_t end) {
    Scratch scratch;
    for (std::size_t i = begin; i < end; ++i) {
      scratch.joined.assign(*selected[i]->act).append(" ").append(*selected[i]->text);
      score_text(m, preprocessor_, scratch.joined, scratch);
      predicted[i] = best_category(scratch.scores);
    }
  };
  constexpr std::size_t WORTH_A_THREAD = 4096;
  if (selected.size() < WORTH_A_THREAD) {
    predict_range(0, selected.size());
  } else {
    core::on_two_threads([&](int half) {
      const std::size_t middle = selected.size() / 2;
      half == 0 ? predict_range(0, middle) : predict_range(middle, selected.size());
    });
  }
  for (std::size_t i = 0; i < selected.size(); ++i) selected[i]->cat = m.categories[predicted[i]];
}

std::vector<std::string> MachineClassifier::text_preprocess(std::string_view text) const {
  return preprocessor_.text_preprocess(text);
}

}  // namespace zuna::classify
