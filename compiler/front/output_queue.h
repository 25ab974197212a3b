// The writer's hand-over to its file: positioned writes carried out in the
// order they are given, on a thread of their own from the first block on
// (where the platform has threads), so that the system's work on the file
// overlaps the compilation. Until then, and without a thread, each write is
// carried out at once. Either way the file ends up with the same bytes from
// the same sequence of writes.
//
// The first write that fails ends the queue: nothing after it is written.
// The compiler learns of it at its next write or when it settles the queue,
// together with the place (source line and column) at which that write was
// given, which is where a compiler writing at once would have stopped.
//
// settle() carries out every write still waiting and lets the thread end;
// the file is then the caller's again (file()) until the next write.
// finish(), open() and the destructor join the thread, so it is joined on
// every path out of a compilation.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <thread>

#include "dos/dos_file.h"

// Where the compiler was when it gave a write: the source line (1-based)
// and the column as an error there would report them.
struct WritePlace {
  uint64_t line = 0;
  uint32_t column = 0;
};

// Whether outputs get a thread of their own where the platform has threads
// (on by default; the tests compare both ways).
void allow_output_thread(bool allowed);

class OutputQueue {
 public:
  // A copied write holds at most this many bytes.
  static constexpr size_t COPIED_BYTES = 256;

  OutputQueue() = default;
  OutputQueue(const OutputQueue&) = delete;
  OutputQueue& operator=(const OutputQueue&) = delete;
  ~OutputQueue();

  // Settles the queue and takes `file` as the one written from now on.
  void open(DosFile&& file);

  // Writes `count` bytes at `data` to `position`. The bytes must stay as
  // they are until the queue is settled or `release` has freed them.
  void write_block(int64_t position, const char* data, size_t count, WritePlace place);
  // Writes a copy of `count` <= COPIED_BYTES bytes to `position`.
  void write_copy(int64_t position, const char* data, size_t count, WritePlace place);
  // Waits until no write given by write_block and waiting in the queue
  // reads a byte of [begin, end).
  void release(const char* begin, const char* end);

  // Whether a write has failed (the queue writes nothing more).
  bool failed() const { return failed_.load(std::memory_order_acquire); }
  // Waits until every write given is done, carrying out those still
  // waiting itself, and lets the thread end; gives the place of the write
  // that failed, if one did. The file is then the caller's until the next
  // write.
  std::optional<WritePlace> settle();
  // Settles the queue and joins the thread.
  void finish();

  // The file; the queue must be settled.
  DosFile& file() { return file_; }

 private:
  struct Job {
    int64_t position = 0;
    const char* data = nullptr;  // a block's bytes, or nullptr for `copy`
    size_t count = 0;
    WritePlace place;
    char copy[COPIED_BYTES];
  };
  static constexpr uint32_t JOB_SLOTS = 256;

  void start_thread();
  // Gives the job to the thread, or carries it out at once without one.
  void push(const Job& job);
  // Carries out one write, unless one has failed; marks a failure.
  void carry_out(const Job& job);
  // Carries out the waiting jobs up to number `until` (exclusive) on the
  // calling thread, unless the other thread is carrying out jobs: false then.
  bool run_jobs(uint32_t until);
  void run_thread();
  // Waits until `count` jobs are done.
  void wait_until_done(uint32_t count);

  DosFile file_;
  std::atomic<bool> failed_{false};
  WritePlace failed_place_;  // set before failed_

  // The queue: jobs [done_, pushed_) wait in `jobs_`, by number modulo
  // JOB_SLOTS. The compiler's thread alone fills slots and counts pushed_
  // up; jobs are carried out in order by whichever thread holds running_,
  // the writing thread as it finds them, the compiler's when it must wait
  // for one. The writing thread looks for work on a timer and ends once
  // stopping_ is set and nothing waits.
  std::thread thread_;
  Job jobs_[JOB_SLOTS];
  std::atomic<uint32_t> pushed_{0};
  std::atomic<uint32_t> done_{0};
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
};
