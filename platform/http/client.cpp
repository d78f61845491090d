/*
 * Runs HTTP transfers on one curl multi handle per client, without a thread of its own: progress
 * happens only while someone calls Poll. Start checks and configures a transfer and puts it in the
 * running list; Poll hands completed ones to Finish, which reads what it needs from the curl
 * handle, releases it and then settles the result. The list holds plain pointers, so a transfer
 * must stay alive and in place until Release takes it out. PerformBlocking drives the same path by
 * alternating Poll and Wait.
 */
#include <arpa/inet.h>

#include <algorithm>
#include <mutex>

#include "platform/http/transfer.h"
#include "platform/log/log.h"

namespace platform::http {
namespace detail {
namespace {

void InitialiseCurlOnce() {
  // Never cleaned up: the default client lives until the process ends.
  static std::once_flag once;
  std::call_once(once, [] {
    CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) log::Error(std::string("HTTP: cannot initialise curl: ") + curl_easy_strerror(code));
  });
}

// The handle goes first because it still refers to the header list. Both pointers end up null, so
// a second call does nothing.
void FreeEasy(Transfer& transfer) {
  if (transfer.easy != nullptr) curl_easy_cleanup(transfer.easy);
  transfer.easy = nullptr;
  curl_slist_free_all(transfer.headerList);
  transfer.headerList = nullptr;
}

// Empty until a transfer to this machine has finished; after that it holds the latest outcome
// only.
std::optional<bool>& LoopbackAnswer() {
  static std::optional<bool> answered;
  return answered;
}

// The address connected to; for a connection that never came up, the host
// named in the URL ("localhost" or an address).
bool IsLoopbackPeer(const Transfer& transfer) {
  // This text belongs to the curl handle, so the check must run before Release frees it.
  const char* peer = nullptr;
  if (curl_easy_getinfo(transfer.easy, CURLINFO_PRIMARY_IP, &peer) == CURLE_OK && peer != nullptr && *peer != '\0')
    return IsLoopbackAddress(peer);
  CURLU* url = curl_url();
  char* host = nullptr;
  bool loopback = false;
  if (url != nullptr && curl_url_set(url, CURLUPART_URL, transfer.url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
    // A URL's host keeps its IPv6 brackets, while a peer address comes without them, hence "[::1]"
    // here and "::1" in IsLoopbackAddress.
    std::string_view name(host);
    loopback = name == "localhost" || name == "[::1]" || IsLoopbackAddress(name);
  }
  curl_free(host);
  curl_url_cleanup(url);
  return loopback;
}

}  // namespace

bool IsLoopbackAddress(std::string_view ip) {
  if (ip == "::1") return true;
  in_addr address{};
  return inet_pton(AF_INET, std::string(ip).c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

void NoteLoopbackAnswer(bool answered) { LoopbackAnswer() = answered; }

ClientCore::ClientCore() {
  InitialiseCurlOnce();
  multi = curl_multi_init();
  if (multi == nullptr) log::Error("HTTP: cannot create a transfer pool; every request will fail");
}

ClientCore::~ClientCore() {
  // Release shortens the list each time round, which is what ends this loop. The handles must be
  // out of the pool before it is cleaned up below.
  while (!running.empty()) {
    Transfer& transfer = *running.back();
    Release(transfer);
    transfer.Fail(Result::ConnectionError, "client closed");
  }
  if (multi != nullptr) curl_multi_cleanup(multi);
}

void ClientCore::Start(Transfer& transfer) {
  // Set before the first possible failure, so PerformBlocking does not send a failed request
  // again.
  transfer.sent = true;
  log::Info("HTTP: " + Describe(transfer));
  if (!IsHttpToken(transfer.method)) {
    transfer.Fail(Result::ConnectionError, "invalid method");
    return;
  }
  std::string error;
  // Opened before any curl handle exists, so a failure here has none to free.
  if (transfer.toFile && !transfer.sink.Open(transfer.filePath, transfer.fileBuffer, error)) {
    transfer.Fail(Result::DataProcessingError, error);
    return;
  }
  if (multi == nullptr || (transfer.easy = curl_easy_init()) == nullptr) {
    transfer.Fail(Result::ConnectionError, "cannot start a transfer");
    return;
  }
  if (!Configure(transfer, error)) {
    // The handle has not joined the pool yet, so FreeEasy is enough; Release is for transfers in
    // the running list.
    FreeEasy(transfer);
    transfer.Fail(Result::ConnectionError, error);
    return;
  }
  if (CURLMcode code = curl_multi_add_handle(multi, transfer.easy); code != CURLM_OK) {
    FreeEasy(transfer);
    transfer.Fail(Result::ConnectionError, curl_multi_strerror(code));
    return;
  }
  // From here until Release, core is set and the transfer is in the list; PerformBlocking relies
  // on core to know who drives it.
  transfer.core = this;
  running.push_back(&transfer);
}

void ClientCore::Poll() {
  if (multi == nullptr) return;
  int stillRunning = 0;
  if (CURLMcode code = curl_multi_perform(multi, &stillRunning); code != CURLM_OK)
    log::Error(std::string("HTTP: poll failed: ") + curl_multi_strerror(code));
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    // Copied out first: releasing the handle frees the message.
    CURLcode code = message->data.result;
    char* owner = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
    // The pointer is the Transfer that Configure stored with CURLOPT_PRIVATE.
    if (owner != nullptr) Finish(*reinterpret_cast<Transfer*>(owner), code);
  }
}

// Returns early when a connection has activity, so the time is an upper bound.
void ClientCore::Wait(int milliseconds) {
  if (multi != nullptr) curl_multi_poll(multi, nullptr, 0, milliseconds, nullptr);
}

void ClientCore::Release(Transfer& transfer) {
  // curl wants a handle taken out of the pool before it is cleaned up, so this precedes FreeEasy.
  if (transfer.easy != nullptr) curl_multi_remove_handle(multi, transfer.easy);
  FreeEasy(transfer);
  running.erase(std::remove(running.begin(), running.end(), &transfer), running.end());
  transfer.core = nullptr;
}

void ClientCore::Finish(Transfer& transfer, CURLcode code) {
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  // Any HTTP status counts as answered, even 500; 0 means no answer came, for example after a
  // refused connection.
  if (IsLoopbackPeer(transfer)) NoteLoopbackAnswer(status > 0);
  Release(transfer);
  transfer.status = status;
  // curl reports CURLE_OK for a completed exchange whatever its status, so a 404 has to be turned
  // into a failure here, before the file is committed.
  if (code == CURLE_OK && status >= 400) {
    transfer.Fail(Result::ProtocolError,
                  transfer.statusLine.empty() ? "HTTP status " + std::to_string(status) : transfer.statusLine);
  } else if (code == CURLE_OK) {
    std::string error;
    if (transfer.toFile && !transfer.sink.Commit(error)) {
      transfer.Fail(Result::DataProcessingError, error);
      return;
    }
    transfer.result = Result::Success;
    transfer.error.clear();
    LogOutcome(transfer);
  } else if (transfer.oversized || code == CURLE_FILESIZE_EXCEEDED) {
    // OnBody stops an oversized answer by returning 0, which curl reports as a plain write error;
    // the flag keeps the real reason.
    transfer.Fail(Result::DataProcessingError,
                  "answer larger than " + std::to_string(transfer.maxAnswerBytes) + " bytes");
  } else if (transfer.sinkFailed) {
    // OnBody let the sink's Write fill in this error text.
    transfer.Fail(Result::DataProcessingError, transfer.error);
  } else {
    transfer.Fail(Result::ConnectionError, curl_easy_strerror(code));
  }
}

}  // namespace detail

std::optional<bool> LastLoopbackAnswer() { return detail::LoopbackAnswer(); }

Client::Client() : core_(std::make_unique<detail::ClientCore>()) {}
Client::~Client() = default;

Client& Client::Default() {
  static Client client;
  return client;
}

void Client::Poll() { core_->Poll(); }

int Client::PendingCount() const { return static_cast<int>(core_->running.size()); }

void PerformBlocking(Request& request, Client& client) {
  detail::Transfer& transfer = *request.transfer_;
  if (!transfer.sent) request.Send(client);
  // A sent request that is not done is always held by a client.
  while (!transfer.Done() && transfer.core != nullptr) {
    // Kept as a reference because Poll may finish the transfer, and Release then sets
    // transfer.core to null. Poll also advances the client's other transfers.
    detail::ClientCore& core = *transfer.core;
    core.Poll();
    if (!transfer.Done()) core.Wait(50);
  }
}

}  // namespace platform::http
