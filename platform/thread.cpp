#include "platform/thread.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>

#include <sys/resource.h>
#include <unistd.h>

#include "platform/solver_error.h"

namespace platform {

struct ThreadState {
  std::function<void()> body;
  ThreadPriority priority = ThreadPriority::Normal;
  uint32_t id = 0;
  std::atomic<bool> ended{false};
  std::atomic<bool> ended_with_error{false};
  std::string error_text;  // written before `ended` is set
  Event done{Event::Mode::ManualReset};
};

namespace {

std::atomic<uint32_t> g_next_thread_id{1};
thread_local uint32_t t_thread_id = 0;

// Every ending thread signals here, so waits over many threads need no
// per-handle wait objects.
std::mutex g_end_mutex;
std::condition_variable g_end_signal;

uint32_t NewThreadId() { return g_next_thread_id.fetch_add(1); }

// Starts left before an injected failure on this thread; -1 none.
thread_local int t_starts_before_failure = -1;

bool TakeInjectedFailure() {
  if (t_starts_before_failure < 0) return false;
  if (t_starts_before_failure-- > 0) return false;
  return true;
}

// Linux threads of one process carry their own nice value; positive values
// lower the priority. Raising needs privileges, so failures are ignored.
int NiceOffset(ThreadPriority priority) {
  switch (priority) {
    case ThreadPriority::Lowest: return 10;
    case ThreadPriority::BelowNormal: return 5;
    case ThreadPriority::Normal: return 0;
    case ThreadPriority::AboveNormal: return -5;
    case ThreadPriority::Highest: return -10;
  }
  return 0;
}

void ApplyPriority(ThreadPriority priority) {
  int offset = NiceOffset(priority);
  if (offset == 0) return;
  errno = 0;
  int current = getpriority(PRIO_PROCESS, 0);  // the calling thread on Linux
  if (errno != 0) return;
  int wanted = current + offset;
  wanted = wanted < -20 ? -20 : (wanted > 19 ? 19 : wanted);
  (void)setpriority(PRIO_PROCESS, 0, wanted);
}

// The done event is set first, so a thread seen as ended by HasEnded or the
// waits always has its event set too.
void MarkEnded(ThreadState& state) {
  state.done.Set();
  {
    std::lock_guard lock(g_end_mutex);
    state.ended.store(true, std::memory_order_release);
  }
  g_end_signal.notify_all();
}

void RecordError(ThreadState& state, const char* text) noexcept {
  state.ended_with_error = true;
  try {
    state.error_text = text;
  } catch (...) {
    // Out of memory: the flag alone tells the story.
  }
}

// Every exception of the body ends here: the system's own errors and the
// standard ones keep their text, anything else is recorded as unknown.
void RunBody(ThreadState& state) noexcept {
  try {
    state.body();
  } catch (const SolverError& e) {
    RecordError(state, e.Message().c_str());
  } catch (const std::exception& e) {
    RecordError(state, e.what());
  } catch (...) {
    RecordError(state, "unknown exception");
  }
  // Release what the body captured before anyone sees the thread as ended.
  state.body = nullptr;
}

// Nothing leaves the thread: the body's exceptions are recorded by RunBody,
// and a failure of the end signal (a lock error) cannot be reported to anyone.
void* ThreadEntry(void* arg) noexcept {
  std::unique_ptr<std::shared_ptr<ThreadState>> holder(
      static_cast<std::shared_ptr<ThreadState>*>(arg));
  std::shared_ptr<ThreadState> state = *holder;
  holder.reset();
  t_thread_id = state->id;
  ApplyPriority(state->priority);
  RunBody(*state);
  try {
    MarkEnded(*state);
  } catch (...) {
    state->ended.store(true, std::memory_order_release);
  }
  return nullptr;
}

// The requested size raised to the system minimum and a whole number of
// pages; 0 when no such size exists.
size_t AcceptedStackSize(size_t requested) {
  size_t minimum = PTHREAD_STACK_MIN;
  size_t size = requested < minimum ? minimum : requested;
  long page = sysconf(_SC_PAGESIZE);
  size_t page_size = page > 0 ? static_cast<size_t>(page) : 4096;
  if (size > SIZE_MAX - page_size) return 0;
  return (size + page_size - 1) / page_size * page_size;
}

void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
}

template <typename Ready>
bool WaitForEnds(uint32_t timeout_ms, Ready ready) {
  std::unique_lock lock(g_end_mutex);
  if (timeout_ms == kWaitInfinite) {
    g_end_signal.wait(lock, ready);
    return true;
  }
  return g_end_signal.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready);
}

}  // namespace

uint32_t CurrentThreadId() {
  if (t_thread_id == 0) t_thread_id = NewThreadId();
  return t_thread_id;
}

std::optional<Thread> Thread::Start(std::function<void()> body, size_t stack_bytes,
                                    ThreadPriority priority, std::string* error) {
  if (!body) {
    SetError(error, "no thread function");
    return std::nullopt;
  }
  if (TakeInjectedFailure()) {
    SetError(error, "thread creation: refused by the test seam");
    return std::nullopt;
  }
  auto state = std::make_shared<ThreadState>();
  state->body = std::move(body);
  state->priority = priority;
  state->id = NewThreadId();

  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr); rc != 0) {
    SetError(error, std::string("thread attributes: ") + std::strerror(rc));
    return std::nullopt;
  }
  if (stack_bytes != 0) {
    size_t size = AcceptedStackSize(stack_bytes);
    int rc = size == 0 ? EINVAL : pthread_attr_setstacksize(&attr, size);
    if (rc != 0) {
      pthread_attr_destroy(&attr);
      SetError(error, std::string("thread stack size: ") + std::strerror(rc));
      return std::nullopt;
    }
  }
  auto* arg = new std::shared_ptr<ThreadState>(state);
  Thread thread;
  int rc = pthread_create(&thread.handle_, &attr, ThreadEntry, arg);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete arg;
    SetError(error, std::string("thread creation: ") + std::strerror(rc));
    return std::nullopt;
  }
  thread.state_ = std::move(state);
  thread.joinable_ = true;
  return thread;
}

Thread::Thread(Thread&& other) noexcept
    : state_(std::move(other.state_)), handle_(other.handle_), joinable_(other.joinable_) {
  other.joinable_ = false;
}

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    Join();
    state_ = std::move(other.state_);
    handle_ = other.handle_;
    joinable_ = other.joinable_;
    other.joinable_ = false;
  }
  return *this;
}

Thread::~Thread() { Join(); }

uint32_t Thread::Id() const { return state_ ? state_->id : 0; }

bool Thread::HasEnded() const {
  return !state_ || state_->ended.load(std::memory_order_acquire);
}

bool Thread::EndedWithError() const {
  return HasEnded() && state_ && state_->ended_with_error.load();
}

std::string Thread::ErrorText() const {
  return EndedWithError() ? state_->error_text : std::string();
}

Event* Thread::DoneEvent() const { return state_ ? &state_->done : nullptr; }

void Thread::Join() {
  if (!joinable_) return;
  pthread_join(handle_, nullptr);
  joinable_ = false;
}

void Thread::Detach() {
  if (!joinable_) return;
  pthread_detach(handle_);
  joinable_ = false;
}

void FailThreadStartAfterForTesting(int successes) { t_starts_before_failure = successes < 0 ? -1 : successes; }

int WaitAny(std::span<Thread* const> threads, uint32_t timeout_ms) {
  int found = -1;
  auto any_ended = [&] {
    for (size_t i = 0; i < threads.size(); ++i) {
      if (threads[i] != nullptr && threads[i]->HasEnded()) {
        found = static_cast<int>(i);
        return true;
      }
    }
    return false;
  };
  bool has_thread = false;
  for (Thread* t : threads) has_thread = has_thread || t != nullptr;
  if (!has_thread) return -1;
  return WaitForEnds(timeout_ms, any_ended) ? found : -1;
}

bool WaitAll(std::span<Thread* const> threads, uint32_t timeout_ms) {
  auto all_ended = [&] {
    for (Thread* t : threads)
      if (t != nullptr && !t->HasEnded()) return false;
    return true;
  };
  return WaitForEnds(timeout_ms, all_ended);
}

}  // namespace platform
