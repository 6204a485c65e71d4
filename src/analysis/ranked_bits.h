// Bits appended one at a time, each with the number of set bits before it
// found in constant time, from a count kept every 64 bits: a numbering of
// the set ones for a bit and a half each.
#ifndef TISKORUMO_ANALYSIS_RANKED_BITS_H_
#define TISKORUMO_ANALYSIS_RANKED_BITS_H_

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tiskorumo {

class RankedBits {
 public:
  // Appends bit; assumes fewer than 2^32 bits are set.
  void push_back(bool bit) {
    if (size_ % 64 == 0) {
      words_.push_back(0);
      before_.push_back(count_);
    }
    if (bit) {
      words_.back() |= std::uint64_t{1} << (size_ % 64);
      ++count_;
    }
    ++size_;
  }

  std::size_t size() const { return size_; }
  bool operator[](std::size_t i) const {
    assert(i < size_);
    return (words_[i / 64] >> (i % 64)) & 1;
  }
  // The number of set bits before bit i.
  std::uint32_t rank(std::size_t i) const {
    assert(i < size_);
    const std::uint64_t below =
        words_[i / 64] & ((std::uint64_t{1} << (i % 64)) - 1);
    return before_[i / 64] + static_cast<std::uint32_t>(std::popcount(below));
  }
  // The number of set bits.
  std::uint32_t count() const { return count_; }

 private:
  std::vector<std::uint64_t> words_;   // growing
  std::vector<std::uint32_t> before_;  // growing: set bits before each word
  std::size_t size_ = 0;               // growing
  std::uint32_t count_ = 0;            // growing
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_RANKED_BITS_H_
