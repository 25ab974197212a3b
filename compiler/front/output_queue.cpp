#include "front/output_queue.h"

#include <signal.h>

#include <chrono>
#include <cstring>
#include <system_error>

namespace {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool PLATFORM_HAS_THREADS = false;
#else
constexpr bool PLATFORM_HAS_THREADS = true;
#endif

std::atomic<bool> output_thread_allowed{true};

// Signals sent to the process are left to the compiler's own thread, where
// they arrived before there was a writing thread; those that a write itself
// raises (a file-size limit, a closed pipe) and the faults stay with the
// thread that caused them.
sigset_t signals_for_the_compiler() {
  sigset_t set;
  sigfillset(&set);
  for (int own : {SIGXFSZ, SIGPIPE, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigdelset(&set, own);
  return set;
}

void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// The writing thread looks for work this often while it has none. Woken
// instead at each block, it would cost the compiler a system call a block
// and, on a virtual machine, often a delay of a millisecond or more before
// the thread runs; sleeping on a timer costs the compiler nothing, and the
// room behind the writer's tail holds the blocks that come meanwhile.
constexpr auto LOOK_FOR_WORK = std::chrono::microseconds(100);

}  // namespace

void allow_output_thread(bool allowed) { output_thread_allowed.store(allowed); }

OutputQueue::~OutputQueue() { finish(); }

void OutputQueue::open(DosFile&& file) {
  finish();
  file_ = std::move(file);
  failed_.store(false);
  failed_place_ = WritePlace{};
}

void OutputQueue::write_block(int64_t position, const char* data, size_t count, WritePlace place) {
  if (!thread_.joinable() || stopping_.load(std::memory_order_relaxed)) start_thread();
  Job job;
  job.position = position;
  job.data = data;
  job.count = count;
  job.place = place;
  push(job);
}

void OutputQueue::write_copy(int64_t position, const char* data, size_t count, WritePlace place) {
  Job job;
  job.position = position;
  job.count = count;
  job.place = place;
  std::memcpy(job.copy, data, count);
  push(job);
}

void OutputQueue::carry_out(const Job& job) {
  if (failed()) return;
  if (file_.write_at(job.position, job.data != nullptr ? job.data : job.copy, job.count)) return;
  failed_place_ = job.place;
  failed_.store(true, std::memory_order_release);
}

void OutputQueue::start_thread() {
  finish();
  if (!PLATFORM_HAS_THREADS || !output_thread_allowed.load()) return;
  sigset_t held = signals_for_the_compiler(), earlier;
  pthread_sigmask(SIG_BLOCK, &held, &earlier);
  try {
    stopping_.store(false);
    thread_ = std::thread([this] { run_thread(); });
  } catch (const std::system_error&) {
    // No thread to be had: the writes are carried out at once.
  }
  pthread_sigmask(SIG_SETMASK, &earlier, nullptr);
}

void OutputQueue::push(const Job& job) {
  if (!thread_.joinable() || stopping_.load(std::memory_order_relaxed)) {
    carry_out(job);
    return;
  }
  uint32_t number = pushed_.load(std::memory_order_relaxed);
  wait_until_done(number - JOB_SLOTS + 1);
  jobs_[number % JOB_SLOTS] = job;
  pushed_.store(number + 1, std::memory_order_release);
}

bool OutputQueue::run_jobs(uint32_t until) {
  if (running_.exchange(true, std::memory_order_acquire)) return false;
  for (uint32_t next = done_.load(std::memory_order_relaxed);
       next != until && next != pushed_.load(std::memory_order_acquire); ++next) {
    carry_out(jobs_[next % JOB_SLOTS]);  // its slot is not reused before done_ passes it
    done_.store(next + 1, std::memory_order_release);
  }
  running_.store(false, std::memory_order_release);
  return true;
}

void OutputQueue::run_thread() {
  // Before its first block, while the compiler goes on: the old output's
  // pages, which its removal at the end would otherwise free.
  file_.drop_cached_replaced();
  for (;;) {
    bool idle = done_.load(std::memory_order_acquire) == pushed_.load(std::memory_order_acquire);
    if (idle && stopping_.load(std::memory_order_acquire)) return;
    // The farthest number from the next job: every job that comes meanwhile.
    uint32_t all = done_.load(std::memory_order_relaxed) - 1;
    if (idle || !run_jobs(all)) std::this_thread::sleep_for(LOOK_FOR_WORK);
  }
}

// The compiler does not wait for a thread that may be asleep: it carries
// out the jobs itself, unless the thread is at work on them.
void OutputQueue::wait_until_done(uint32_t count) {
  // Counted modulo 2^32: `count` lies at most JOB_SLOTS ahead of `done`.
  while (static_cast<int32_t>(done_.load(std::memory_order_acquire) - count) < 0) {
    if (!run_jobs(count)) pause_briefly();
  }
}

void OutputQueue::release(const char* begin, const char* end) {
  if (!thread_.joinable()) return;
  uint32_t pushed = pushed_.load(std::memory_order_relaxed);
  uint32_t last_reader = done_.load(std::memory_order_acquire);  // one past the newest job reading the range
  for (uint32_t n = last_reader; n != pushed; ++n) {
    const Job& job = jobs_[n % JOB_SLOTS];
    if (job.data != nullptr && job.data < end && job.data + job.count > begin) last_reader = n + 1;
  }
  wait_until_done(last_reader);
}

std::optional<WritePlace> OutputQueue::settle() {
  if (thread_.joinable()) {
    stopping_.store(true, std::memory_order_release);
    wait_until_done(pushed_.load(std::memory_order_relaxed));
    // The thread holds no job: it touches nothing of the queue but its
    // counters from now on and ends at its next look for work.
    while (running_.load(std::memory_order_acquire)) pause_briefly();
  }
  if (failed()) return failed_place_;
  return std::nullopt;
}

void OutputQueue::finish() {
  settle();
  if (thread_.joinable()) thread_.join();
  pushed_.store(0);
  done_.store(0);
}
