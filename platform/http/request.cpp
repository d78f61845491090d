/*
 * Implements the caller's side of a request over one Transfer, which holds the set-up, the running
 * state and the outcome together. Setters write to it until its sent flag is set, Send passes it
 * to a client core, and the getters read whatever the exchange has left there. A transfer with a
 * non-null core is still being driven, so both the destructor and Abort release it from that core
 * first. Failures raised through Fail store their reason, clean up and log in one place.
 */
#include <utility>

#include "platform/http/transfer.h"
#include "platform/log/log.h"

namespace platform::http {
namespace detail {
namespace {

// Changes ASCII letters only and ignores the locale, so header names compare the same on every
// machine.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // The view's length excludes the literal's terminating NUL, so a NUL character is not found here
  // and is rejected.
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Header names reach the log when refused; keep a hostile one on one line.
std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Equal lengths are what make indexing b with a's positions safe below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool IsHttpToken(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsTokenChar(c)) return false;
  return true;
}

// The method is echoed only if it is a valid token, since a rejected one may hold line breaks that
// would split the log line.
std::string Describe(const Transfer& transfer) {
  return (IsHttpToken(transfer.method) ? transfer.method : std::string("<invalid method>")) + " " +
         UrlForLog(transfer.url);
}

void LogOutcome(const Transfer& transfer) {
  if (transfer.result == Result::Success) {
    // The type tells at a glance an error page of a proxy from the answer asked for.
    std::string type;
    for (const Header& h : transfer.responseHeaders)
      if (EqualsIgnoringCase(h.name, "Content-Type")) type = ", " + Printable(h.value);
    log::Info("HTTP: " + Describe(transfer) + " -> " + std::to_string(transfer.status) + ", " +
              std::to_string(transfer.received) + " bytes" + type);
    return;
  }
  std::string line = "HTTP: " + Describe(transfer) + " failed (" + ResultName(transfer.result) + "): " + transfer.error;
  std::string_view detail(transfer.errorDetail);
  // The library's detail is added only when it says more than the error text already does.
  if (!detail.empty() && detail != transfer.error) line += " (" + Printable(detail) + ")";
  log::Warning(line);
}

Transfer::~Transfer() {
  if (core == nullptr) return;
  // Dropped while running (its owner went, or the game quit): the answer
  // never came, and the log says so rather than nothing.
  log::Info("HTTP: " + Describe(*this) + " gave up waiting for the answer: dropped while running, " +
            std::to_string(received) + " bytes received");
  // Must run while the members are still alive: the core's running list holds a raw pointer to
  // this object, which would dangle otherwise.
  core->Release(*this);
}

// Logging comes last because LogOutcome reads the result and error stored here. The received count
// and the response headers are kept, so they can still be read after a failure.
void Transfer::Fail(Result kind, std::string text) {
  result = kind;
  error = std::move(text);
  // A cut-off answer must not pass for a whole one; an error page is whole.
  if (kind != Result::ProtocolError) answer.clear();
  sink.Discard();
  LogOutcome(*this);
}

}  // namespace detail

const char* ResultName(Result result) {
  switch (result) {
    case Result::InProgress: return "InProgress";
    case Result::Success: return "Success";
    case Result::ConnectionError: return "ConnectionError";
    case Result::ProtocolError: return "ProtocolError";
    case Result::DataProcessingError: return "DataProcessingError";
  }
  // Reached only by a value outside the enum. With no default case above, compilers can warn when
  // a new enumerator lacks a name.
  return "unknown";
}

namespace {

// Set-up after Send would silently not apply; say so once per call.
bool CanChange(const detail::Transfer& transfer, const char* what) {
  if (!transfer.sent) return true;
  log::Warning("HTTP: " + detail::Describe(transfer) + ": " + what + " set after Send; ignored");
  return false;
}

}  // namespace

Request::Request() : transfer_(std::make_unique<detail::Transfer>()) {}

Request::Request(std::string method, std::string url) : Request() {
  transfer_->method = std::move(method);
  transfer_->url = std::move(url);
}

Request::~Request() = default;

// Only the pointer changes hands, so the Transfer keeps its address and a core driving it notices
// nothing. The fresh Transfer left in other keeps transfer_ non-null, which the methods rely on
// without checking.
Request::Request(Request&& other) : transfer_(std::exchange(other.transfer_, std::make_unique<detail::Transfer>())) {}

Request& Request::operator=(Request&& other) {
  // The Transfer held before is destroyed by this assignment, which stops it if it was still
  // running.
  if (this != &other) transfer_ = std::exchange(other.transfer_, std::make_unique<detail::Transfer>());
  return *this;
}

void Request::SetMethod(std::string method) {
  if (CanChange(*transfer_, "method")) transfer_->method = std::move(method);
}

void Request::SetUrl(std::string url) {
  if (CanChange(*transfer_, "URL")) transfer_->url = std::move(url);
}

const std::string& Request::Method() const { return transfer_->method; }
const std::string& Request::Url() const { return transfer_->url; }

bool Request::SetHeader(std::string_view name, std::string_view value) {
  if (!CanChange(*transfer_, "header")) return false;
  if (!detail::IsHttpToken(name)) {
    log::Error("HTTP: header \"" + detail::Printable(name) + "\" refused: not a valid header name");
    return false;
  }
  // The explicit length 3 is needed: built from the bare literal, the view would end before the
  // NUL and the search would miss it.
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    log::Error("HTTP: header " + std::string(name) + " refused: its value holds a line break or NUL");
    return false;
  }
  for (Header& header : transfer_->headers) {
    if (detail::EqualsIgnoringCase(header.name, name)) {
      // Only the value changes, so setting "content-type" after "Content-Type" keeps the first
      // spelling and position.
      header.value = std::string(value);
      return true;
    }
  }
  transfer_->headers.push_back({std::string(name), std::string(value)});
  return true;
}

const std::vector<Header>& Request::Headers() const { return transfer_->headers; }

void Request::SetBody(std::string bytes) {
  if (CanChange(*transfer_, "body")) transfer_->body = std::move(bytes);
}

const std::string& Request::Body() const { return transfer_->body; }

void Request::SetTimeoutSeconds(int seconds) {
  if (CanChange(*transfer_, "time-out")) transfer_->timeoutSeconds = seconds > 0 ? seconds : 0;
}

int Request::TimeoutSeconds() const { return transfer_->timeoutSeconds; }

void Request::SetMaxAnswerBytes(std::size_t bytes) {
  // Zero is replaced on entry, so MaxAnswerBytes then returns 4194304 rather than 0.
  if (CanChange(*transfer_, "answer cap")) transfer_->maxAnswerBytes = bytes > 0 ? bytes : DEFAULT_MAX_ANSWER_BYTES;
}

std::size_t Request::MaxAnswerBytes() const { return transfer_->maxAnswerBytes; }

void Request::SetFollowRedirects(bool follow) {
  if (CanChange(*transfer_, "redirect rule")) transfer_->followRedirects = follow;
}

void Request::StreamToFile(std::string path, std::span<char> buffer) {
  if (!CanChange(*transfer_, "file sink")) return;
  transfer_->toFile = true;
  transfer_->filePath = std::move(path);
  // Stores a view of the caller's memory, not a copy; nothing is opened or written at this point.
  transfer_->fileBuffer = buffer;
}

bool Request::StreamsToFile() const { return transfer_->toFile; }

void Request::Send() { Send(Client::Default()); }

void Request::Send(Client& client) {
  if (transfer_->sent) {
    log::Warning("HTTP: " + detail::Describe(*transfer_) + " sent twice; the second Send is ignored");
    return;
  }
  client.core_->Start(*transfer_);
}

void Request::Abort() {
  detail::Transfer& transfer = *transfer_;
  if (transfer.Done()) return;
  // Released before Fail, so the core no longer drives a transfer that is already done. Release
  // leaves the outcome alone, and Fail then sets it.
  if (transfer.core != nullptr) transfer.core->Release(transfer);
  // Matters for a request that was never sent: a later Send or setter is now refused with a
  // warning.
  transfer.sent = true;
  transfer.Fail(Result::ConnectionError, "Request aborted");
}

bool Request::IsSent() const { return transfer_->sent; }
bool Request::IsDone() const { return transfer_->Done(); }
Result Request::GetResult() const { return transfer_->result; }
long Request::ResponseCode() const { return transfer_->status; }
const std::string& Request::Error() const { return transfer_->error; }
const std::string& Request::Text() const { return transfer_->answer; }

// The span points into the stored answer, so it must not be used after the request is destroyed or
// assigned over.
std::span<const std::uint8_t> Request::Bytes() const {
  const std::string& answer = transfer_->answer;
  return {reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size()};
}

std::size_t Request::ReceivedBytes() const { return transfer_->received; }

const std::vector<Header>& Request::ResponseHeaders() const { return transfer_->responseHeaders; }

std::optional<std::string> Request::ResponseHeader(std::string_view name) const {
  for (const Header& header : transfer_->responseHeaders)
    if (detail::EqualsIgnoringCase(header.name, name)) return header.value;
  return std::nullopt;
}

}  // namespace platform::http
