#pragma once
// Include tests/support/support.h, not this file.

#include <string>

namespace testsupport {

// A loopback port with nothing listening: bound, so no one else takes it
// meanwhile, but never listened on, so a connection is refused at once.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:<port><path>".
  std::string Url(const std::string& path = "/") const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace testsupport
