#include "frontend/process_setup.h"

#include <fcntl.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <csignal>

namespace tiskorumo {

namespace {

// Fills fd, the lowest free descriptor, with the read end of a pipe whose
// write end is closed: it reads as empty, cannot be written, needs no file
// system, and is a file of the process's own that no path outside it names.
// /dev/null where no pipe can be made.
void fill_with_stand_in(int fd) {
  int ends[2] = {-1, -1};
  int opened = -1;
  if (::pipe(ends) == 0) {
    ::close(ends[1]);
    opened = ends[0];
  } else {
    opened = ::open("/dev/null", O_RDWR);
  }
  if (opened >= 0 && opened != fd) {
    ::dup2(opened, fd);
    ::close(opened);
  }
}

}  // namespace

ClosedDescriptors prepare_process() {
  ClosedDescriptors closed;
  bool* flags[] = {&closed.in, &closed.out, &closed.err};
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    *flags[fd] = true;
    fill_with_stand_in(fd);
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
