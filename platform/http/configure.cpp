#include <string_view>

#include "platform/http/transfer.h"

namespace platform::http::detail {
namespace {

// Shown to servers; a caller's own User-Agent header wins.
constexpr const char* USER_AGENT = "Doodlewick";
constexpr long MAX_REDIRECTS = 10;
// Only the web: an address from an answer must never reach a local file or
// another protocol, not even through a redirect.
constexpr const char* ALLOWED_PROTOCOLS = "http,https";

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

bool HasHeader(const Transfer& transfer, std::string_view name) {
  for (const Header& header : transfer.headers)
    if (EqualsIgnoringCase(header.name, name)) return true;
  return false;
}

size_t OnBody(char* data, size_t, size_t size, void* user) {
  Transfer& transfer = *static_cast<Transfer*>(user);
  if (size > transfer.maxAnswerBytes - transfer.received) {
    transfer.oversized = true;
    return 0;  // curl ends the transfer with a write error
  }
  if (transfer.toFile) {
    if (!transfer.sink.Write(data, size, transfer.error)) {
      transfer.sinkFailed = true;
      return 0;
    }
  } else {
    if (transfer.answer.empty()) {
      curl_off_t length = -1;
      curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      if (length > 0 && static_cast<std::size_t>(length) <= transfer.maxAnswerBytes)
        transfer.answer.reserve(static_cast<std::size_t>(length));
    }
    transfer.answer.append(data, size);
  }
  transfer.received += size;
  return size;
}

size_t OnHeader(char* data, size_t, size_t size, void* user) {
  Transfer& transfer = *static_cast<Transfer*>(user);
  std::string_view line(data, size);
  if (line.starts_with("HTTP/")) {
    // A new answer (after a redirect or an interim 100): only the last counts.
    transfer.responseHeaders.clear();
    transfer.statusLine = std::string(Trim(line));
  } else if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
    // An obsolete folded line continues the previous header's value.
    std::string_view more = Trim(line);
    if (!transfer.responseHeaders.empty() && !more.empty())
      transfer.responseHeaders.back().value.append(" ").append(more);
  } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
    transfer.responseHeaders.push_back(
        {std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1)))});
  }
  return size;
}

curl_slist* BuildHeaderList(const Transfer& transfer) {
  curl_slist* list = nullptr;
  auto add = [&list](const std::string& line) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (grown == nullptr) return false;
    list = grown;
    return true;
  };
  bool ok = true;
  for (const Header& header : transfer.headers)
    // "Name:" would tell curl to drop the header; "Name;" sends it empty.
    ok = ok && add(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
  if (!HasHeader(transfer, "Content-Type"))
    // Without this curl labels every body as a form.
    ok = ok && add(transfer.body.empty() ? "Content-Type:" : "Content-Type: application/octet-stream");
  // Waiting for "100 Continue" costs a second against servers that never send it.
  if (!HasHeader(transfer, "Expect")) ok = ok && add("Expect:");
  if (!ok) {
    curl_slist_free_all(list);
    return nullptr;
  }
  return list;
}

}  // namespace

bool Configure(Transfer& transfer, std::string& error) {
  CURL* easy = transfer.easy;
  transfer.headerList = BuildHeaderList(transfer);
  if (transfer.headerList == nullptr) {
    error = "out of memory for the headers";
    return false;
  }
  CURLcode code = CURLE_OK;
  auto set = [&code](CURLcode result) {
    if (code == CURLE_OK) code = result;
  };
  set(curl_easy_setopt(easy, CURLOPT_PRIVATE, static_cast<void*>(&transfer)));
  set(curl_easy_setopt(easy, CURLOPT_URL, transfer.url.c_str()));
  set(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorDetail));
  // Signals would interrupt the game; name look-ups run on curl's own thread.
  set(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
  // Lets an abort drop a slow name look-up instead of waiting for it; the
  // look-up thread cleans up after itself.
  set(curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L));
  set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, ALLOWED_PROTOCOLS));
  set(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, ALLOWED_PROTOCOLS));
  set(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, transfer.followRedirects ? 1L : 0L));
  set(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, MAX_REDIRECTS));
  set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
  set(curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(transfer.timeoutSeconds)));
  set(curl_easy_setopt(easy, CURLOPT_USERAGENT, USER_AGENT));
  set(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList));
  // Refuses an announced oversized answer before its first byte; OnBody
  // catches the ones that come without a length.
  set(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.maxAnswerBytes)));
  set(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody));
  set(curl_easy_setopt(easy, CURLOPT_WRITEDATA, static_cast<void*>(&transfer)));
  set(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader));
  set(curl_easy_setopt(easy, CURLOPT_HEADERDATA, static_cast<void*>(&transfer)));

  if (transfer.method == "GET" && transfer.body.empty()) {
    set(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
  } else if (transfer.method == "HEAD") {
    set(curl_easy_setopt(easy, CURLOPT_NOBODY, 1L));
  } else {
    // Every other method carries its body (maybe empty, so that a PUT still
    // says Content-Length: 0); curl reads it from the transfer, no copy.
    set(curl_easy_setopt(easy, CURLOPT_POST, 1L));
    set(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.body.size())));
    set(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.body.data()));
    if (transfer.method != "POST") set(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, transfer.method.c_str()));
  }
  if (code != CURLE_OK) {
    error = curl_easy_strerror(code);
    return false;
  }
  return true;
}

}  // namespace platform::http::detail
