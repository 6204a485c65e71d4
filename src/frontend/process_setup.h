// What the process needs settled before a run.
#ifndef TISKORUMO_FRONTEND_PROCESS_SETUP_H_
#define TISKORUMO_FRONTEND_PROCESS_SETUP_H_

namespace tiskorumo {

// Which of descriptors 0, 1 and 2 were closed when the process started.
struct ClosedDescriptors {
  bool in = false;
  bool out = false;
  bool err = false;
};

// Fills any of descriptors 0, 1 and 2 that is closed with a stand-in of the
// process's own that reads as empty and cannot be written, so that no file
// the run opens takes its place, and ignores SIGXFSZ, so that a
// write past a file-size limit fails as a write rather than killing the
// process. SIGPIPE keeps its default: a report cut off by a closed pipe
// ends the run silently, as filters do. Has large memory blocks handed
// back to the system when freed. Returns which were closed.
ClosedDescriptors prepare_process();

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_PROCESS_SETUP_H_
