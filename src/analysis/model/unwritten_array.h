// An array whose entries start unwritten. It is made without touching its
// memory, so that the system gives a large one pages only where entries are
// written: per-id state that a run writes before it reads, for the ids it
// takes up, then costs what those ids cost rather than 8 bytes an id of the
// universe.
#ifndef TISKORUMO_ANALYSIS_MODEL_UNWRITTEN_ARRAY_H_
#define TISKORUMO_ANALYSIS_MODEL_UNWRITTEN_ARRAY_H_

#include <cassert>
#include <cstddef>
#include <memory>

namespace tiskorumo {

template <typename T>
class UnwrittenArray {
 public:
  std::size_t size() const { return size_; }
  // Makes size entries, none written, in place of the old ones.
  void reset(std::size_t size) {
    values_.reset();
    // new T[] leaves trivial entries unwritten, as
    // make_unique_for_overwrite would where the library has it.
    values_.reset(new T[size]);
    size_ = size;
  }
  // Lets the entries go.
  void release() {
    values_.reset();
    size_ = 0;
  }
  // An entry may be read only once written.
  T& operator[](std::size_t k) {
    assert(k < size_);
    return values_[k];
  }
  const T& operator[](std::size_t k) const {
    assert(k < size_);
    return values_[k];
  }

 private:
  std::unique_ptr<T[]> values_;  // growing: written where read
  std::size_t size_ = 0;         // fixed by reset
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_MODEL_UNWRITTEN_ARRAY_H_
