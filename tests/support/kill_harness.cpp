#include "tests/support/kill_harness.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace testsupport {
namespace {

// Reads what the pipe holds until the deadline, or until it is closed.
// Returns false once the pipe is closed.
bool ReadUntil(int fd, std::string& into, std::chrono::steady_clock::time_point deadline, bool untilFirst) {
  char buffer[4096];
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, untilFirst ? -1 : static_cast<int>(std::max<long>(left, 0))) <= 0) return true;
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;
    into.append(buffer, static_cast<size_t>(got));
    if (untilFirst) return true;
  }
}

}  // namespace

KilledChild RunAndKill(const ChildWork& work, std::chrono::microseconds delay) {
  KilledChild result;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return result;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return result;
  }
  if (child == 0) {
    ::close(pipeFds[0]);
    work(pipeFds[1]);
    ::_exit(100);
  }
  result.forked = true;
  ::close(pipeFds[1]);
  bool open = ReadUntil(pipeFds[0], result.reports, {}, true);
  if (open) ReadUntil(pipeFds[0], result.reports, std::chrono::steady_clock::now() + delay, false);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Reports written just before the kill are still in the pipe; the dead
  // child held its only other end, so the reads end at its close.
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) result.reports.append(buffer, static_cast<size_t>(got));
  ::close(pipeFds[0]);
  result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  return result;
}

}  // namespace testsupport
