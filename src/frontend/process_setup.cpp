#include "frontend/process_setup.h"

#include <fcntl.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <csignal>

namespace tiskorumo {

ClosedDescriptors prepare_process() {
  ClosedDescriptors closed;
  bool* flags[] = {&closed.in, &closed.out, &closed.err};
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    *flags[fd] = true;
    // The lowest free descriptor is fd itself.
    int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  std::signal(SIGXFSZ, SIG_IGN);
#if defined(__GLIBC__)
  // Blocks from 32 KiB up come straight from the system and go back to it
  // when freed, so an array that doubles leaves no freed copies resident in
  // the heap. The default threshold rises to the largest block freed.
  ::mallopt(M_MMAP_THRESHOLD, 32 * 1024);
#endif
  return closed;
}

}  // namespace tiskorumo
