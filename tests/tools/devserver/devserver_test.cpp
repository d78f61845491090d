// The development back-end in-process: tokens, answers, files, the proxy,
// faults, and content edits while it runs.

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/http/http.h"
#include "platform/log/log.h"
#include "tools/devserver/devserver.h"
#include "tests/support/support.h"

using testsupport::TempFolder;

namespace http = platform::http;
using nlohmann::json;

namespace {

// Every byte but letters and digits as %XX, as a query value.
std::string Escaped(const std::string& text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because isalnum needs a non-negative value and c >> 4 must be a valid index for
  // bytes above 127. A colon is 0x3A and becomes %3A.
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

// What a test needs from a finished request, copied out because the Request itself is local to
// Send.
struct Reply {
  http::Result result;
  long status;
  std::string text;
  std::string contentType;
};

}  // namespace

// Fixture that runs a real server on a folder of its own and talks to it over HTTP. A test changes
// content, calls Write and sends its next request without a restart, since the server is expected
// to follow edits to server.json.
class DevServer : public ::testing::Test {
 protected:
  DevServer() : server(site.Path()) {
    platform::log::SetConsoleEnabled(false);
    content = {
        {"tokens", {{"plimsaToken", "tok-a"}, {"plimsaToken_android", "tok-b"}}},
        {"endpoints",
         {{"player/auth/v2", {{"token", "plimsaToken"}, {"answer", {{"pluid", "p-1"}}}}},
          {"game/config", {{"token", "plimsaToken_android"}, {"answer", {{"message", "{base}files/c.json"}}}}},
          {"player/data/fetch", {{"token", "plimsaToken_android"}, {"answerFile", "answers/fetch.json"}}}}},
        {"files",
         {{"files/c.json", {{"file", "files/c.json"}}},
          {"files/inline.json", {{"json", {{"cfgId", "inline"}}}}},
          {"files/sheet.png", {{"picture", {{"width", 512}, {"height", 256}, {"cell", 256}, {"colors", {"#ff0000"}}}}}}}},
    };
    // An ofstream creates files but not folders, so both folders have to exist before the writes
    // below.
    std::filesystem::create_directories(site.Path("files"));
    std::filesystem::create_directories(site.Path("answers"));
    std::ofstream(site.Path("files/c.json")) << R"({"cfgId": "from-file", "self": "{base}"})";
    std::ofstream(site.Path("answers/fetch.json")) << R"({"data": "{}"})";
    // server.json must be on disk before Start, which refuses a folder without it.
    Write();
    // Set before Start so that no line is missed. The lock is there because the server may log
    // from another thread while the test reads lines.
    server.SetLog([this](const std::string& line) {
      std::lock_guard lock(linesMutex);
      lines.push_back(line);
    });
    std::string error;
    // Port 0 asks for any free port, so tests can run side by side; requests find it through
    // BaseUrl. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
    // constructor.
    EXPECT_TRUE(server.Start(0, error)) << error;
  }
  ~DevServer() override {
    // The log callback uses linesMutex and lines, which are declared after server and so destroyed
    // before it. The server therefore has to stop while they still exist.
    server.Stop();
    platform::log::SetConsoleEnabled(true);
  }

  // The temporary stream truncates the old file and closes at the end of the statement, so the new
  // text is complete before the caller sends its next request.
  void Write() { std::ofstream(site.Path("server.json")) << content.dump(2); }

  // Sends one request and blocks until it ends. A token of nullopt leaves the header out, which is
  // a different case from an empty string, and body is used for POST only.
  Reply Send(const std::string& method, const std::string& path, std::optional<std::string> token = std::nullopt,
             const std::string& body = "{}") {
    http::Request request(method, server.BaseUrl() + path);
    if (token) request.SetHeader("Plimsa-Token", *token);
    if (method == "POST") {
      request.SetBody(body);
      request.SetHeader("Content-Type", "application/json");
    }
    // Keeps a server that never answers from hanging the whole test run.
    request.SetTimeoutSeconds(10);
    http::PerformBlocking(request, client);
    return {request.GetResult(), request.ResponseCode(), request.Text(),
            request.ResponseHeader("Content-Type").value_or("")};
  }

  // Returns a copy made under the lock, so a caller can walk it while the server goes on logging.
  std::vector<std::string> Lines() {
    std::lock_guard lock(linesMutex);
    return lines;
  }

  // Declared before server, whose constructor takes this folder's path; members are built in the
  // order of declaration.
  TempFolder site;
  // The model of server.json. A change here reaches the server only through Write.
  json content;
  devserver::Server server;
  http::Client client;
  std::mutex linesMutex;
  std::vector<std::string> lines;
};

TEST_F(DevServer, ChecksTheTokenOfEachEndpoint) {
  struct Case {
    const char* path;
    std::optional<std::string> token;
    long status;
    // The name of the token that was recognised, even when it belongs to another endpoint: tok-b
    // sent to player/auth/v2 is refused with 401 but recorded as plimsaToken_android. An unknown
    // or missing token gives an empty name.
    const char* tokenName;
  };
  const std::vector<Case> cases = {
      {"player/auth/v2", "tok-a", 200, "plimsaToken"},
      {"player/auth/v2", std::nullopt, 401, ""},
      {"player/auth/v2", "", 401, ""},
      {"player/auth/v2", "TOK-A", 401, ""},
      {"player/auth/v2", "tok-a2", 401, ""},
      {"player/auth/v2", "tok-b", 401, "plimsaToken_android"},  // the other endpoint's token
      {"game/config", "tok-b", 200, "plimsaToken_android"},
      {"game/config", "tok-a", 401, "plimsaToken"},
      {"no/such/endpoint", "tok-a", 404, "plimsaToken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " with " + (c.token ? "\"" + *c.token + "\"" : "no token"));
    // Leaves exactly one recorded request per case, so seen[0] is the one just sent.
    server.ClearRequests();
    Reply reply = Send("POST", c.path, c.token, R"({"plUid":"x"})");
    EXPECT_EQ(reply.status, c.status);
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].tokenName, c.tokenName);
    EXPECT_EQ(seen[0].body, R"({"plUid":"x"})");
    EXPECT_EQ(seen[0].status, c.status);
  }
  for (const std::string& line : Lines()) {
    // Both configured values start with tok-, so this finds either of them, and the near miss
    // tok-a2 as well.
    EXPECT_EQ(line.find("tok-"), std::string::npos) << "a token in the log: " << line;
    // Searching backwards from position 0 can match only at the start, which makes this a
    // starts-with test.
    EXPECT_EQ(line.rfind("devserver: POST /", 0), 0u) << line;
  }
}

TEST_F(DevServer, AnswersFromTheContentWithItsOwnAddressFilledIn) {
  Reply config = Send("POST", "game/config", "tok-b");
  EXPECT_EQ(config.status, 200);
  // BaseUrl ends in a slash, so {base}files/c.json in the content becomes a complete address.
  EXPECT_EQ(json::parse(config.text)["message"], server.BaseUrl() + "files/c.json");
  EXPECT_EQ(config.contentType, "application/json");

  Reply fetch = Send("POST", "player/data/fetch", "tok-b");
  // The value of data is a string that holds JSON text, not an object. Its bare braces must come
  // through the filling in of {base} unchanged.
  EXPECT_EQ(json::parse(fetch.text), json({{"data", "{}"}}));

  Reply file = Send("GET", "files/c.json");
  EXPECT_EQ(json::parse(file.text)["self"], server.BaseUrl());
  EXPECT_EQ(json::parse(Send("GET", "files/inline.json").text)["cfgId"], "inline");
  EXPECT_EQ(Send("GET", "files/missing.json").status, 404);
  EXPECT_EQ(Send("GET", "../server.json").status, 404);
  // The game/config answer only names this file; the single GET above is what counts. Count takes
  // the path with its leading slash.
  EXPECT_EQ(server.Count("/files/c.json"), 1);
}

TEST_F(DevServer, DrawsPicturesAsPng) {
  Reply picture = Send("GET", "files/sheet.png");
  ASSERT_EQ(picture.status, 200);
  EXPECT_EQ(picture.contentType, "image/png");
  int width = 0, height = 0, channels = 0;
  // Reads the size from the image header without decoding the pixels.
  ASSERT_TRUE(stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(picture.text.data()),
                                    static_cast<int>(picture.text.size()), &width, &height, &channels));
  EXPECT_EQ(width, 512);
  EXPECT_EQ(height, 256);
  // A side of 0 and a side of 5000 both yield no bytes at all.
  EXPECT_TRUE(devserver::MakePicture(0, 10, 10, {}).empty());
  EXPECT_TRUE(devserver::MakePicture(5000, 10, 10, {}).empty());
}

TEST_F(DevServer, TheProxyServesOnlyItsOwnFilesAndIgnoresTheirFaults) {
  // The fault belongs to the file's own entry: asked for directly the file answers 500, while the
  // same file through the proxy answers 200.
  content["files"]["files/c.json"]["fault"] = {{"status", 500}};
  Write();
  EXPECT_EQ(Send("GET", "files/c.json").status, 500);
  std::string own = server.BaseUrl() + "files/c.json?sig=1&v=2";
  // The link has a ? and an & of its own, so it is escaped to travel as one query value.
  Reply proxied = Send("GET", "game/proxy?link=" + Escaped(own));
  EXPECT_EQ(proxied.status, 200);
  EXPECT_EQ(json::parse(proxied.text)["cfgId"], "from-file");
  // For a proxied request the record holds the decoded link, including its own sig and v
  // parameters.
  EXPECT_EQ(server.Requests().back().query, own);

  EXPECT_EQ(Send("GET", "game/proxy?link=http%3A%2F%2Fexample.org%2Fc.json").status, 404);
  // The proxy has a fault entry of its own. The file still carries its 500 here, so a 502 shows
  // that the proxy's fault was the one applied.
  content["proxy"] = {{"fault", {{"status", 502}}}};
  Write();
  EXPECT_EQ(Send("GET", "game/proxy?link=" + server.BaseUrl() + "files/c.json").status, 502);
}

TEST_F(DevServer, InjectsFaultsPerEntry) {
  struct Case {
    const char* why;
    json fault;
    // The client's verdict, checked apart from the HTTP code because the two can disagree: a
    // dropped connection still reports status 200 but ends as ConnectionError, since the headers
    // had arrived before the body failed.
    http::Result result;
    long status;
  };
  const std::vector<Case> cases = {
      {"another status", {{"status", 503}}, http::Result::ProtocolError, 503},
      {"no content", {{"status", 204}}, http::Result::Success, 204},
      {"dropped connection", {{"drop", true}}, http::Result::ConnectionError, 200},
      {"malformed body", {{"malformed", true}}, http::Result::Success, 200},
      {"oversized body", {{"oversizedBytes", 5 * 1024 * 1024}}, http::Result::DataProcessingError, 200},
      {"body cut in half", {{"truncated", true}}, http::Result::ConnectionError, 200},
      {"slow drip", {{"dripMs", 2}, {"dripBytes", 3}}, http::Result::Success, 200},
      {"wrong content type", {{"contentType", "text/html"}}, http::Result::Success, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Assigns the whole fault object, so no key of the previous case stays behind.
    content["endpoints"]["game/config"]["fault"] = c.fault;
    Write();
    Reply reply = Send("POST", "game/config", "tok-b");
    EXPECT_EQ(reply.result, c.result);
    EXPECT_EQ(reply.status, c.status);
    if (c.fault.contains("malformed")) {
      // With exceptions off, parse returns a discarded value for bad JSON, which is the outcome
      // wanted here.
      EXPECT_TRUE(json::parse(reply.text, nullptr, false).is_discarded()) << reply.text;
    }
    if (c.fault.contains("status") && c.status == 204) {
      EXPECT_EQ(reply.text, "");
    }
    // What the endpoint answers when nothing is wrong, with {base} already filled in.
    const json whole = {{"message", server.BaseUrl() + "files/c.json"}};
    if (c.fault.contains("truncated")) {
      // The compact dump has no spare spaces, so a shorter body cannot be the whole answer.
      EXPECT_LT(reply.text.size(), whole.dump().size()) << reply.text;
    }
    if (c.fault.contains("dripMs")) {
      // Slow, but whole and unchanged.
      EXPECT_EQ(json::parse(reply.text, nullptr, false), whole);
    }
    if (c.fault.contains("contentType")) {
      EXPECT_EQ(reply.contentType, "text/html");
      EXPECT_FALSE(json::parse(reply.text, nullptr, false).is_discarded()) << "only the type is wrong";
    }
  }
  // Just below the client's cap the oversized answer arrives whole and is still JSON.
  content["endpoints"]["game/config"]["fault"] = {{"oversizedBytes", 1000}};
  Write();
  Reply big = Send("POST", "game/config", "tok-b");
  // oversizedBytes is the size of the whole body, not an amount added to the answer.
  EXPECT_EQ(big.text.size(), 1000u);
  EXPECT_FALSE(json::parse(big.text, nullptr, false).is_discarded());
}

TEST_F(DevServer, DelaysAnAnswerByTheGivenTime) {
  content["endpoints"]["game/config"]["fault"] = {{"delayMs", 300}};
  Write();
  // A steady clock is not moved by changes to the system time, so the difference is real elapsed
  // time.
  auto start = std::chrono::steady_clock::now();
  Reply reply = Send("POST", "game/config", "tok-b");
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(reply.status, 200);
  // Only a lower bound is checked, as the request itself adds an unknown amount to the 300 ms.
  EXPECT_GE(waited, 0.3);
}

TEST_F(DevServer, FollowsContentEditsAndReportsBrokenContent) {
  // The server is already running, so this answer can only come from reading the edited file.
  content["endpoints"]["game/config"]["answer"] = {{"message", "changed"}};
  Write();
  EXPECT_EQ(json::parse(Send("POST", "game/config", "tok-b").text)["message"], "changed");

  // Content that no longer parses must give 500 rather than the last good answer, and the reason
  // must reach the log.
  std::ofstream(site.Path("server.json")) << "{ broken";
  EXPECT_EQ(Send("POST", "game/config", "tok-b").status, 500);
  bool reported = false;
  for (const std::string& line : Lines()) reported = reported || line.find("devserver: content: ") == 0;
  EXPECT_TRUE(reported);

  // The file is valid JSON again, but this answerFile points above the content folder, and the
  // request must still end in 500.
  content["endpoints"]["game/config"] = {{"token", "plimsaToken_android"}, {"answerFile", "../outside.json"}};
  Write();
  EXPECT_EQ(Send("POST", "game/config", "tok-b").status, 500);
}

TEST(DevServerStart, RefusesAFolderWithoutContentAndABusyPort) {
  platform::log::SetConsoleEnabled(false);
  TempFolder empty;
  devserver::Server none(empty.Path());
  std::string error;
  EXPECT_FALSE(none.Start(0, error));
  EXPECT_NE(error.find("server.json"), std::string::npos) << error;

  // An empty object is content enough to start, so the same folder now serves the second half of
  // the test.
  std::ofstream(empty.Path("server.json")) << "{}";
  devserver::Server first(empty.Path()), second(empty.Path());
  first.SetLog(nullptr);
  ASSERT_TRUE(first.Start(0, error)) << error;
  // Cleared so that the text checked below can only come from the second server.
  error.clear();
  // The first server still holds this port, which is what makes the second one fail.
  EXPECT_FALSE(second.Start(first.Port(), error));
  EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
  platform::log::SetConsoleEnabled(true);
}

// ---- Tracking endpoints ---------------------------------------------------------------------

class DevServerTracking : public DevServer {
 protected:
  // The base constructor has already started the server, so these endpoints reach it as an edit of
  // live content.
  DevServerTracking() {
    for (const char* endpoint : {"tracking/event", "tracking/xpromo", "tracking/impression"})
      content["endpoints"][endpoint] = {{"token", "plimsaToken"}, {"answer", {{"message", "ok"}}}};
    Write();
  }

  // Batch(2) holds the events e0 and e1. Batch(0) still has subMessages as an empty array, so it
  // is refused for its count and not for a missing list.
  static std::string Batch(int events) {
    json batch = {{"bundleId", "b"}, {"subMessages", json::array()}};
    for (int i = 0; i < events; ++i) batch["subMessages"].push_back({{"eventName", "e" + std::to_string(i)}});
    return batch.dump();
  }
};

TEST_F(DevServerTracking, ChecksAndRecordsWhatTheTrackingEndpointsReceive) {
  struct Case {
    const char* endpoint;
    std::string body;
    long status;
    const char* fault;  // in the answer's message and the request line
  };
  const std::vector<Case> cases = {
      {"tracking/event", Batch(1), 200, ""},
      {"tracking/event", Batch(5), 200, ""},
      {"tracking/xpromo", Batch(2), 200, ""},
      {"tracking/event", Batch(6), 400, "a batch holds 1 to 5 events, not 6"},
      {"tracking/event", Batch(0), 400, "a batch holds 1 to 5 events, not 0"},
      {"tracking/event", R"({"subMessages": [{"value": "1"}]})", 400, "every event of a batch needs a text eventName"},
      {"tracking/xpromo", "<not json", 400, "the body is not a JSON object"},
      {"tracking/impression", R"({"adUnitId": "u", "revenue": 0.01})", 200, ""},
      {"tracking/impression", R"({"adUnitId": "u", "revenue": "0.01"})", 400, "an impression needs a number revenue"},
      {"tracking/impression", R"({"revenue": 1})", 400, "an impression needs a text adUnitId"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.endpoint) + " " + c.body);
    server.ClearRequests();
    Reply reply = Send("POST", c.endpoint, "tok-a", c.body);
    EXPECT_EQ(reply.status, c.status);
    std::vector<devserver::TrackedRequest> tracked = server.Tracked(c.endpoint);
    // A request whose body is refused with 400 is still recorded; only one refused for its token
    // is not.
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_EQ(tracked[0].status, c.status);
    // A body that does not parse is recorded as null, which is what json() builds; others are
    // recorded as parsed.
    EXPECT_EQ(tracked[0].body, json::parse(c.body, nullptr, false).is_discarded() ? json() : json::parse(c.body));
    // An empty fault marks an accepted body, whose answer has no reason to check.
    if (*c.fault) {
      EXPECT_EQ(json::parse(reply.text).value("message", ""), c.fault);
      // Requests go out one at a time, so the newest line is this one's. The check relies on the
      // line being logged before the answer reaches the client.
      EXPECT_NE(Lines().back().find(c.fault), std::string::npos) << Lines().back();
    }
  }
  // A request without the token is refused and not recorded.
  server.ClearRequests();
  EXPECT_EQ(Send("POST", "tracking/event", std::nullopt, Batch(1)).status, 401);
  EXPECT_TRUE(server.Tracked().empty());
}

TEST_F(DevServerTracking, AFaultWithTimesHitsOnlyTheFirstRequests) {
  // times limits a fault to that many requests: of the four sent below the first two get 500 and
  // the others 200.
  content["endpoints"]["tracking/impression"]["fault"] = {{"status", 500}, {"times", 2}};
  Write();
  std::vector<long> statuses;
  for (int i = 0; i < 4; ++i) statuses.push_back(Send("POST", "tracking/impression", "tok-a", R"({"adUnitId":"u","revenue":1})").status);
  EXPECT_EQ(statuses, (std::vector<long>{500, 500, 200, 200}));

  server.ClearRequests();  // the count starts again
  EXPECT_EQ(Send("POST", "tracking/impression", "tok-a", R"({"adUnitId":"u","revenue":1})").status, 500);
}

TEST_F(DevServerTracking, TheDebugConsoleReadsTheRecordOverHttp) {
  // Before anything is tracked the record is an empty object. Later it maps each endpoint to a
  // list of its requests, and reading it takes no token.
  EXPECT_EQ(Send("GET", "devserver/tracking").text, "{}");
  Send("POST", "tracking/event", "tok-a", Batch(2));
  Send("POST", "tracking/impression", "tok-a", R"({"adUnitId":"u","revenue":1})");

  Reply reply = Send("GET", "devserver/tracking");
  EXPECT_EQ(reply.status, 200);
  json record = json::parse(reply.text);
  ASSERT_EQ(record["tracking/event"].size(), 1u);
  EXPECT_EQ(record["tracking/event"][0]["status"], 200);
  EXPECT_EQ(record["tracking/event"][0]["body"]["subMessages"].size(), 2u);
  EXPECT_EQ(record["tracking/impression"][0]["body"]["adUnitId"], "u");
}
