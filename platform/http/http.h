#pragma once
// HTTP requests for the game's online services, driven without ever blocking
// the frame.
//
// A Request is prepared (method, URL, headers, raw body, time-out, where the
// answer goes), sent, and then read once IsDone() says so: the result kind,
// the status code, an error text, the answer and the response headers. The
// transfer itself advances only inside Client::Poll(), which the engine calls
// once per frame; nothing else waits on the network except PerformBlocking,
// which is for tools and tests.
//
// Safety that no caller can switch off: TLS peer and host names are always
// verified, only http and https are spoken (also after a redirect), redirects
// are followed only when a request asks for it, and answers are capped in
// size (4 MiB unless raised per request). Log lines start "HTTP: " and name
// the method and the URL with its query values and any user name or
// password blanked out (see UrlForLog); header values and bodies are never
// logged.
//
// Name resolution: an IP literal needs no resolver. Host names are resolved
// on a helper thread inside the network library (one per look-up), so
// starting, polling, aborting and destroying a request never waits for DNS;
// a look-up that outlives its request finishes on that thread on its own.
// The time-out of a request includes its look-up.
//
// Main thread only: requests, clients and PerformBlocking belong to the
// thread that made them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::http {

namespace detail {
struct Transfer;
struct ClientCore;
}  // namespace detail

enum class Result {
  InProgress,           // not sent yet, or still running
  Success,              // an answer arrived with a status below 400
  ConnectionError,      // no answer: refused, unreachable, time-out, TLS failure, aborted
  ProtocolError,        // an answer with a status of 400 or more (its body is still kept)
  DataProcessingError,  // the answer could not be kept: larger than the cap, or the file sink failed
};

// "InProgress", "Success", ... for log lines and test messages.
const char* ResultName(Result result);

struct Header {
  std::string name;
  std::string value;
  bool operator==(const Header&) const = default;
};

// Default cap of an answer, in memory or in a file. A larger answer fails
// with DataProcessingError instead of filling the memory or the disk.
inline constexpr std::size_t DEFAULT_MAX_ANSWER_BYTES = 4 * 1024 * 1024;

class Client;

// One HTTP exchange. Not copyable; moving keeps a running transfer going
// under the new object and leaves the old one a fresh, unsent request.
// Destroying a request that is still running stops its transfer and
// releases everything it held, including the temporary file of a download.
// The set-up calls apply only before Send; later they are ignored with a
// warning.
class Request {
 public:
  Request();  // GET with an empty URL: set one with SetUrl
  Request(std::string method, std::string url);
  ~Request();
  Request(Request&& other);
  Request& operator=(Request&& other);
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  // ---- Set-up ----------------------------------------------------------------

  // Any method name ("GET", "POST", "PUT", "DELETE", ...). Checked at Send:
  // a name with characters outside an HTTP token fails the request.
  void SetMethod(std::string method);
  void SetUrl(std::string url);
  const std::string& Method() const;
  const std::string& Url() const;

  // Sets a request header, replacing an earlier one of the same name
  // (names compare without letter case); headers go out in the order they
  // were first set. A name that is not an HTTP token, or a value holding a
  // line break or a NUL, could smuggle extra headers into the request: it is
  // refused with a log line naming the header (never its value) and false.
  bool SetHeader(std::string_view name, std::string_view value);
  const std::vector<Header>& Headers() const;

  // Raw body bytes, sent as they are. A request with a body and no
  // Content-Type header is sent as "application/octet-stream".
  void SetBody(std::string bytes);
  const std::string& Body() const;

  // Whole seconds for the whole exchange, from Send to the last byte; 0 (or
  // less) waits without limit. A request still running then fails with
  // ConnectionError "Timeout was reached".
  void SetTimeoutSeconds(int seconds);
  int TimeoutSeconds() const;

  // Raises (or lowers) the answer cap of this request; 0 means the default.
  void SetMaxAnswerBytes(std::size_t bytes);
  std::size_t MaxAnswerBytes() const;

  // Follows up to 10 redirects (http and https only). Off by default: a 3xx
  // answer is then the answer.
  void SetFollowRedirects(bool follow);

  // Streams the answer into the file at path instead of memory. Bytes are
  // gathered in buffer and written whenever it is full, so a small buffer
  // means many small writes and an empty one writes each piece as it comes.
  // The buffer stays the caller's: it must outlive the transfer and may be
  // reused by the next download once this one is done. The answer goes to a
  // temporary file beside path, which replaces path only when the request
  // succeeds; on any failure (also an error status, an abort or a destroyed
  // request) the temporary file is removed and whatever was at path is left
  // untouched. The folder must exist; a file that cannot be created fails
  // the request at Send with DataProcessingError.
  void StreamToFile(std::string path, std::span<char> buffer);
  bool StreamsToFile() const;

  // ---- Running ----------------------------------------------------------------

  // Starts the transfer on the default client, or on client. Never waits:
  // the exchange happens during the client's Polls. A request is sent once;
  // a second Send is ignored with a warning. A request that cannot even be
  // started (bad method, file not writable) is done at once with the reason.
  void Send();
  void Send(Client& client);

  // Stops a running (or unsent) request: it is done with ConnectionError
  // "Request aborted". A finished request keeps its outcome.
  void Abort();

  bool IsSent() const;
  bool IsDone() const;

  // ---- Outcome (valid once IsDone) ---------------------------------------------

  Result GetResult() const;
  // The HTTP status of the last answer; 0 when none arrived.
  long ResponseCode() const;
  // Empty on success; else the network library's message ("Timeout was
  // reached", "Couldn't connect to server"), the status line of an error
  // answer ("HTTP/1.1 500 Internal Server Error"), "answer larger than N
  // bytes", or "cannot write <path>: <reason>".
  const std::string& Error() const;

  // The answer as text (the bytes as they came, expected UTF-8) and as
  // bytes. Empty for a request that streams to a file.
  const std::string& Text() const;
  std::span<const std::uint8_t> Bytes() const;
  // Bytes of the answer received so far (also while running, also when
  // streaming to a file).
  std::size_t ReceivedBytes() const;

  // Headers of the last answer, in order, names as sent by the server.
  const std::vector<Header>& ResponseHeaders() const;
  // Value of the first response header of that name (any letter case).
  std::optional<std::string> ResponseHeader(std::string_view name) const;

 private:
  friend class Client;
  friend void PerformBlocking(Request& request, Client& client);
  std::unique_ptr<detail::Transfer> transfer_;
};

// Drives transfers over one shared pool of connections. The game uses
// Default(); tests make their own.
class Client {
 public:
  Client();
  // Requests still running are done with ConnectionError "client closed".
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // The process-wide client, made on first use.
  static Client& Default();

  // Advances every running transfer as far as it can go without waiting and
  // finishes the ones that ended. Call once per frame. Costs roughly the
  // bytes that arrived since the last call; with nothing to do, microseconds.
  void Poll();

  // Requests sent on this client and not done yet.
  int PendingCount() const;

 private:
  friend class Request;
  friend void PerformBlocking(Request& request, Client& client);
  std::unique_ptr<detail::ClientCore> core_;
};

// Sends request on client (when not sent yet) and waits, polling its own
// client, until it is done. Blocks the calling thread for as long as the
// exchange takes, up to the request's time-out (forever without one), and
// advances that client's other requests meanwhile. For tools and tests
// only: never call it from the frame loop.
void PerformBlocking(Request& request, Client& client = Client::Default());

// Whether the latest finished exchange with a loopback address (127.0.0.0/8,
// ::1; the development back-end) got an answer of any status: true, false
// for no answer (refused, time-out), nullopt before the first. The device
// facts read it, since a back-end on this machine answers without any route
// to the outside. Process-wide; costs nothing.
std::optional<bool> LastLoopbackAnswer();

// url as it may appear in a log line: the query keeps its keys but every
// value becomes "*" (tokens travel there), a bare query piece becomes "*",
// a user name or password before the host is dropped, and so is the
// fragment. "https://u:p@h/x?token=abc&v=2#top" -> "https://h/x?token=*&v=*".
std::string UrlForLog(std::string_view url);

}  // namespace platform::http
