/*
 * Runs the HTTP server of the development back-end and answers each request from a content folder.
 * Start binds the port and runs the listening loop on its own thread; Handle then loads the
 * content, routes the request, builds an answer, lets Send spoil it with a scripted fault and ends
 * in Record, which stores and logs the request. Those stored requests also drive later answers,
 * because faults limited by "times" count them. Request handlers and the public methods share the
 * request lists and the log function under one mutex, while Stop raises a flag that cuts waiting
 * answers short.
 */
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "tools/devserver/content.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/push.h"
#include "tools/devserver/social.h"

namespace devserver {

using nlohmann::json;

namespace {

constexpr const char* HOST = "127.0.0.1";
constexpr const char* PROXY_PATH = "/game/proxy";
constexpr const char* TRACKING_RECORD_PATH = "/devserver/tracking";
constexpr const char* TOKEN_HEADER = "Plimsa-Token";
constexpr const char* SOCIAL_TOKEN_HEADER = "Social-Token";
constexpr const char* MALFORMED_BODY = "<html>this answer is not JSON";

// Compares without stopping at the first difference, so the time taken says
// nothing about how much of a guessed token was right.
bool SameSecret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

// What one answer is before faults: a status, a body and its type.
struct Answer {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
};

Answer Message(int status, const std::string& message) { return {status, json{{"message", message}}.dump()}; }

// The opening text is 12 characters and the closing 2, so bytes = 100 gets 86 x's and comes out at
// exactly 100. Requests for 14 or fewer give the bare 14-character object.
std::string Oversized(std::size_t bytes) {
  // Still JSON, so only its size is wrong.
  std::string body = "{\"message\":\"";
  if (bytes > body.size() + 2) body.append(bytes - body.size() - 2, 'x');
  return body + "\"}";
}

}  // namespace

// Everything the request handlers touch lives here, on the heap, so the references captured in
// Start stay valid for as long as the Server owns it.
struct Server::Impl {
  std::string contentDir;
  httplib::Server http;
  std::thread thread;
  std::atomic<bool> stopping{false};
  std::atomic<bool> started{false};
  // Set when the listening loop returns, which lets Start tell a loop that failed from one that is
  // not up yet.
  std::atomic<bool> listenEnded{false};
  int port = 0;
  // Held by pointer so that SetStoreFile can swap in another store before the server starts.
  std::unique_ptr<detail::SocialStore> social = std::make_unique<detail::SocialStore>();
  detail::PushStore push;

  // Guards seen, tracked and log. It is not recursive, so Log and Record must not be called with
  // it held.
  mutable std::mutex mutex;
  std::vector<SeenRequest> seen;
  std::vector<TrackedRequest> tracked;
  std::function<void(const std::string&)> log = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };

  // Uses the port really bound, so it is right only after Start has bound one; it ends in a slash,
  // which the proxy code relies on.
  std::string Base() const { return std::string("http://") + HOST + ":" + std::to_string(port) + "/"; }

  // Copies the function under the lock and calls it outside, so a log function may itself call
  // Requests or SetLog without a deadlock.
  void Log(const std::string& line) {
    std::function<void(const std::string&)> sink;
    {
      std::lock_guard lock(mutex);
      sink = log;
    }
    if (sink) sink(line);
  }

  // Waits ms milliseconds, or less when the server stops meanwhile.
  void Delay(int ms) {
    // The steady clock keeps the wait right when the system time is changed.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stopping && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  // The answer of an endpoint or file entry: inline JSON, a content file or a picture.
  bool Body(const json& entry, Answer& answer, std::string& error) {
    if (entry.contains("answer")) {
      answer.body = detail::WithBase(entry["answer"].dump(), Base());
    } else if (entry.contains("json")) {
      answer.body = detail::WithBase(entry["json"].dump(), Base());
    } else if (entry.contains("answerFile") || entry.contains("file")) {
      // "file" wins when an entry has both names.
      const json& name = entry.contains("file") ? entry["file"] : entry["answerFile"];
      if (!name.is_string() || !detail::ReadContentFile(contentDir, name.get<std::string>(), answer.body, error))
        return error = error.empty() ? "a file entry needs a file name" : error, false;
      // Only .json files go through WithBase; other files are sent byte for byte as they were
      // read.
      if (name.get<std::string>().ends_with(".json")) {
        answer.body = detail::WithBase(answer.body, Base());
      } else {
        answer.contentType = "application/octet-stream";
      }
    } else if (entry.contains("picture")) {
      const json& p = entry["picture"];
      const int cell = p.value("cell", 256);
      // A food sheet takes its frame counts from whole cells: width 1000 with cell 256 gives 3
      // columns, a picture 768 wide. The check on cell comes first because it is the divisor.
      if (p.contains("food") && p["food"].is_string())
        answer.body = cell < 1 ? std::string() : MakeFoodSheet(p.value("width", 256) / cell, p.value("height", 256) / cell, cell, p["food"]);
      else
        answer.body = MakePicture(p.value("width", 256), p.value("height", 256), cell,
                                  p.value("colors", std::vector<std::string>{}));
      if (answer.body.empty()) return error = "a picture must be 1 to 4096 pixels a side", false;
      answer.contentType = "image/png";
    } else {
      // An entry that names no content still succeeds, with an empty body.
      answer.body.clear();
    }
    // Runs last so that a type given in the entry overrides the one chosen above.
    if (entry.contains("contentType") && entry["contentType"].is_string())
      answer.contentType = entry["contentType"].get<std::string>();
    return true;
  }

  // The fault of an entry for this request: none once its "times" requests
  // of the same path have been answered.
  json FaultFor(const json& fault, const std::string& path) const {
    if (!fault.is_object() || !fault.contains("times")) return fault;
    // The current request is not counted yet, since Record runs only after Send. With "times" 2
    // the first and second requests find 0 and 1 earlier ones and get the fault; the third finds 2
    // and gets null, which Send treats as no fault.
    int times = fault.value("times", 0);
    std::lock_guard lock(mutex);
    int earlier = 0;
    for (const SeenRequest& s : seen)
      if (s.path == path) ++earlier;
    return earlier < times ? fault : json();
  }

  // The tracking records as the debug console reads them.
  Answer TrackingRecord() const {
    json record = json::object();
    std::lock_guard lock(mutex);
    // Indexing a new endpoint creates a null value, and push_back turns it into an array, so each
    // endpoint lists its requests in the order they were stored.
    for (const TrackedRequest& t : tracked) record[t.endpoint].push_back({{"status", t.status}, {"body", t.body}});
    return {200, record.dump()};
  }

  // Applies a fault to the answer and sends it; returns the status sent (0: dropped).
  int Send(httplib::Response& response, Answer answer, const json& fault) {
    // The faults combine in a fixed order: the delay comes first, a drop ends everything, then
    // status, body and type are replaced, and truncation or dripping works on the body that
    // results. Truncation wins over dripping.
    if (fault.is_object()) {
      if (int ms = fault.value("delayMs", 0); ms > 0) Delay(ms);
      if (fault.value("drop", false)) {
        // Headers go out announcing a body that never comes: the client sees
        // the connection close in the middle of the answer.
        response.status = 200;
        response.set_content_provider(
            1024, "application/json", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        // Record writes status 0 to the log as "dropped".
        return 0;
      }
      answer.status = fault.value("status", answer.status);
      if (fault.value("malformed", false)) answer.body = MALFORMED_BODY;
      // Comes after "malformed", so an entry with both sends the oversized body.
      if (std::size_t bytes = fault.value("oversizedBytes", std::size_t{0}); bytes > 0) answer.body = Oversized(bytes);
      if (fault.contains("contentType") && fault["contentType"].is_string())
        answer.contentType = fault["contentType"].get<std::string>();
      if (fault.value("truncated", false)) {
        // The whole length is announced, only the first half is sent, then
        // the connection closes: a client sees a body that stops early.
        response.status = answer.status;
        // The library calls the provider after Send has returned, so the body has to be owned by
        // the lambda; a shared pointer also keeps the lambda copyable, as std::function requires.
        auto body = std::make_shared<std::string>(std::move(answer.body));
        response.set_content_provider(body->size(), answer.contentType,
                                      [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                        // For a body of 101 bytes the first call writes 50 and
                                        // returns true; the next call comes with offset 50, writes
                                        // nothing and returns false, which breaks the connection
                                        // off.
                                        std::size_t half = body->size() / 2;
                                        if (offset < half) sink.write(body->data() + offset, half - offset);
                                        return offset < half;
                                      });
        return answer.status;
      }
      if (int pause = fault.value("dripMs", 0); pause > 0) {
        // The answer is whole and right, but it trickles in: dripBytes at a
        // time with a pause before each piece.
        std::size_t piece = std::max<std::size_t>(1, fault.value("dripBytes", std::size_t{1}));
        response.status = answer.status;
        auto body = std::make_shared<std::string>(std::move(answer.body));
        response.set_content_provider(body->size(), answer.contentType,
                                      [this, body, piece, pause](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                        // The library calls again with the advanced offset until
                                        // the announced length is sent: 10 bytes in pieces of 4 go
                                        // out as 4, 4 and 2, with a pause before each.
                                        Delay(pause);
                                        // Delay returns early on a stop; giving up here keeps Stop
                                        // from waiting for the rest of a long drip.
                                        if (stopping) return false;
                                        std::size_t n = std::min(piece, body->size() - offset);
                                        return sink.write(body->data() + offset, n);
                                      });
        return answer.status;
      }
    }
    response.status = answer.status;
    // HTTP allows no body with 204 and 304.
    if (answer.status != 204 && answer.status != 304) response.set_content(answer.body, answer.contentType);
    return answer.status;
  }

  // Routes in a fixed order: push, social, POST endpoints, the tracking record, then files. Each
  // path sets seen.status from what Send returned and ends in exactly one Record, which the log
  // and the "times" counts depend on.
  void Handle(const httplib::Request& request, httplib::Response& response) {
    SeenRequest seen;
    seen.method = request.method;
    seen.path = request.path;
    seen.body = request.body;
    seen.contentType = request.get_header_value("Content-Type");
    std::string note;

    json content;
    std::string error;
    // Loading comes before routing, so unreadable content answers 500 on every route, push and
    // tracking included.
    if (!detail::LoadContent(contentDir, content, error)) {
      Log("devserver: content: " + error);
      // A nullptr fault becomes a null JSON value, so Send applies none.
      seen.status = Send(response, Message(500, "the development server's content is unreadable"), nullptr);
      return Record(std::move(seen), "");
    }
    json tokens = content.value("tokens", json::object());
    if (request.has_header(TOKEN_HEADER) && tokens.is_object()) {
      std::string carried = request.get_header_value(TOKEN_HEADER);
      // Only the token's name is kept, for the endpoint check below. If two names share a value,
      // the last one visited is taken.
      for (const auto& [name, value] : tokens.items())
        if (value.is_string() && SameSecret(carried, value.get<std::string>())) seen.tokenName = name;
    }

    // Content keys and route names have no leading slash: "/devserver/push" is looked up as
    // "devserver/push".
    std::string key = request.path.substr(request.path.starts_with('/') ? 1 : 0);
    if (detail::PushStore::IsPushRoute(request.method, key)) {
      detail::PushAnswer answer = push.Handle(key, request.body);
      seen.status = Send(response, {answer.status, std::move(answer.body)}, nullptr);
      // A device polls every second: only polls that hand something out reach the log.
      const bool quiet = key == detail::PushStore::POLL_ROUTE && seen.status == 200 && answer.note.empty();
      return Record(std::move(seen), answer.note, quiet);
    }
    if (detail::SocialStore::IsSocialRoute(request.method, key)) {
      detail::SocialAnswer answer = social->Handle(content, SocialRequestOf(request, key), Base());
      seen.status = Send(response, {answer.status, std::move(answer.body), answer.contentType}, answer.fault);
      return Record(std::move(seen), answer.note);
    }
    if (request.method == "POST") {
      json endpoints = content.value("endpoints", json::object());
      if (!endpoints.is_object() || !endpoints.contains(key) || !endpoints[key].is_object()) {
        seen.status = Send(response, Message(404, "no such endpoint"), nullptr);
        return Record(std::move(seen), "");
      }
      const json& entry = endpoints[key];
      std::string required = entry.value("token", "");
      // The token must be the one the entry names, not just a known one. An entry without "token"
      // requires "", which the first test already refuses, so it answers 401 to every request.
      if (seen.tokenName.empty() || seen.tokenName != required) {
        seen.status = Send(response, Message(401, "invalid or missing token"), nullptr);
        return Record(std::move(seen), request.has_header(TOKEN_HEADER) ? "wrong token" : "no token");
      }
      if (entry.value("store", false) && detail::SocialStore::IsPlayerRoute(key)) {
        // A fault with an error status fails the request before the store
        // sees it; any other fault (a drop, a delay, a 201) spoils only the
        // answer of a request the store carried out, as a lost answer does.
        json fault = FaultFor(entry.value("fault", json()), seen.path);
        if (fault.is_object() && fault.value("status", 200) >= 400) {
          // The fault goes along to Send, so a delay or drop beside the error status still takes
          // effect.
          seen.status = Send(response, Message(fault.value("status", 500), "scripted failure"), fault);
          return Record(std::move(seen), "");
        }
        detail::SocialAnswer answer = social->Handle(content, SocialRequestOf(request, key), Base());
        seen.status = Send(response, {answer.status, std::move(answer.body), answer.contentType}, fault);
        return Record(std::move(seen), answer.note);
      }
      Answer answer;
      if (!Body(entry, answer, error)) {
        Log("devserver: content: " + key + ": " + error);
        // Replaces the whole answer, because Body may have filled part of it before failing.
        answer = Message(500, "the development server's content is unreadable");
      }
      if (!detail::IsTrackingEndpoint(key)) {
        seen.status = Send(response, std::move(answer), FaultFor(entry.value("fault", json()), seen.path));
        // A registration the game saw succeed makes its token one that messages can be sent to.
        if (key == detail::PushStore::REGISTRATION_ROUTE && seen.status == 200) push.Register(request.body);
        return Record(std::move(seen), "");
      }
      // Parsed without exceptions; bad JSON gives a discarded value that TrackingBodyFault has to
      // judge.
      json body = json::parse(request.body, nullptr, false);
      std::string wrong = detail::TrackingBodyFault(key, body);
      if (!wrong.empty()) {
        // A faulty body gets its 400 without the scripted fault, so the reason reaches the client.
        seen.status = Send(response, Message(400, wrong), nullptr);
      } else {
        seen.status = Send(response, std::move(answer), FaultFor(entry.value("fault", json()), seen.path));
      }
      {
        std::lock_guard lock(mutex);
        // Refused bodies are stored too, with the status sent; one that is not JSON is kept as
        // null.
        tracked.push_back({key, body.is_discarded() ? json() : std::move(body), seen.status});
      }
      return Record(std::move(seen), wrong);
    }

    // Every POST has returned by now, so what follows serves the reading requests.
    if (request.path == TRACKING_RECORD_PATH) {
      seen.status = Send(response, TrackingRecord(), nullptr);
      return Record(std::move(seen), "");
    }

    // GET: files, directly or through the proxy.
    json files = content.value("files", json::object());
    json fault;
    if (request.path == PROXY_PATH) {
      std::string link = request.get_param_value("link");
      seen.query = link;
      // Proxied requests take their fault from the "proxy" section, not from the file's own entry.
      fault = content.value("proxy", json::object()).value("fault", json());
      // The proxy serves only this server's own files: it never reaches out.
      if (!link.starts_with(Base())) {
        seen.status = Send(response, Message(404, "the proxy serves only this server's files"), fault);
        return Record(std::move(seen), "link outside this server");
      }
      // Leaves the key that a direct request would have: "img/a.png?v=2" after the base becomes
      // "img/a.png".
      key = link.substr(Base().size());
      key = key.substr(0, key.find_first_of("?#"));
    }
    if (!files.is_object() || !files.contains(key) || !files[key].is_object()) {
      seen.status = Send(response, Message(404, "no such file"), fault);
      return Record(std::move(seen), "");
    }
    const json& entry = files[key];
    if (request.path != PROXY_PATH) fault = entry.value("fault", json());
    // Counts by request path, so for the proxy "times" runs over all proxied files together,
    // whichever link they ask for.
    fault = FaultFor(fault, seen.path);
    Answer answer;
    if (!Body(entry, answer, error)) {
      Log("devserver: content: " + key + ": " + error);
      answer = Message(500, "the development server's content is unreadable");
    }
    seen.status = Send(response, std::move(answer), fault);
    Record(std::move(seen), "");
  }

  static detail::SocialRequest SocialRequestOf(const httplib::Request& request, const std::string& route) {
    detail::SocialRequest social;
    social.method = request.method;
    social.route = route;
    std::string authorization = request.get_header_value("Authorization");
    // "Bearer " is 7 characters long. With another scheme, or no header, bearer keeps its default.
    if (authorization.starts_with("Bearer ")) social.bearer = authorization.substr(7);
    social.socialToken = request.get_header_value(SOCIAL_TOKEN_HEADER);
    social.body = request.body;
    return social;
  }

  // The library sends the response after the handler returns, so a client that has its answer can
  // already find the request in Requests. The line is built first because seen is moved away under
  // the lock.
  void Record(SeenRequest seen, const std::string& note, bool quiet = false) {
    std::string line = "devserver: " + seen.method + " " + seen.path + " -> " +
                       (seen.status == 0 ? std::string("dropped") : std::to_string(seen.status));
    if (!note.empty()) line += " (" + note + ")";
    {
      std::lock_guard lock(mutex);
      this->seen.push_back(std::move(seen));
    }
    if (!quiet) Log(line);
  }
};

Server::Server(std::string contentDir) : impl_(std::make_unique<Impl>()) { impl_->contentDir = std::move(contentDir); }

// The listening thread must be joined before Impl goes: destroying a joinable std::thread ends the
// program.
Server::~Server() { Stop(); }

void Server::SetStoreFile(std::string path) {
  // Handlers use the store pointer without the mutex, so it is replaced only while the server is
  // not running; a later call has no effect.
  if (!impl_->started) impl_->social = std::make_unique<detail::SocialStore>(std::move(path));
}

bool Server::Start(int port, std::string& error) {
  Impl& impl = *impl_;
  if (impl.started) return error = "already running", false;
  json content;
  // Loaded here only as a check, so that broken content fails the start with its error instead of
  // every request.
  if (!detail::LoadContent(impl.contentDir, content, error)) return false;

  auto handle = [&impl](const httplib::Request& request, httplib::Response& response) { impl.Handle(request, response); };
  impl.http.Post(".*", handle);
  impl.http.Get(".*", handle);
  // One request per connection: an idle kept-alive connection would hold a
  // worker, and with it Stop, for seconds.
  impl.http.set_keep_alive_max_count(1);
  impl.http.set_keep_alive_timeout(1);
  // The library's default also shares the port with any other process that
  // asks (SO_REUSEPORT): a second server on a busy port would then take half
  // of the requests silently instead of failing to start.
  impl.http.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  if (port == 0) {
    impl.port = impl.http.bind_to_any_port(HOST);
  } else {
    impl.port = impl.http.bind_to_port(HOST, port) ? port : -1;
  }
  // A failed bind leaves -1 here; the message names the port that was asked for.
  if (impl.port <= 0) return error = "cannot listen on " + std::string(HOST) + ":" + std::to_string(port), false;
  // Both flags may still be set from an earlier run, and a raised stopping would cut every delay
  // short.
  impl.stopping = false;
  impl.listenEnded = false;
  // listen_after_bind blocks until the server is stopped, hence the separate thread.
  impl.thread = std::thread([&impl] {
    impl.http.listen_after_bind();
    impl.listenEnded = true;
  });
  // 0.11 has no wait-until-ready: the listening loop is up once it runs.
  while (!impl.http.is_running() && !impl.listenEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!impl.http.is_running()) {
    impl.thread.join();
    return error = "the server stopped at once on port " + std::to_string(impl.port), false;
  }
  impl.started = true;
  return true;
}

// The flag is raised first so that handlers asleep in Delay wake within about 5 ms; otherwise the
// join would wait out their delays. Calling it again, or before a successful Start, does nothing.
void Server::Stop() {
  Impl& impl = *impl_;
  if (!impl.started) return;
  impl.stopping = true;
  impl.http.stop();
  if (impl.thread.joinable()) impl.thread.join();
  impl.started = false;
}

bool Server::IsRunning() const { return impl_->started; }

int Server::Port() const { return impl_->port; }

std::string Server::BaseUrl() const { return impl_->Base(); }

// Returns a copy, since handlers may append to the list as soon as the lock is released.
std::vector<SeenRequest> Server::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->seen;
}

int Server::Count(std::string_view path) const {
  std::lock_guard lock(impl_->mutex);
  int count = 0;
  for (const SeenRequest& s : impl_->seen)
    if (s.path == path) ++count;
  return count;
}

// Also starts the "times" counts of the scripted faults again from zero, because FaultFor counts
// the stored requests.
void Server::ClearRequests() {
  std::lock_guard lock(impl_->mutex);
  impl_->seen.clear();
  impl_->tracked.clear();
}

// An empty endpoint selects the records of all endpoints.
std::vector<TrackedRequest> Server::Tracked(std::string_view endpoint) const {
  std::lock_guard lock(impl_->mutex);
  std::vector<TrackedRequest> out;
  for (const TrackedRequest& t : impl_->tracked)
    if (endpoint.empty() || t.endpoint == endpoint) out.push_back(t);
  return out;
}

// An empty function silences the log, since Log tests it before the call.
void Server::SetLog(std::function<void(const std::string&)> log) {
  std::lock_guard lock(impl_->mutex);
  impl_->log = std::move(log);
}

}  // namespace devserver
