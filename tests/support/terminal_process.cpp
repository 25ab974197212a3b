#include "terminal_process.h"

#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace test_support {

ProcessRun run_on_terminal(const std::filesystem::path& directory, const std::string& command) {
  ProcessRun result;
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return result;
  if (pid == 0) {
    struct termios mode;
    if (::tcgetattr(STDIN_FILENO, &mode) == 0) {
      ::cfmakeraw(&mode);
      ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    }
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // EIO once the last writer has closed the terminal
    result.out.append(buffer, static_cast<size_t>(got));
  }
  ::close(master);
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

}  // namespace test_support
