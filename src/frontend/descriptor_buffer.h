// A stream buffer that reads an open descriptor where it stands, such as
// standard input, rather than opening a path anew.
#ifndef TISKORUMO_FRONTEND_DESCRIPTOR_BUFFER_H_
#define TISKORUMO_FRONTEND_DESCRIPTOR_BUFFER_H_

#include <cstddef>
#include <ios>
#include <streambuf>

namespace tiskorumo {

// Reads fd into the caller's buffer of size bytes, from fd's current offset.
// A read error throws from underflow, which an istream turns into badbit.
// Seeks move fd itself; on a descriptor that cannot seek they fail. Never
// closes fd.
class DescriptorBuffer : public std::streambuf {
 public:
  DescriptorBuffer(int fd, char* buffer, std::size_t size);

 protected:
  int_type underflow() override;
  pos_type seekoff(off_type offset, std::ios::seekdir direction,
                   std::ios::openmode which) override;
  pos_type seekpos(pos_type position, std::ios::openmode which) override;

 private:
  int fd_;            // fixed
  char* buffer_;      // fixed; the bytes read and not yet taken
  std::size_t size_;  // fixed
};

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_DESCRIPTOR_BUFFER_H_
