// Processor affinity and scheduling priority of the process's threads.
// Linux keeps both per thread: a thread starts with the mask and the
// niceness of the thread that created it, so a change for "the process" is
// made on every thread it has, and threads started later by the window's
// thread inherit it. Niceness runs from -20 (highest) to 19 (lowest); a
// raise (a lower value) needs a privilege, and is then refused by the
// system: these functions report that and read back what is in force.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <pthread.h>
#include <sys/types.h>

namespace platform {

// Bit i for each logical processor i (0..63) the system has configured.
uint64_t SystemAffinityMask();

// The processors the calling thread may run on (bits 0..63); 0 when the mask
// cannot be read.
uint64_t CurrentThreadAffinityMask();

// Affinity of one thread by its handle. Setting an empty mask, or one
// without any processor the system can use, is refused. False, with the
// system's reason in `error` when given, on failure.
bool SetThreadAffinityMask(pthread_t thread, uint64_t mask, std::string* error = nullptr);
// 0 when the mask cannot be read.
uint64_t GetThreadAffinityMask(pthread_t thread);

// The kernel ids of every thread of the process.
std::vector<pid_t> ProcessThreadIds();
// The kernel id of the calling thread.
pid_t CurrentKernelThreadId();

// Sets the mask on every thread of the process. False, with the reason of
// the first refusal, when any thread refused it.
bool SetProcessAffinityMask(uint64_t mask, std::string* error = nullptr);

// The outcome of a priority change: whether every thread took it, the
// niceness asked for, the niceness in force afterwards (read back from the
// system) and the reason of a refusal.
struct TPriorityChange {
  bool ok = false;
  int requested = 0;
  int inForce = 0;
  std::string error;
};

// Niceness of a thread by its kernel id (0: the calling thread); 0 when it
// cannot be read.
int ThreadNiceness(pid_t threadId = 0);
// Sets one thread's niceness (0: the calling thread).
TPriorityChange SetThreadNiceness(pid_t threadId, int nice);
// Sets the niceness of every thread of the process; inForce is the calling
// thread's niceness afterwards.
TPriorityChange SetProcessNiceness(int nice);

}  // namespace platform
