// The process exit statuses, named once.
#ifndef TISKORUMO_FRONTEND_EXIT_STATUS_H_
#define TISKORUMO_FRONTEND_EXIT_STATUS_H_

namespace tiskorumo {

enum ExitStatus : int {
  kExitDone = 0,
  kExitUsage = 1,
  kExitInputUnreadable = 2,
  kExitOutputUnwritable = 3,
  kExitMalformedInput = 4,
  kExitOutOfMemory = 5,
};

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_EXIT_STATUS_H_
