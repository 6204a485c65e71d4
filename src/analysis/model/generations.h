// Per-item marks that are all cleared at once by moving to a new generation:
// an item is marked when its entry holds the current generation.
#ifndef TISKORUMO_ANALYSIS_MODEL_GENERATIONS_H_
#define TISKORUMO_ANALYSIS_MODEL_GENERATIONS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tiskorumo {

// Stamp is the type of an entry: a narrower one takes less memory, and
// costs a clearing of every entry once in as many generations.
template <typename Stamp = std::uint32_t>
class Generations {
 public:
  // size items, none marked. first is the current generation, which tests
  // set near the wrap-around.
  explicit Generations(std::size_t size = 0, Stamp first = 1)
      : marks_(size, 0), current_(first == 0 ? 1 : first) {}

  // Adds items, unmarked.
  void resize(std::size_t size) { marks_.resize(size, 0); }
  std::size_t size() const { return marks_.size(); }

  // Unmarks every item. On wrap-around every entry is cleared, so that no
  // old entry can match the new generation by accident.
  void clear_all() {
    if (++current_ == 0) {
      std::fill(marks_.begin(), marks_.end(), 0);
      current_ = 1;
    }
  }

  Stamp current() const { return current_; }

  bool marked(std::size_t item) const { return marks_[item] == current_; }

  // Marks item; returns whether it was unmarked before.
  bool mark(std::size_t item) {
    if (marks_[item] == current_) return false;
    marks_[item] = current_;
    return true;
  }

 private:
  std::vector<Stamp> marks_;  // scratch: per item
  Stamp current_;             // never 0, the value no entry starts at
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_MODEL_GENERATIONS_H_
