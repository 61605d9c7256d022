#include "platform/thread_priority.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

uint64_t MaskOfSet(const cpu_set_t& set) {
  uint64_t mask = 0;
  for (int cpu = 0; cpu < 64 && cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) mask |= uint64_t{1} << cpu;
  return mask;
}

cpu_set_t SetOfMask(uint64_t mask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = 0; cpu < 64; ++cpu)
    if (((mask >> cpu) & 1u) != 0) CPU_SET(cpu, &set);
  return set;
}

void Report(std::string* error, int code) {
  if (error != nullptr) *error = std::strerror(code);
}

}  // namespace

uint64_t SystemAffinityMask() {
  const long configured = sysconf(_SC_NPROCESSORS_CONF);
  const int count = configured < 1 ? 1 : configured > 64 ? 64 : static_cast<int>(configured);
  return count == 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
}

uint64_t CurrentThreadAffinityMask() { return GetThreadAffinityMask(pthread_self()); }

bool SetThreadAffinityMask(pthread_t thread, uint64_t mask, std::string* error) {
  if (mask == 0) {
    Report(error, EINVAL);
    return false;
  }
  const cpu_set_t set = SetOfMask(mask);
  const int result = pthread_setaffinity_np(thread, sizeof(set), &set);
  if (result != 0) {
    Report(error, result);
    return false;
  }
  return true;
}

uint64_t GetThreadAffinityMask(pthread_t thread) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (pthread_getaffinity_np(thread, sizeof(set), &set) != 0) return 0;
  return MaskOfSet(set);
}

std::vector<pid_t> ProcessThreadIds() {
  std::vector<pid_t> ids;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    char* rest = nullptr;
    const long id = std::strtol(name.c_str(), &rest, 10);
    if (rest != nullptr && *rest == '\0' && id > 0) ids.push_back(static_cast<pid_t>(id));
  }
  if (ids.empty()) ids.push_back(CurrentKernelThreadId());
  return ids;
}

pid_t CurrentKernelThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

bool SetProcessAffinityMask(uint64_t mask, std::string* error) {
  if (mask == 0) {
    Report(error, EINVAL);
    return false;
  }
  const cpu_set_t set = SetOfMask(mask);
  bool ok = true;
  for (pid_t id : ProcessThreadIds()) {
    if (sched_setaffinity(id, sizeof(set), &set) == 0) continue;
    const int code = errno;
    if (code == ESRCH) continue;  // the thread ended meanwhile
    if (ok) Report(error, code);
    ok = false;
  }
  return ok;
}

int ThreadNiceness(pid_t threadId) {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(threadId));
  return errno == 0 ? nice : 0;
}

TPriorityChange SetThreadNiceness(pid_t threadId, int nice) {
  TPriorityChange change;
  change.requested = nice;
  change.ok = setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice) == 0;
  if (!change.ok) change.error = std::strerror(errno);
  change.inForce = ThreadNiceness(threadId);
  if (change.ok && change.inForce != nice) {
    // The system clamps values outside -20..19: report what is in force.
    change.ok = false;
    change.error = std::strerror(EINVAL);
  }
  return change;
}

TPriorityChange SetProcessNiceness(int nice) {
  TPriorityChange change;
  change.requested = nice;
  change.ok = true;
  for (pid_t id : ProcessThreadIds()) {
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(id), nice) == 0) continue;
    const int code = errno;
    if (code == ESRCH) continue;  // the thread ended meanwhile
    if (change.ok) change.error = std::strerror(code);
    change.ok = false;
  }
  change.inForce = ThreadNiceness(0);
  if (change.ok && change.inForce != nice) {
    change.ok = false;
    change.error = std::strerror(EINVAL);
  }
  return change;
}

}  // namespace platform
