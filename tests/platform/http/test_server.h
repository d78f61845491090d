#pragma once
// An HTTP server inside the test process on 127.0.0.1 and a free port, with
// the handful of answers the client tests need:
//   /echo              any method: 200, the request body back, X-Method header
//   /status/N          status N with the body "status N" (none for 204)
//   /bytes/N           N pattern bytes with a Content-Length
//   /chunked/N         N pattern bytes in small chunks, no length announced
//   /truncated         announces 100000 bytes, sends 1000, hangs up
//   /slow              answers only when the server is released or stops
//   /redirect          302 to /echo
//   /redirect-to-file  302 to a file: address
// It records what each request carried, for tests to check what arrived.

#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/log.h"

// Bytes that show a shifted, dropped or repeated piece at once.
inline std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return bytes;
}

struct SeenRequest {
  std::string method;
  std::string path;
  std::string body;
  httplib::Headers headers;

  std::string Header(const std::string& name) const {
    auto found = headers.find(name);
    return found == headers.end() ? std::string("<missing>") : found->second;
  }
  size_t HeaderCount(const std::string& name) const { return headers.count(name); }
};

class TestServer {
 public:
  TestServer() {
    auto echo = [this](const httplib::Request& request, httplib::Response& response) {
      Record(request);
      response.set_header("X-Method", request.method);
      response.set_content(request.body, "text/plain");
    };
    server_.Get("/echo", echo);
    server_.Post("/echo", echo);
    server_.Put("/echo", echo);
    server_.Patch("/echo", echo);
    server_.Delete("/echo", echo);

    server_.Get(R"(/status/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
      Record(request);
      response.status = std::stoi(request.matches[1]);
      if (response.status != 204) response.set_content("status " + std::string(request.matches[1]), "text/plain");
    });
    server_.Get(R"(/bytes/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
      Record(request);
      response.set_content(Pattern(std::stoul(request.matches[1])), "application/octet-stream");
    });
    server_.Get(R"(/chunked/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
      Record(request);
      auto bytes = std::make_shared<std::string>(Pattern(std::stoul(request.matches[1])));
      response.set_chunked_content_provider("application/octet-stream", [bytes](size_t offset, httplib::DataSink& sink) {
        if (offset >= bytes->size()) {
          sink.done();
          return true;
        }
        size_t piece = std::min<size_t>(1000, bytes->size() - offset);
        return sink.write(bytes->data() + offset, piece);
      });
    });
    server_.Get("/truncated", [this](const httplib::Request& request, httplib::Response& response) {
      Record(request);
      response.set_content_provider(100000, "application/octet-stream",
                                    [](size_t offset, size_t, httplib::DataSink& sink) {
                                      if (offset > 0) return false;  // hang up mid-answer
                                      std::string first = Pattern(1000);
                                      return sink.write(first.data(), first.size());
                                    });
    });
    server_.Get("/slow", [this](const httplib::Request& request, httplib::Response& response) {
      Record(request);
      std::unique_lock lock(mutex_);
      released_.wait_for(lock, std::chrono::seconds(10), [this] { return release_; });
      response.set_content("late", "text/plain");
    });
    server_.Get("/redirect", [this](const httplib::Request& request, httplib::Response& response) {
      Record(request);
      response.set_redirect("/echo");
    });
    server_.Get("/redirect-to-file", [this](const httplib::Request& request, httplib::Response& response) {
      Record(request);
      response.set_redirect(fileTarget_);
    });

    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) ADD_FAILURE() << "the test server cannot bind a port";
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!server_.is_running()) ADD_FAILURE() << "the test server did not start";
  }

  ~TestServer() {
    Release();
    server_.stop();
    thread_.join();
  }

  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int Port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Lets every waiting /slow answer go.
  void Release() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
  }

  void SetFileTarget(std::string url) { fileTarget_ = std::move(url); }

  std::vector<SeenRequest> Seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  SeenRequest LastSeen() const {
    std::lock_guard lock(mutex_);
    return seen_.empty() ? SeenRequest{} : seen_.back();
  }

 private:
  void Record(const httplib::Request& request) {
    std::lock_guard lock(mutex_);
    seen_.push_back({request.method, request.path, request.body, request.headers});
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::string fileTarget_ = "file:///nonexistent";
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  std::vector<SeenRequest> seen_;
};

// A fresh folder per test, removed with everything in it afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = ::testing::TempDir() + "dw-http-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

// Keeps the warnings that failing requests log on purpose off the console;
// captures still see them.
class QuietConsole {
 public:
  QuietConsole() { platform::log::SetConsoleEnabled(false); }
  ~QuietConsole() { platform::log::SetConsoleEnabled(true); }
};
