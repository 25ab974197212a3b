// fork and exec, the three standard streams on temporary files (no pipe to
// drain while the child runs), and a wait that polls so that the time limit
// can be kept.
#include "process.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <thread>

// The starting point for the child's environment, to which the options' additions are applied.
extern char** environ;

namespace test_support {

namespace {

std::FILE* temporary_file() {
  // tmpfile's file has no name to clean up and vanishes once closed.
  std::FILE* file = std::tmpfile();
  if (!file) throw std::runtime_error("cannot make a capture file");
  return file;
}

std::string read_all(std::FILE* file) {
  std::string text;
  // The child wrote through a copy of this descriptor, which shares its file position, so the
  // position now stands at the end of the output.
  std::rewind(file);
  char block[4096];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  return text;
}

std::vector<std::string> child_environment(const std::vector<std::string>& additions) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) entries.emplace_back(*entry);
  for (const std::string& addition : additions) {
    // An addition must have the form NAME=value. The "=" is kept in the name so that replacing
    // PATH= leaves an entry such as PATHX= alone.
    const std::string name = addition.substr(0, addition.find('=') + 1);
    std::erase_if(entries, [&](const std::string& entry) { return entry.compare(0, name.size(), name) == 0; });
    entries.push_back(addition);
  }
  return entries;
}

// The result points into texts, which must stay alive and unchanged while it is used; exec needs
// the closing null.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// In the child: only async-signal-safe calls from here on.
[[noreturn]] void exec_child(char* const* argv, char* const* envp, const std::filesystem::path& directory,
                             int in, int out, int err) {
  // A group of its own lets wait_for kill the child together with the processes it started.
  setpgid(0, 0);
  // Status 126 means the set-up failed and 127 that the program could not be started. _exit skips
  // the exit handlers and stdio buffers copied from the parent.
  if (dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) _exit(126);
  if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
  execvpe(argv[0], argv, envp);
  _exit(127);
}

// Waits for `child`; kills its group at the deadline. Gives the wait status.
int wait_for(pid_t child, std::chrono::milliseconds time_limit, bool& timed_out) {
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  auto pause = std::chrono::microseconds(50);
  int wait_status = 0;
  for (;;) {
    // A limit of zero or less means no limit: waitpid then blocks, never gives 0, and the deadline
    // is not looked at.
    const pid_t done = waitpid(child, &wait_status, time_limit.count() > 0 ? WNOHANG : 0);
    if (done == child) return wait_status;
    if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (done == 0 && std::chrono::steady_clock::now() >= deadline) {
      timed_out = true;
      kill(-child, SIGKILL);
      // Covers a child that has not yet reached setpgid, when the group does not exist.
      kill(child, SIGKILL);
      // The killed child must still be waited for, or it would remain as a zombie.
      while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
      }
      return wait_status;
    }
    if (done == 0) {
      std::this_thread::sleep_for(pause);
      // Short programs are noticed quickly and long ones polled rarely: 50, 100, 200 and so on to
      // 3200 microseconds, then 5000.
      pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
  }
}

}  // namespace

ProcessRun run_process(const std::vector<std::string>& argv, const ProcessOptions& options) {
  if (argv.empty()) throw std::invalid_argument("run_process: no program");
  // exec takes writable char pointers, hence the copies. They and the pointer arrays are built
  // before fork, since the child should not allocate memory.
  std::vector<std::string> arguments = argv;
  std::vector<std::string> environment = child_environment(options.environment);
  std::vector<char*> argv_pointers = pointers(arguments);
  std::vector<char*> envp_pointers = pointers(environment);
  std::FILE* in = temporary_file();
  std::FILE* out = temporary_file();
  std::FILE* err = temporary_file();
  std::fwrite(options.input.data(), 1, options.input.size(), in);
  // The input must leave the stdio buffer before fork, and the position go back to the start,
  // because the child reads from the shared position.
  std::fflush(in);
  std::rewind(in);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot fork");
  if (child == 0) {
    exec_child(argv_pointers.data(), envp_pointers.data(), options.directory, fileno(in), fileno(out), fileno(err));
  }
  ProcessRun run;
  const int wait_status = wait_for(child, options.time_limit, run.timed_out);
  // Only one of status and signal is filled in, depending on how the child ended; a child killed
  // at the deadline normally shows SIGKILL.
  if (WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) run.signal = WTERMSIG(wait_status);
  run.out = read_all(out);
  run.err = read_all(err);
  std::fclose(in);
  std::fclose(out);
  std::fclose(err);
  return run;
}

ProcessRun run_process_in(const std::filesystem::path& directory, const std::vector<std::string>& argv) {
  ProcessOptions options;
  options.directory = directory;
  return run_process(argv, options);
}

ProcessRun run_shell(const std::filesystem::path& directory, const std::string& command, const std::string& input) {
  ProcessOptions options;
  options.directory = directory;
  options.input = input;
  return run_process({"/bin/sh", "-c", command}, options);
}

int open_descriptor_count() {
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return -1;
  // Also counts ".", ".." and the stream's own descriptor, the same surplus in each call, so
  // differences between calls are exact.
  int count = 0;
  while (readdir(fds)) ++count;
  closedir(fds);
  return count;
}

std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  // A quote cannot be escaped inside single quotes, so the string is closed, an escaped quote
  // added and the string reopened: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace test_support
