// A stream buffer that writes to an open descriptor, such as standard
// output or the output file, through a small buffer of its own.
#ifndef TISKORUMO_FRONTEND_DESCRIPTOR_SINK_H_
#define TISKORUMO_FRONTEND_DESCRIPTOR_SINK_H_

#include <cstddef>
#include <cstring>
#include <ios>
#include <streambuf>
#include <string_view>

namespace tiskorumo {

// Collects what is put and writes it to fd at each flush, when the buffer
// is full, and before a seek; a piece larger than the buffer goes out
// uncopied. A report flushed line by line costs one write call a line and
// little else: a filebuf passes every flush through its code conversion.
// Once a write fails every later one fails too. Seeks move fd itself.
// Never closes fd; the destructor writes what is left.
class DescriptorSink : public std::streambuf {
 public:
  explicit DescriptorSink(int fd);
  DescriptorSink(const DescriptorSink&) = delete;
  DescriptorSink& operator=(const DescriptorSink&) = delete;
  ~DescriptorSink() override;

  // Puts text and CR LF and flushes, as sputn and pubsync would, without
  // their virtual calls: an echo of millions of lines is most of a report.
  // False once a write failed.
  bool put_line(std::string_view text) {
    const std::size_t size = text.size();
    if (size + 2 > static_cast<std::size_t>(epptr() - pptr())) {
      const auto n = static_cast<std::streamsize>(size);
      return sputn(text.data(), n) == n && sputn("\r\n", 2) == 2 && drain();
    }
    char* at = pptr();
    std::memcpy(at, text.data(), size);
    at[size] = '\r';
    at[size + 1] = '\n';
    pbump(static_cast<int>(size + 2));
    return drain();
  }

 protected:
  int_type overflow(int_type c) override;
  // The common case of a piece that fits is kept apart from the writes, so
  // that a short line costs a copy and no more.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (n <= epptr() - pptr()) {
      std::memcpy(pptr(), s, static_cast<std::size_t>(n));
      pbump(static_cast<int>(n));
      return n;
    }
    return put_past_buffer(s, n);
  }
  int sync() override { return drain() ? 0 : -1; }
  pos_type seekoff(off_type offset, std::ios::seekdir direction,
                   std::ios::openmode which) override;
  pos_type seekpos(pos_type position, std::ios::openmode which) override;

 private:
  // Held in the object, so that a report still gets out once the heap has
  // run out.
  static constexpr std::size_t kSize = std::size_t{1} << 13;

  // Writes what the buffer holds and empties it; false once a write failed.
  bool drain() {
    const auto held = static_cast<std::size_t>(pptr() - pbase());
    if (held == 0) return !failed_;
    setp(buffer_, buffer_ + kSize);
    return write_all(buffer_, held);
  }
  // xsputn for a piece larger than the room left.
  std::streamsize put_past_buffer(const char* s, std::streamsize n);
  // Writes size bytes from data; false on failure.
  bool write_all(const char* data, std::size_t size);

  int fd_;               // fixed
  bool failed_ = false;  // growing: set by the first write that fails
  char buffer_[kSize];   // scratch: pbase() to pptr() not yet written
};

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_DESCRIPTOR_SINK_H_
