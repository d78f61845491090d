// doodlewick-devserver: the local development back-end.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/devserver/devserver.h"

namespace {

constexpr const char* USAGE =
    "usage: doodlewick-devserver [--port P] [--content DIR] [--store FILE]\n"
    "Answers the game's back-end on 127.0.0.1:P (default 8787; 0 picks a free\n"
    "port) from DIR/server.json (default: the devserver-content folder beside\n"
    "this program). Prints \"devserver: listening on 127.0.0.1:PORT\" once it\n"
    "accepts requests, then one line per request. Stops on Ctrl-C or SIGTERM.\n"
    "--store FILE keeps logins, cloud records and messages in FILE across runs.\n";

// USAGE spells out the same number as text, so the two have to change together.
constexpr int DEFAULT_PORT = 8787;

// Resolves the running program's own path through the Linux /proc link, so the folder is found
// whatever the working directory is. When the link cannot be read, the bare name is returned and
// resolves against the working directory.
std::string DefaultContent() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("devserver-content") : (exe.parent_path() / "devserver-content").string();
}

bool ParsePort(const std::string& text, int& port) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  // For "80x" end stops at the x and the text is refused; a number too big for long is clamped by
  // strtol and then fails the upper bound. port is written only on success, so the caller's
  // default survives a refusal.
  if (text.empty() || *end != '\0' || value < 0 || value > 65535) return false;
  port = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int port = DEFAULT_PORT;
  std::string content;
  std::string store;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(USAGE, stdout);
      return 0;
    }
    // The bound on i sends an option given last, without its value, to the unknown-argument
    // branch.
    if (arg == "--port" && i + 1 < argc) {
      if (!ParsePort(argv[++i], port)) {
        std::fprintf(stderr, "devserver: '%s' is not a port number\n%s", argv[i], USAGE);
        return 2;
      }
    } else if (arg == "--store" && i + 1 < argc) {
      store = argv[++i];
    } else if (arg == "--content" && i + 1 < argc) {
      content = argv[++i];
    } else {
      std::fprintf(stderr, "devserver: unknown argument '%s'\n%s", arg.c_str(), USAGE);
      return 2;
    }
  }
  if (content.empty()) content = DefaultContent();

  // The signals are taken by sigwait below, never by a handler, so every
  // server thread started after this inherits them blocked.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  devserver::Server server(content);
  server.SetStoreFile(store);
  std::string error;
  if (!server.Start(port, error)) {
    std::fprintf(stderr, "devserver: %s\n", error.c_str());
    return 1;
  }
  std::printf("devserver: listening on 127.0.0.1:%d\n", server.Port());
  // Through a pipe stdout is fully buffered, so without this flush a script waiting for the line
  // would not see it.
  std::fflush(stdout);

  int received = 0;
  sigwait(&stopSignals, &received);
  server.Stop();
  std::printf("devserver: stopped\n");
  return 0;
}
