#include "frontend/descriptor_sink.h"

#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>

namespace tiskorumo {

DescriptorSink::DescriptorSink(int fd) : fd_(fd) {
  setp(buffer_, buffer_ + kSize);
}

DescriptorSink::~DescriptorSink() { drain(); }

bool DescriptorSink::write_all(const char* data, std::size_t size) {
  while (size > 0 && !failed_) {
    const ssize_t wrote = ::write(fd_, data, size);
    if (wrote == static_cast<ssize_t>(size)) return true;
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      failed_ = true;
      break;
    }
    data += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return !failed_;
}

DescriptorSink::int_type DescriptorSink::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    return traits_type::not_eof(c);
  }
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize DescriptorSink::put_past_buffer(const char* s,
                                                std::streamsize n) {
  assert(n > epptr() - pptr());
  if (!drain()) return 0;
  const auto size = static_cast<std::size_t>(n);
  if (size >= kSize) return write_all(s, size) ? n : 0;
  std::memcpy(pptr(), s, size);
  pbump(static_cast<int>(size));
  return n;
}

DescriptorSink::pos_type DescriptorSink::seekoff(off_type offset,
                                                 std::ios::seekdir direction,
                                                 std::ios::openmode which) {
  if ((which & std::ios::out) == 0 || !drain()) return pos_type(off_type(-1));
  const int whence = direction == std::ios::beg   ? SEEK_SET
                     : direction == std::ios::end ? SEEK_END
                                                  : SEEK_CUR;
  const off_t moved = ::lseek(fd_, static_cast<off_t>(offset), whence);
  return pos_type(off_type(moved < 0 ? -1 : moved));
}

DescriptorSink::pos_type DescriptorSink::seekpos(pos_type position,
                                                 std::ios::openmode which) {
  return seekoff(off_type(position), std::ios::beg, which);
}

}  // namespace tiskorumo
