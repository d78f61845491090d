/*
 * Runs an httplib server on its own thread for the life of a TestServer. The constructor registers
 * the routes, binds a loopback port and waits until the thread listens; the destructor releases
 * waiting answers, stops the server and joins the thread. Each handler records its request before
 * it answers. Handlers and test code meet in Impl, whose mutex guards the release flag, the
 * redirect target, the served bodies and the recorded requests.
 */
#include "tests/support/http_server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace testsupport {

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  // Steps of 7 run through all 26 letters before repeating, and i / 251 adds one more step every
  // 251 bytes, so the 26-byte cycle does not simply continue. Byte 250 is 'i'; byte 251 is 'q',
  // where the plain cycle would give 'p'.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return bytes;
}

std::string SeenRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (::strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  return "<missing>";
}

size_t SeenRequest::HeaderCount(const std::string& name) const {
  return static_cast<size_t>(std::count_if(headers.begin(), headers.end(), [&](const auto& header) {
    return ::strcasecmp(header.first.c_str(), name.c_str()) == 0;
  }));
}

struct TestServer::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  mutable std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  std::string fileTarget = "file:///nonexistent";
  std::map<std::string, std::pair<std::string, std::string>> served;
  std::vector<SeenRequest> seen;

  // Takes the mutex itself, so a handler must call it before locking: std::mutex is not recursive
  // and a second lock would hang. The entry is built outside the lock.
  void Record(const httplib::Request& request) {
    SeenRequest entry{request.method, request.path, request.body, {}};
    for (const auto& header : request.headers) entry.headers.push_back(header);
    std::lock_guard lock(mutex);
    seen.push_back(std::move(entry));
  }
};

TestServer::TestServer() : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  auto echo = [&s](const httplib::Request& request, httplib::Response& response) {
    s.Record(request);
    response.set_header("X-Method", request.method);
    response.set_content(request.body, "text/plain");
  };
  s.server.Get("/echo", echo);
  s.server.Post("/echo", echo);
  s.server.Put("/echo", echo);
  s.server.Patch("/echo", echo);
  s.server.Delete("/echo", echo);

  s.server.Get(R"(/status/(\d+))", [&s](const httplib::Request& request, httplib::Response& response) {
    s.Record(request);
    response.status = std::stoi(request.matches[1]);
    if (response.status != 204) response.set_content("status " + std::string(request.matches[1]), "text/plain");
  });
  s.server.Get(R"(/bytes/(\d+))", [&s](const httplib::Request& request, httplib::Response& response) {
    s.Record(request);
    response.set_content(Pattern(std::stoul(request.matches[1])), "application/octet-stream");
  });
  s.server.Get(R"(/chunked/(\d+))", [&s](const httplib::Request& request, httplib::Response& response) {
    s.Record(request);
    // The provider runs after this handler has returned, so its lambda shares ownership of the
    // bytes.
    auto bytes = std::make_shared<std::string>(Pattern(std::stoul(request.matches[1])));
    response.set_chunked_content_provider("application/octet-stream", [bytes](size_t offset, httplib::DataSink& sink) {
      if (offset >= bytes->size()) {
        sink.done();
        return true;
      }
      // For /chunked/2500 the pieces are 1000, 1000 and 500 bytes; the call at offset 2500 then
      // ends the answer.
      size_t piece = std::min<size_t>(1000, bytes->size() - offset);
      return sink.write(bytes->data() + offset, piece);
    });
  });
  s.server.Get("/truncated", [&s](const httplib::Request& request, httplib::Response& response) {
    s.Record(request);
    // The first call, at offset 0, sends 1000 bytes; the next returns false, which makes httplib
    // drop the connection short of the announced length.
    response.set_content_provider(100000, "application/octet-stream",
                                  [](size_t offset, size_t, httplib::DataSink& sink) {
                                    if (offset > 0) return false;  // hang up mid-answer
                                    std::string first = Pattern(1000);
                                    return sink.write(first.data(), first.size());
                                  });
  });
  s.server.Get("/slow", [&s](const httplib::Request& request, httplib::Response& response) {
    s.Record(request);
    std::unique_lock lock(s.mutex);
    // The wait gives up the mutex while it sleeps and ends after ten seconds even without a
    // release. Nothing clears the flag, so once Release has run, later /slow requests answer at
    // once.
    s.released.wait_for(lock, std::chrono::seconds(10), [&s] { return s.release; });
    response.set_content("late", "text/plain");
  });
  s.server.Get("/redirect", [&s](const httplib::Request& request, httplib::Response& response) {
    s.Record(request);
    response.set_redirect("/echo");
  });
  s.server.Get("/redirect-to-file", [&s](const httplib::Request& request, httplib::Response& response) {
    s.Record(request);
    std::lock_guard lock(s.mutex);
    response.set_redirect(s.fileTarget);
  });
  // Must stay the last GET route: httplib takes the first pattern that matches, and this one
  // matches every path.
  s.server.Get(".*", [&s](const httplib::Request& request, httplib::Response& response) {
    s.Record(request);
    std::lock_guard lock(s.mutex);
    auto found = s.served.find(request.path);
    if (found == s.served.end()) {
      response.status = 404;
      return;
    }
    response.set_content(found->second.first, found->second.second);
  });

  // One request per connection: a client's idle pooled connection would
  // otherwise hold up the server's shutdown for its keep-alive time.
  s.server.set_keep_alive_max_count(1);
  s.port = s.server.bind_to_any_port("127.0.0.1");
  if (s.port <= 0) ADD_FAILURE() << "the test server cannot bind a port";
  s.thread = std::thread([&s] { s.server.listen_after_bind(); });
  // Requests sent before the thread listens would be refused.
  for (int i = 0; i < 500 && !s.server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop above gives up after 500 waits of 10 ms, about five seconds.
  if (!s.server.is_running()) ADD_FAILURE() << "the test server did not start";
}

TestServer::~TestServer() {
  // Comes first, since a handler still waiting in /slow would delay the join. The join must finish
  // before impl_ is destroyed, because the handlers hold references into it.
  Release();
  impl_->server.stop();
  impl_->thread.join();
}

int TestServer::Port() const { return impl_->port; }

std::string TestServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + path;
}

void TestServer::Serve(const std::string& path, std::string body, std::string contentType) {
  std::lock_guard lock(impl_->mutex);
  impl_->served[path] = {std::move(body), std::move(contentType)};
}

void TestServer::Release() {
  {
    // Setting the flag under the mutex keeps a handler from missing the notification between its
    // check and its sleep.
    std::lock_guard lock(impl_->mutex);
    impl_->release = true;
  }
  impl_->released.notify_all();
}

void TestServer::SetFileTarget(std::string url) {
  std::lock_guard lock(impl_->mutex);
  impl_->fileTarget = std::move(url);
}

std::vector<SeenRequest> TestServer::Seen() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->seen;
}

SeenRequest TestServer::LastSeen() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->seen.empty() ? SeenRequest{} : impl_->seen.back();
}

}  // namespace testsupport
