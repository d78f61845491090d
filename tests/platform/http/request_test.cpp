/*
 * Takes requests from setup to result against a server inside the test process. Most tests prepare
 * a request, run it with PerformBlocking and compare two sides: the result, status, error and text
 * that the request reports, and what the server recorded as having arrived. An error status is a
 * ProtocolError, a failed or cut-off exchange a ConnectionError, and an answer over the size cap a
 * DataProcessingError. Setup has to come before Send, and a request serves for a single exchange.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "platform/http/http.h"
#include "platform/log/log.h"
#include "tests/support/support.h"

using testsupport::TempFolder;
using testsupport::QuietConsole;
using testsupport::TestServer;
using testsupport::SeenRequest;
using testsupport::Pattern;
using testsupport::RefusingPort;

namespace http = platform::http;
using http::Result;

namespace {

// googletest builds a new fixture for each test, so the server's record starts empty, which the
// tests that count requests rely on. The server is declared first and therefore outlives the
// client.
class HttpRequest : public ::testing::Test {
 protected:
  TestServer server;
  http::Client client;
  QuietConsole quiet;
};

}  // namespace

TEST_F(HttpRequest, CarriesHeadersOutAndBringsAnswerAndItsHeadersBack) {
  http::Request request("GET", server.Url("/echo"));
  ASSERT_TRUE(request.SetHeader("X-Game-Token", "abc123"));
  ASSERT_TRUE(request.SetHeader("X-Empty", ""));
  ASSERT_TRUE(request.SetHeader("x-game-token", "replaced"));  // same name, any case
  ASSERT_TRUE(request.SetHeader("Accept", "text/plain"));
  // Replacing a header keeps its place and the spelling it was first given, so the list still
  // starts with X-Game-Token. An empty value is kept as a header of its own and does not remove
  // the name.
  EXPECT_EQ(request.Headers(), (std::vector<http::Header>{
                                   {"X-Game-Token", "replaced"}, {"X-Empty", ""}, {"Accept", "text/plain"}}));
  http::PerformBlocking(request, client);

  EXPECT_TRUE(request.IsDone());
  EXPECT_EQ(request.GetResult(), Result::Success) << request.Error();
  EXPECT_EQ(request.ResponseCode(), 200);
  EXPECT_EQ(request.Error(), "");
  EXPECT_EQ(request.ResponseHeader("x-method"), "GET");
  EXPECT_EQ(request.ResponseHeader("CONTENT-TYPE"), "text/plain");
  // nullopt keeps a header that did not arrive apart from one that arrived empty.
  EXPECT_EQ(request.ResponseHeader("X-Not-Sent"), std::nullopt);

  SeenRequest seen = server.LastSeen();
  EXPECT_EQ(seen.Header("X-Game-Token"), "replaced");
  EXPECT_EQ(seen.HeaderCount("X-Game-Token"), 1u);
  EXPECT_EQ(seen.Header("Accept"), "text/plain");
  EXPECT_EQ(seen.HeaderCount("Expect"), 0u);
}

TEST_F(HttpRequest, SendsEachMethodWithItsRawBody) {
  struct Case {
    const char* method;
    std::string body;
    const char* contentType;  // set by the caller, or nullptr
    std::string expectedContentType;
  };
  // The length is passed because the literal starts with a NUL, where the plain constructor would
  // stop and give an empty string. 13 is three leading bytes, seven of JSON, CR, LF and the
  // closing NUL.
  const std::string binary("\x00\x01\xff{\"a\":1}\r\n\x00", 13);
  // A body without a type from the caller goes out as application/octet-stream, and an empty body
  // carries no Content-Type at all.
  const std::vector<Case> cases = {
      {"GET", "", nullptr, "<missing>"},
      {"POST", R"({"plUid":"","country":"DE"})", "application/json", "application/json"},
      {"POST", binary, nullptr, "application/octet-stream"},
      {"POST", "", nullptr, "<missing>"},
      {"PUT", "put body", "text/plain", "text/plain"},
      {"PUT", "", nullptr, "<missing>"},
      {"PATCH", "{}", "application/json", "application/json"},
      {"DELETE", "", nullptr, "<missing>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " with " + std::to_string(c.body.size()) + " body bytes");
    http::Request request(c.method, server.Url("/echo"));
    request.SetBody(c.body);
    if (c.contentType != nullptr) request.SetHeader("Content-Type", c.contentType);
    http::PerformBlocking(request, client);

    ASSERT_EQ(request.GetResult(), Result::Success) << request.Error();
    SeenRequest seen = server.LastSeen();
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.body, c.body);
    EXPECT_EQ(seen.Header("Content-Type"), c.expectedContentType);
    // An empty POST, PUT or DELETE still has to announce a Content-Length of 0. A GET is left out
    // because it carries no body here.
    if (std::string(c.method) != "GET") {
      EXPECT_EQ(seen.Header("Content-Length"), std::to_string(c.body.size()));
    }
    // The body has now travelled both ways, so a match shows that NUL and line-end bytes survive
    // sending as well as receiving.
    EXPECT_EQ(request.Text(), c.body);
    EXPECT_EQ(request.Bytes().size(), c.body.size());
    EXPECT_EQ(request.ResponseHeader("X-Method"), c.method);
  }
}

TEST_F(HttpRequest, ClassifiesTheStatusOfTheAnswer) {
  struct Case {
    int status;
    Result result;
    std::string error;
    std::string text;
  };
  // 399 and 400 pin the boundary between success and ProtocolError. The error of a failed status
  // is the status line itself.
  const std::vector<Case> cases = {
      {200, Result::Success, "", "status 200"},
      {201, Result::Success, "", "status 201"},
      {204, Result::Success, "", ""},
      {302, Result::Success, "", "status 302"},  // redirects are not followed unless asked
      {399, Result::Success, "", "status 399"},
      {400, Result::ProtocolError, "HTTP/1.1 400 Bad Request", "status 400"},
      {404, Result::ProtocolError, "HTTP/1.1 404 Not Found", "status 404"},
      {500, Result::ProtocolError, "HTTP/1.1 500 Internal Server Error", "status 500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    http::Request request("GET", server.Url("/status/" + std::to_string(c.status)));
    http::PerformBlocking(request, client);
    EXPECT_EQ(request.GetResult(), c.result) << http::ResultName(request.GetResult());
    EXPECT_EQ(request.ResponseCode(), c.status);
    EXPECT_EQ(request.Error(), c.error);
    EXPECT_EQ(request.Text(), c.text);  // an error page is kept for the caller's log
  }
}

TEST_F(HttpRequest, FollowsRedirectsOnlyWhenAsked) {
  http::Request stays("GET", server.Url("/redirect"));
  http::PerformBlocking(stays, client);
  EXPECT_EQ(stays.GetResult(), Result::Success);
  EXPECT_EQ(stays.ResponseCode(), 302);
  EXPECT_EQ(stays.ResponseHeader("Location"), "/echo");

  http::Request follows("GET", server.Url("/redirect"));
  follows.SetFollowRedirects(true);
  http::PerformBlocking(follows, client);
  EXPECT_EQ(follows.GetResult(), Result::Success);
  EXPECT_EQ(follows.ResponseCode(), 200);
  EXPECT_EQ(follows.ResponseHeader("X-Method"), "GET");  // headers of the last answer only
  EXPECT_EQ(follows.ResponseHeader("Location"), std::nullopt);
  // The final path shows that the second exchange really reached the server.
  EXPECT_EQ(server.LastSeen().path, "/echo");
}

TEST_F(HttpRequest, ARefusedConnectionIsAConnectionError) {
  RefusingPort port;
  http::Request request("POST", port.Url("/echo"));
  request.SetBody("{}");
  request.SetTimeoutSeconds(5);
  http::PerformBlocking(request, client);
  EXPECT_EQ(request.GetResult(), Result::ConnectionError);
  // No status line arrived, so the code stays 0, which tells this failure apart from an error
  // status.
  EXPECT_EQ(request.ResponseCode(), 0);
  EXPECT_EQ(request.Error(), "Couldn't connect to server");
}

TEST_F(HttpRequest, ASlowAnswerFailsAfterTheTimeOut) {
  // The one test that waits in real time: the time-out is the point.
  http::Request request("GET", server.Url("/slow"));
  request.SetTimeoutSeconds(1);
  http::PerformBlocking(request, client);
  EXPECT_EQ(request.GetResult(), Result::ConnectionError);
  EXPECT_EQ(request.Error(), "Timeout was reached");
  EXPECT_EQ(request.ResponseCode(), 0);
  EXPECT_EQ(request.Text(), "");
}

TEST_F(HttpRequest, AnAnswerOverTheCapFailsWithoutKeepingAPart) {
  const size_t cap = http::DEFAULT_MAX_ANSWER_BYTES;
  struct Case {
    std::string path;  // with and without an announced length
    size_t maxBytes;   // 0: the default
    Result result;
  };
  // The cap is inclusive: exactly cap bytes pass and one more fails, with or without an announced
  // length. The fifth case asks for the same size as the first but passes, because its own cap is
  // one byte higher.
  const std::vector<Case> cases = {
      {"/bytes/" + std::to_string(cap + 1), 0, Result::DataProcessingError},
      {"/chunked/" + std::to_string(cap + 1), 0, Result::DataProcessingError},
      {"/bytes/" + std::to_string(cap), 0, Result::Success},
      {"/chunked/" + std::to_string(cap), 0, Result::Success},
      {"/bytes/" + std::to_string(cap + 1), cap + 1, Result::Success},
      {"/chunked/5000", 4999, Result::DataProcessingError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " capped at " + std::to_string(c.maxBytes));
    http::Request request("GET", server.Url(c.path));
    request.SetMaxAnswerBytes(c.maxBytes);
    http::PerformBlocking(request, client);
    ASSERT_EQ(request.GetResult(), c.result) << request.Error();
    if (c.result == Result::Success) {
      // The expected size is read back from the path, from the digits after the last slash:
      // /chunked/5000 would give 5000.
      EXPECT_EQ(request.Text(), Pattern(std::stoul(c.path.substr(c.path.rfind('/') + 1))));
    } else {
      size_t limit = c.maxBytes == 0 ? cap : c.maxBytes;
      EXPECT_EQ(request.Error(), "answer larger than " + std::to_string(limit) + " bytes");
      EXPECT_EQ(request.Text(), "");
      // At most, not exactly: an answer comes in pieces, and a piece that would pass the limit
      // must not be counted.
      EXPECT_LE(request.ReceivedBytes(), limit);
    }
  }
}

TEST_F(HttpRequest, ACutOffAnswerIsAConnectionErrorWithNoText) {
  http::Request request("GET", server.Url("/truncated"));
  http::PerformBlocking(request, client);
  EXPECT_EQ(request.GetResult(), Result::ConnectionError);
  EXPECT_EQ(request.Error(), "Transferred a partial file");
  // Bytes that came before the hang-up are dropped, so a caller cannot take a part for the whole
  // answer.
  EXPECT_EQ(request.Text(), "");
}

TEST_F(HttpRequest, SpeaksOnlyHttpAndHttps) {
  TempFolder dir;
  // The file exists and has contents, so an empty Text() below means the scheme was refused, not
  // that there was nothing to read.
  std::string secretFile = dir.Path("private.txt");
  std::ofstream(secretFile) << "not for the network";
  server.SetFileTarget("file://" + secretFile);

  struct Case {
    std::string url;
    bool follow;
  };
  // The ftp address uses the test server's port, so something is listening there and the refusal
  // is not for want of a peer. The last address is plain http and turns into file: only through
  // the redirect, so a check of the first address alone would miss it.
  const std::vector<Case> cases = {
      {"file://" + secretFile, false},
      {"ftp://127.0.0.1:" + std::to_string(server.Port()) + "/x", false},
      {server.Url("/redirect-to-file"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    http::Request request("GET", c.url);
    request.SetFollowRedirects(c.follow);
    http::PerformBlocking(request, client);
    EXPECT_EQ(request.GetResult(), Result::ConnectionError);
    EXPECT_EQ(request.Text(), "");
  }
}

TEST_F(HttpRequest, RefusesHeadersAndMethodsThatCouldSmuggleLines) {
  platform::log::Capture capture;
  http::Request request("GET", server.Url("/echo"));
  struct Case {
    std::string name;
    std::string value;
  };
  // A CR or LF would end the header line and start another, whether it sits in the name or in the
  // value. The explicit 3 keeps the NUL inside its string. A space is not allowed in a header
  // name, and neither is an empty name.
  const std::vector<Case> refused = {
      {"X-Token", "a\r\nX-Injected: 1"},
      {"X-Token", "a\nX-Injected: 1"},
      {"X-Token", std::string("a\0b", 3)},
      {"X-Injected: 1\r\nX-Token", "a"},
      {"Bad Name", "a"},
      {"", "a"},
  };
  for (const Case& c : refused) EXPECT_FALSE(request.SetHeader(c.name, c.value)) << c.name;
  EXPECT_TRUE(request.Headers().empty());
  EXPECT_EQ(capture.Count("HTTP: header"), static_cast<int>(refused.size()));
  // Refused headers do not spoil the request: it is still sent, without them.
  http::PerformBlocking(request, client);
  EXPECT_EQ(request.GetResult(), Result::Success);
  EXPECT_EQ(server.LastSeen().HeaderCount("X-Injected"), 0u);

  // The method opens the request line, so line breaks in it could write out a whole request of
  // their own.
  http::Request badMethod("GET /echo HTTP/1.1\r\nX-Injected: 1\r\n\r\nGET", server.Url("/echo"));
  // The earlier request is already on record, so the count is taken here and compared after Send.
  size_t seenBefore = server.Seen().size();
  badMethod.Send(client);
  EXPECT_TRUE(badMethod.IsDone());  // refused before anything went out
  EXPECT_EQ(badMethod.GetResult(), Result::ConnectionError);
  EXPECT_EQ(badMethod.Error(), "invalid method");
  EXPECT_EQ(server.Seen().size(), seenBefore);
}

TEST_F(HttpRequest, IsSentOnceAndIgnoresSetUpAfterSend) {
  platform::log::Capture capture;
  http::Request request("POST", server.Url("/echo"));
  request.SetBody("first");
  request.Send(client);
  // Send fixes what goes out. The new body, the new address and the late header are each dropped
  // with a warning, which makes the three counted below.
  request.SetBody("second");
  request.SetUrl(server.Url("/status/500"));
  EXPECT_FALSE(request.SetHeader("X-Late", "1"));
  request.Send(client);
  // The second Send already accounts for the one "sent twice" expected below, so PerformBlocking
  // has to finish the request under way without sending it again.
  http::PerformBlocking(request, client);
  EXPECT_EQ(request.GetResult(), Result::Success);
  EXPECT_EQ(request.Text(), "first");
  EXPECT_EQ(server.Seen().size(), 1u);
  EXPECT_EQ(capture.Count("set after Send; ignored"), 3);
  EXPECT_EQ(capture.Count("sent twice"), 1);
}

// The answer comes from a free function, not from a request or client, and each loopback exchange
// replaces it. The order served, refused, error status makes it go from true to false and back, so
// each check has to follow its own exchange directly.
TEST_F(HttpRequest, RemembersWhetherTheLatestLoopbackExchangeWasAnswered) {
  http::Request served("GET", server.Url("/echo"));
  http::PerformBlocking(served, client);
  EXPECT_EQ(http::LastLoopbackAnswer(), std::optional<bool>(true));

  RefusingPort port;
  http::Request refused("GET", port.Url());
  refused.SetTimeoutSeconds(5);
  http::PerformBlocking(refused, client);
  EXPECT_EQ(http::LastLoopbackAnswer(), std::optional<bool>(false));

  http::Request error("GET", server.Url("/status/500"));  // an error status is still an answer
  http::PerformBlocking(error, client);
  EXPECT_EQ(http::LastLoopbackAnswer(), std::optional<bool>(true));
}
