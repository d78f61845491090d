#pragma once
// The local development back-end: an HTTP server on 127.0.0.1 that answers
// every endpoint of the game's back-end, the configuration file downloads,
// the download proxy and the cross-promotion pictures from a content folder,
// so the whole game runs online on one machine and tests exercise real HTTP.
//
// The content folder holds server.json:
//
//   {
//     "tokens":    {"plimsaToken": "...", "plimsaToken_android": "..."},
//     "endpoints": {"player/auth/v2": {"token": "plimsaToken", "answer": {...}}, ...},
//     "files":     {"files/config/a.json": {"file": "files/config-a.json"},
//                   "files/promo/0.png": {"picture": {"width": 512, "height": 256,
//                                                     "cell": 256, "colors": ["#f4a261"]}},
//                  "files/promo/1.png": {"picture": {"width": 512, "height": 256,
//                                                     "cell": 128, "food": "#f28cb1"}}},
//     "proxy":     {"fault": {...}}
//   }
//
// Endpoints are POST only. Each names the token it requires; a request whose
// "Plimsa-Token" header is missing or differs gets 401. Its answer is inline
// JSON ("answer") or a file of the folder ("answerFile"); the text "{base}"
// in an answer becomes this server's base address ("http://127.0.0.1:P/").
// Files are GET only: a file of the folder, inline JSON ("json") or a
// generated PNG picture ("picture": coloured cells, or a doughnut sprite sheet
// with "food" naming its icing colour). The proxy, GET /game/proxy?link=URL,
// serves the files of this server named by URL (it never fetches from
// elsewhere) and ignores the files' own faults.
//
// Social login, the Graph, app requests, the cloud records and the message
// box are answered by the social store (social.h): its test users come from
// the content's "social" section, and a player endpoint entry with
// "store": true is answered by the store instead of a fixed answer.
//
// Every entry may carry a fault: {"status": 500, "delayMs": 3000, "drop":
// true, "malformed": true, "oversizedBytes": 5000000}: another status, a
// delay before the answer, a connection closed before the body, a body that
// is not JSON, or a body of that many bytes. Also "truncated": true (the
// full length announced, half the body sent, then the connection closed),
// "dripMs": M with "dripBytes": B (default 1: the body sent B bytes at a
// time, M milliseconds before each piece) and "contentType": "text/html"
// (the answer's type, whatever its body). With "times": N the fault hits
// only the first N requests of that entry (counted since Start or
// ClearRequests), so "fails once, then answers" needs no edit in between.
// server.json is read anew for every request, so a running server follows
// edits (and tests can switch faults between requests).
//
// The tracking endpoints ("tracking/event", "tracking/xpromo",
// "tracking/impression", any "tracking/..." the content lists) also check
// what they receive: a body that is not a batch of 1 to 5 events (an
// impression report: an object with a text adUnitId and a number revenue)
// is answered 400 with a message naming what was wrong, whatever the entry
// says. Every tracking request with the right token is recorded with its
// parsed body and the status answered: Tracked() in-process, and
// GET /devserver/tracking (a JSON object of endpoint -> list of
// {"status", "body"}) for the debug console or a person with curl.
//
// The push service of the game's push stand-in (push.h): a token that a
// registration ("player/push/registration" answered 200) named can be sent
// messages with POST /devserver/push {"token": T, "message": {"from",
// "title", "body"}} (404 for an unknown token); the device fetches them
// with POST /devserver/push/poll {"token": T}.
//
// Each request is logged as one line "devserver: POST /path -> 200" (token
// values never appear) and kept for tests. Threads: the server answers on
// its own threads; the calls below are safe from any thread.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace devserver {

struct SeenRequest {
  std::string method;
  std::string path;         // without the query
  std::string query;        // decoded "link" of a proxy request, else ""
  std::string body;
  std::string contentType;  // of the request
  std::string tokenName;    // the configured token it carried ("plimsaToken"), "" for none or a wrong one
  int status = 0;           // the status answered; 0 for a dropped connection
};

// One request a tracking endpoint received.
struct TrackedRequest {
  std::string endpoint;  // "tracking/event"
  nlohmann::json body;   // the parsed body, null when it was not JSON
  int status = 0;        // the status answered; 0 for a dropped connection
};

class Server {
 public:
  explicit Server(std::string contentDir);
  // Stops the server, cutting short any delayed answer.
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Keeps the social store (access tokens, cloud records, messages; see
  // social.h) in that file as well as in memory, so a restarted server goes
  // on where it stopped. Only before Start; "" keeps it in memory only.
  void SetStoreFile(std::string path);

  // Binds 127.0.0.1:port (0 picks a free port) and serves on threads of its
  // own. False, with error set, when the port cannot be bound or the content
  // folder has no readable server.json.
  bool Start(int port, std::string& error);
  void Stop();
  bool IsRunning() const;

  int Port() const;
  // "http://127.0.0.1:<port>/"
  std::string BaseUrl() const;

  // Requests answered so far, oldest first.
  std::vector<SeenRequest> Requests() const;
  // How many requests named this path ("/player/auth/v2").
  int Count(std::string_view path) const;
  // Also forgets the tracking records and restarts the "times" counts.
  void ClearRequests();

  // What the tracking endpoints received, oldest first; only those of
  // endpoint ("tracking/impression") when it is given.
  std::vector<TrackedRequest> Tracked(std::string_view endpoint = {}) const;

  // Where the request lines go; standard output by default, an empty
  // function silences them.
  void SetLog(std::function<void(const std::string&)> log);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A PNG picture of width x height pixels in square cells of cell pixels,
// coloured with colours ("#RRGGBB") in turn; the cross-promotion reads such
// sprite sheets. Empty for sizes outside 1..4096.
std::string MakePicture(int width, int height, int cell, const std::vector<std::string>& colours);

// A PNG sprite sheet of columns x rows square cells of cell pixels: one
// looping animation of a glazed doughnut in the icing colour ("#RRGGBB"),
// frames left to right, top row first. Empty for cells under 8 pixels or
// sheets over 4096 pixels a side. The cross-promotion's packaged picture
// and the "food" pictures of the content folder are such sheets.
std::string MakeFoodSheet(int columns, int rows, int cell, const std::string& icing);

}  // namespace devserver
