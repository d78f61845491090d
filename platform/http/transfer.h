#pragma once
// What a request is made of inside the module, and the client core that owns
// the running transfers.

#include <curl/curl.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/http/file_sink.h"
#include "platform/http/http.h"

namespace platform::http::detail {

struct Transfer {
  Transfer() = default;
  // Leaves its client (stopping the transfer) and drops a half-written file.
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Set-up.
  std::string method = "GET";
  std::string url;
  std::vector<Header> headers;
  std::string body;
  int timeoutSeconds = 0;
  std::size_t maxAnswerBytes = DEFAULT_MAX_ANSWER_BYTES;
  bool followRedirects = false;
  bool toFile = false;
  std::string filePath;
  std::span<char> fileBuffer;

  // Running.
  bool sent = false;
  ClientCore* core = nullptr;  // set while the client drives it
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  FileSink sink;
  bool oversized = false;
  bool sinkFailed = false;
  std::size_t received = 0;
  std::string statusLine;
  char errorDetail[CURL_ERROR_SIZE] = {};

  // Outcome.
  Result result = Result::InProgress;
  long status = 0;
  std::string error;
  std::string answer;
  std::vector<Header> responseHeaders;

  bool Done() const { return result != Result::InProgress; }
  // Ends the request with a failure that happened on our side of the wire.
  void Fail(Result kind, std::string text);
};

struct ClientCore {
  ClientCore();
  ~ClientCore();
  ClientCore(const ClientCore&) = delete;
  ClientCore& operator=(const ClientCore&) = delete;

  void Start(Transfer& transfer);
  void Poll();
  // Waits up to milliseconds for network activity (PerformBlocking only).
  void Wait(int milliseconds);
  // Takes the transfer off curl and out of the list; its outcome is unchanged.
  void Release(Transfer& transfer);
  void Finish(Transfer& transfer, CURLcode code);

  CURLM* multi = nullptr;
  std::vector<Transfer*> running;
};

// Curl set-up of one transfer; false with the reason when curl refuses it.
bool Configure(Transfer& transfer, std::string& error);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// A method or header name: RFC 9110 token characters, at least one.
bool IsHttpToken(std::string_view text);

// Log-line helpers shared by the client and the request.
std::string Describe(const Transfer& transfer);
void LogOutcome(const Transfer& transfer);

// 127.0.0.0/8 or ::1, as the network library reports a peer's address.
bool IsLoopbackAddress(std::string_view ip);
// Records the outcome of an exchange with a loopback peer (LastLoopbackAnswer).
void NoteLoopbackAnswer(bool answered);

}  // namespace platform::http::detail
