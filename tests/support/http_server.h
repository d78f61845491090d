#pragma once
// Include tests/support/support.h, not this file.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Bytes that show a shifted, dropped or repeated piece at once.
std::string Pattern(size_t size);

struct SeenRequest {
  std::string method;
  std::string path;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;

  // The first value of a header (names compare without case), "<missing>" without one.
  std::string Header(const std::string& name) const;
  size_t HeaderCount(const std::string& name) const;
};

// An HTTP server inside the test process on 127.0.0.1 and a free port,
// started by the constructor (a failure to start fails the test) and stopped
// by the destructor. It answers:
//   /echo              any method: 200, the request body back, X-Method header
//   /status/N          status N with the body "status N" (none for 204)
//   /bytes/N           N Pattern bytes with a Content-Length
//   /chunked/N         N Pattern bytes in small chunks, no length announced
//   /truncated         announces 100000 bytes, sends 1000, hangs up
//   /slow              answers only when the server is released or stops
//   /redirect          302 to /echo
//   /redirect-to-file  302 to the file target (SetFileTarget)
//   any other GET path the body set with Serve, else 404
// and records what each request carried, for tests to check what arrived.
// Each connection serves one request, so stopping never waits on an idle one.
class TestServer {
 public:
  TestServer();
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int Port() const;
  // "http://127.0.0.1:<port><path>".
  std::string Url(const std::string& path) const;

  // Answers GET path with 200, body and the content type from now on.
  void Serve(const std::string& path, std::string body, std::string contentType = "application/octet-stream");
  // Lets every waiting /slow answer go.
  void Release();
  void SetFileTarget(std::string url);

  std::vector<SeenRequest> Seen() const;
  SeenRequest LastSeen() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
