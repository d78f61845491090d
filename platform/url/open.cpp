#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/log/log.h"
#include "platform/url/url.h"

extern char** environ;

namespace platform::url {
namespace {

constexpr const char* DEFAULT_OPENER = "xdg-open";
constexpr const char* OPENER_ENV = "DOODLEWICK_URL_OPENER";
// A refused address is outside input: show enough of it to recognise it,
// with every byte that could break or forge a log line replaced.
constexpr std::size_t MAX_LOGGED_LENGTH = 160;

std::string& OpenerSetting() {
  static std::string program;
  return program;
}

// Openers still running, with the page each was given.
std::map<pid_t, std::string>& Running() {
  static std::map<pid_t, std::string> running;
  return running;
}

std::string ForLog(std::string_view address) {
  std::string out;
  for (char c : address.substr(0, MAX_LOGGED_LENGTH)) {
    unsigned char u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u == 0x7f) ? '?' : c;
  }
  if (address.size() > MAX_LOGGED_LENGTH) out += "...";
  return out;
}

void Ended(pid_t pid, int status, const std::string& page) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  std::string how = WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status)) : "a signal";
  log::Warning("URL: the opener ended with " + how + " for " + ForLog(page) + " (process " + std::to_string(pid) + ")");
}

void Reap(bool wait) {
  auto& running = Running();
  for (auto it = running.begin(); it != running.end();) {
    int status = 0;
    pid_t got = ::waitpid(it->first, &status, wait ? 0 : WNOHANG);
    if (got == 0) {
      ++it;
      continue;
    }
    if (got == it->first) Ended(got, status, it->second);
    // got < 0: someone else reaped it (ECHILD); nothing is left to wait for.
    it = running.erase(it);
  }
}

}  // namespace

void SetOpenerProgram(std::string program) { OpenerSetting() = std::move(program); }

std::string OpenerProgram() {
  if (!OpenerSetting().empty()) return OpenerSetting();
  const char* fromEnv = std::getenv(OPENER_ENV);
  if (fromEnv && *fromEnv) return fromEnv;
  return DEFAULT_OPENER;
}

bool Open(std::string_view address) {
  Reap(false);
  std::string why;
  std::optional<std::string> page = Resolve(address, &why);
  if (!page) {
    log::Warning("URL: refused " + ForLog(address) + ": " + why);
    return false;
  }
  std::string program = OpenerProgram();
  char* argv[] = {program.data(), page->data(), nullptr};

  // The opener reads nothing from us; its output goes where ours goes.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  int error = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    log::Error("URL: could not start " + ForLog(program) + " for " + ForLog(*page) + ": " + std::strerror(error));
    return false;
  }
  Running()[pid] = *page;
  log::Info("URL: opening " + ForLog(*page));
  return true;
}

void WaitForOpeners() { Reap(true); }

}  // namespace platform::url
