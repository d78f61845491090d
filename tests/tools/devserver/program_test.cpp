// The doodlewick-devserver program: started as a child on a free port, it
// prints where it listens, answers from the shipped content and stops on
// SIGTERM.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/http/http.h"

extern char** environ;

namespace {

// A child process with its standard output on a pipe.
class Child {
 public:
  explicit Child(std::vector<std::string> args) {
    int fds[2];
    if (::pipe(fds) != 0) {
      ADD_FAILURE() << "no pipe";
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Its usage and error texts are not what these tests read.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = ::fdopen(fds[0], "r");
  }
  ~Child() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_) std::fclose(out_);
  }

  // The next line of its output, "" at its end.
  std::string ReadLine() {
    char buffer[512];
    if (!out_ || !std::fgets(buffer, sizeof buffer, out_)) return {};
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }

  int StopAndWait(int signal) {
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool Started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
  bool exited_ = false;
};

}  // namespace

TEST(DevServerProgram, ListensOnAFreePortAndAnswersFromTheShippedContent) {
  Child child({DW_DEVSERVER_EXE, "--port", "0", "--content", DW_DEVSERVER_CONTENT});
  ASSERT_TRUE(child.Started());
  std::string first = child.ReadLine();
  const std::string prefix = "devserver: listening on 127.0.0.1:";
  ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
  int port = std::stoi(first.substr(prefix.size()));
  ASSERT_GT(port, 0);
  std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";

  // Without the token the configuration endpoint refuses; the shipped
  // configuration file itself is a plain download.
  platform::http::Client client;
  platform::http::Request refused("POST", base + "game/config");
  refused.SetBody("{}");
  platform::http::PerformBlocking(refused, client);
  EXPECT_EQ(refused.ResponseCode(), 401);
  platform::http::Request file("GET", base + "files/config/v1.json");
  platform::http::PerformBlocking(file, client);
  EXPECT_EQ(file.ResponseCode(), 200);
  nlohmann::json config = nlohmann::json::parse(file.Text(), nullptr, false);
  ASSERT_TRUE(config.is_object());
  EXPECT_TRUE(config["levelsData"].is_array());

  EXPECT_EQ(child.ReadLine(), "devserver: POST /game/config -> 401 (no token)");
  EXPECT_EQ(child.ReadLine(), "devserver: GET /files/config/v1.json -> 200");
  EXPECT_EQ(child.StopAndWait(SIGTERM), 0);
}

TEST(DevServerProgram, RefusesBadArgumentsAndMissingContent) {
  Child badPort({DW_DEVSERVER_EXE, "--port", "70000"});
  EXPECT_EQ(badPort.Wait(), 2);
  Child unknown({DW_DEVSERVER_EXE, "--verbose"});
  EXPECT_EQ(unknown.Wait(), 2);
  Child noContent({DW_DEVSERVER_EXE, "--port", "0", "--content", "/nonexistent-devserver-content"});
  EXPECT_EQ(noContent.Wait(), 1);
}
