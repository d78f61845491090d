/*
 * Checks that query values, credentials and header values stay out of the HTTP log while enough of
 * each address remains to recognise the request. One test gives UrlForLog a table of addresses;
 * the other runs exchanges that carry a known token and searches the captured lines for it.
 */
#include <gtest/gtest.h>

#include "platform/http/http.h"
#include "platform/log/log.h"
#include "tests/support/support.h"

using testsupport::QuietConsole;
using testsupport::TestServer;

namespace http = platform::http;

TEST(HttpLog, UrlsLoseTheirQueryValuesAndCredentials) {
  struct Case {
    std::string url;
    std::string logged;
  };
  // A query name stays and its value becomes *. A part without = may itself be a value, so ?k
  // turns into ?*. The fragment goes too, and in a@b@h the host starts after the last @. CR and LF
  // each become ?, so an address cannot begin a log line of its own.
  const std::vector<Case> cases = {
      {"https://api.example/player/auth/v2", "https://api.example/player/auth/v2"},
      {"https://api.example/game/proxy?link=https://cdn.example/c.json", "https://api.example/game/proxy?link=*"},
      {"https://h/x?token=abc&v=2#top", "https://h/x?token=*&v=*"},
      {"https://user:secret@h:8443/x?k", "https://h:8443/x?*"},
      {"https://a@b@h/", "https://h/"},
      {"http://h/x?", "http://h/x?"},
      {"http://h/x?a=1&&b=", "http://h/x?a=*&&b=*"},
      {"http://h?only=1", "http://h?only=*"},
      {"http://h/a\r\nHTTP: forged line", "http://h/a??HTTP: forged line"},
      {"no scheme?x=1", "no scheme?x=*"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(http::UrlForLog(c.url), c.logged) << c.url;
}

TEST(HttpLog, NoTokenReachesTheLog) {
  TestServer server;
  http::Client client;
  QuietConsole quiet;
  platform::log::Capture capture;
  const std::string token = "tok-7f3a9c";

  // One success, one error status and one cut-off answer, so that the lines logged for each
  // outcome are searched.
  const std::vector<std::pair<std::string, std::string>> exchanges = {
      {"POST", "/echo"}, {"GET", "/status/500"}, {"GET", "/truncated"}};
  for (const auto& [method, path] : exchanges) {
    http::Request request(method, server.Url(path) + "?pluid=" + token + "&sig=" + token);
    request.SetHeader("X-Game-Token", token);
    request.SetBody("{\"token\":\"" + token + "\"}");
    request.SetTimeoutSeconds(5);
    http::PerformBlocking(request, client);
  }
  // Not sent: the newline makes SetHeader refuse the value, and the warning must name the header
  // without quoting the value.
  http::Request refused("GET", server.Url("/echo"));
  refused.SetHeader("X-Game-Token", token + "\n");

  EXPECT_TRUE(capture.Contains("HTTP: POST " + server.Url("/echo") + "?pluid=*&sig=*"));
  EXPECT_TRUE(capture.Contains("HTTP: GET " + server.Url("/status/500") + "?pluid=*&sig=* failed (ProtocolError)"));
  EXPECT_TRUE(capture.Contains("failed (ConnectionError): Transferred a partial file"));
  EXPECT_TRUE(capture.Contains("HTTP: header X-Game-Token refused"));
  for (const platform::log::Line& line : capture.Lines()) {
    EXPECT_TRUE(line.text.starts_with("HTTP: ")) << line.text;
    EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
  }
}
