/*
 * Starts one child with posix_spawn and waits for it to end. The signals are held back first, the
 * spawn settings then take the earlier mask for the child, and the pid is handed to the signal
 * object before the wait begins.
 */
#include "pipeline/child_process.h"

#include "pipeline/tool_signals.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

extern char** environ;

namespace {

// An exit with code 3 gives 3; a child killed by SIGKILL (9) gives 128 + 9 = 137.
int status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return 128;
}

int wait_for(pid_t pid) {
  int wait_status = 0;
  while (::waitpid(pid, &wait_status, 0) < 0) {
    // A signal that reaches the tool can interrupt the wait while the child still runs, so EINTR
    // waits again; another error gives 128.
    if (errno != EINTR) return 128;
  }
  return status_of(wait_status);
}

// How a child starts: its directory, the default action for the signals
// that end a program, and the tool's signal mask from before it held them
// back.
class SpawnSettings {
 public:
  SpawnSettings(const std::string& directory, const sigset_t& mask) {
    posix_spawn_file_actions_init(&actions_);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions_, directory.c_str());
    posix_spawnattr_init(&attributes_);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, and the mask is inherited too, so both are set
    // explicitly for the child.
    for (int signal : {SIGINT, SIGQUIT, SIGTERM}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setsigmask(&attributes_, &mask);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  // The child's pid, or -1 when it could not be started.
  pid_t spawn(const std::vector<std::string>& argv) const {
    std::vector<char*> args;
    // The pointers borrow the strings of `argv`, which must not be empty, since argv[0] is read
    // below.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    bool on_path = argv[0].find('/') == std::string::npos;
    int failed = on_path ? posix_spawnp(&pid, args[0], &actions_, &attributes_, args.data(), environ)
                         : posix_spawn(&pid, args[0], &actions_, &attributes_, args.data(), environ);
    // posix_spawn returns its error number, with 0 for success.
    return failed == 0 ? pid : -1;
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

}  // namespace

ChildRun run_child(const std::vector<std::string>& argv, const std::string& directory) {
  ChildSignals signals;
  SpawnSettings settings(directory, signals.mask_for_child());
  ChildRun run;
  pid_t pid = settings.spawn(argv);
  // When the spawn fails, `status` stays 0 as well, so a caller has to look at `started` before it
  // trusts the status.
  if (pid > 0) {
    signals.started(pid);
    run.status = wait_for(pid);
    run.started = true;
  }
  return run;
}
