#include "frontend/descriptor_buffer.h"

#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <system_error>

namespace tiskorumo {

DescriptorBuffer::DescriptorBuffer(int fd, char* buffer, std::size_t size)
    : fd_(fd), buffer_(buffer), size_(size) {
  assert(fd >= 0 && buffer != nullptr && size > 0);
}

DescriptorBuffer::int_type DescriptorBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  ssize_t got = 0;
  do {
    got = ::read(fd_, buffer_, size_);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    throw std::system_error(errno, std::generic_category(), "read");
  }
  if (got == 0) return traits_type::eof();
  setg(buffer_, buffer_, buffer_ + got);
  return traits_type::to_int_type(*gptr());
}

DescriptorBuffer::pos_type DescriptorBuffer::seekoff(
    off_type offset, std::ios::seekdir direction, std::ios::openmode which) {
  if ((which & std::ios::in) == 0) return pos_type(off_type(-1));
  const int whence = direction == std::ios::beg   ? SEEK_SET
                     : direction == std::ios::end ? SEEK_END
                                                  : SEEK_CUR;
  // The bytes still buffered were read from before the descriptor's offset.
  if (whence == SEEK_CUR) offset -= egptr() - gptr();
  const off_t moved = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (moved < 0) return pos_type(off_type(-1));
  setg(buffer_, buffer_, buffer_);
  return pos_type(static_cast<off_type>(moved));
}

DescriptorBuffer::pos_type DescriptorBuffer::seekpos(pos_type position,
                                                     std::ios::openmode which) {
  return seekoff(off_type(position), std::ios::beg, which);
}

}  // namespace tiskorumo
