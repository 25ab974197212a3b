#include "terminal_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace test_support {

namespace {

// Written to the terminal once the command has ended. It comes out behind
// everything the command wrote, so reading up to it loses nothing, however
// the system hands over the last output of a terminal whose writers have
// all gone.
constexpr std::string_view END_OF_OUTPUT{"\0end of output\0", 15};

// In the child: the terminal becomes its controlling terminal and its
// standard streams, in raw mode, and the command runs in `directory`.
[[noreturn]] void exec_on_terminal(int terminal, const std::filesystem::path& directory, const std::string& command) {
  ::setsid();
  ::ioctl(terminal, TIOCSCTTY, 0);
  struct termios mode;
  if (::tcgetattr(terminal, &mode) == 0) {
    ::cfmakeraw(&mode);
    ::tcsetattr(terminal, TCSANOW, &mode);
  }
  for (int stream = 0; stream < 3; ++stream) ::dup2(terminal, stream);
  if (terminal > 2) ::close(terminal);
  if (::chdir(directory.c_str()) != 0) ::_exit(127);
  ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
  ::_exit(127);
}

bool ends_with_mark(const std::string& text) {
  return text.size() >= END_OF_OUTPUT.size() &&
         std::string_view(text).substr(text.size() - END_OF_OUTPUT.size()) == END_OF_OUTPUT;
}

}  // namespace

ProcessRun run_on_terminal(const std::filesystem::path& directory, const std::string& command) {
  ProcessRun result;
  int master = -1, terminal = -1;
  if (::openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0) return result;
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(master);
    ::close(terminal);
    return result;
  }
  if (pid == 0) {
    ::close(master);
    exec_on_terminal(terminal, directory, command);
  }
  // The terminal stays open here as well, so that reading never meets its
  // close: the mark ends the output instead.
  int status = 0;
  bool ended = false;
  char buffer[4096];
  while (!ends_with_mark(result.out)) {
    struct pollfd ready = {master, POLLIN, 0};
    int events = ::poll(&ready, 1, 50);
    if (events < 0 && errno != EINTR) break;
    if (events > 0) {
      ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      result.out.append(buffer, static_cast<size_t>(got));
    } else if (!ended && ::waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      if (::write(terminal, END_OF_OUTPUT.data(), END_OF_OUTPUT.size()) < 0) break;
    }
  }
  if (ends_with_mark(result.out)) result.out.resize(result.out.size() - END_OF_OUTPUT.size());
  ::close(terminal);
  ::close(master);
  if (!ended) ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

}  // namespace test_support
