// The traffic log never writes credentials and is silent until switched on.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "net/TrafficLog.h"

namespace kelvane {
namespace {

TEST(RedactCredentials, HidesAuthorizationValuesUserInfoAndPasswordParameters) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Authorization: Basic dXNlcjpwYXNz", "Authorization: <redacted>"},
      {"GET / HTTP/1.0\r\nauthorization: Basic Og==\r\nConnection:Close",
       "GET / HTTP/1.0\r\nauthorization: <redacted>\r\nConnection:Close"},
      {"http://admin:secret@192.168.123.254/zero.htm", "http://<redacted>@192.168.123.254/zero.htm"},
      {"GET /cgi-bin/logi?rc=@&PS=kwzpo&rd=menu HTTP/1.0", "GET /cgi-bin/logi?rc=@&PS=<redacted>&rd=menu HTTP/1.0"},
      {"GET /cgi-bin/pass?rc=@&PA=old&Pa=new&P1=new&rd=atbox HTTP/1.0",
       "GET /cgi-bin/pass?rc=@&PA=<redacted>&Pa=<redacted>&P1=<redacted>&rd=atbox HTTP/1.0"},
      {"GET /cgi-bin/want?password=x HTTP/1.0", "GET /cgi-bin/want?password=<redacted> HTTP/1.0"},
      {"GET /zero.htm?rf=0004 HTTP/1.0", "GET /zero.htm?rf=0004 HTTP/1.0"},
      // A parameter without a value must not hide the secret after it.
      {"GET /cgi-bin/logi?rc&PS=kwzpo HTTP/1.0", "GET /cgi-bin/logi?rc&PS=<redacted> HTTP/1.0"},
      {"GET /a?x HTTP/1.0 /b?PS=kwzpo", "GET /a?x HTTP/1.0 /b?PS=<redacted>"},
      {"UDP sent 548 bytes to 127.0.0.1:67", "UDP sent 548 bytes to 127.0.0.1:67"},
      // Every secret field of the router's commands, by name.
      {"GET /cgi-bin/prim?rc=@&IU0=u&IW0=wanpw&IT0=s HTTP/1.0", "GET /cgi-bin/prim?rc=@&IU0=u&IW0=<redacted>&IT0=s HTTP/1.0"},
      {"GET /cgi-bin/wlap?RC=@&KM5=x&PK=wpa%20key HTTP/1.0", "GET /cgi-bin/wlap?RC=@&KM5=x&PK=<redacted> HTTP/1.0"},
      {"GET /cgi-bin/wlap?RC=@&ZS=129&ZO0=abcde HTTP/1.0", "GET /cgi-bin/wlap?RC=@&ZS=129&ZO0=<redacted> HTTP/1.0"},
      // A second URL that starts inside the first one's host part.
      {"http://a:b@h://c:d@host/", "http://<redacted>@h://<redacted>@host/"},
      {"x://u:p@y://v:q@z w://r:s@t", "x://<redacted>@y://<redacted>@z w://<redacted>@t"},
      {"http://u@v@h/", "http://<redacted>@h/"},
  };
  for (const auto& c : cases) EXPECT_EQ(RedactCredentials(c.in), c.out) << c.in;
}

// Redacting twice gives what redacting once gave, and no text marked secret
// survives, over many texts built from the pieces the redaction looks for.
TEST(RedactCredentials, IsIdempotentAndLeavesNoMarkedSecret) {
  const char* pieces[] = {"://", "@", "/", " ", "\r\n", "?", "&", "=", ":", "PS=", "IW0=", "PK=",
                          "Authorization:", "h", "u", "<redacted>", "SECRETA", "x"};
  // Found by fuzzing: a second URL hidden behind the first, and a redacted
  // value that held the "/" ending a host part.
  for (const char* text : {"=\rIW0=uu://&PS=://:&@", "://&hpass=/&@h@PS="}) {
    const std::string once = RedactCredentials(text);
    EXPECT_EQ(RedactCredentials(once), once) << text;
  }
  std::mt19937 random(12345);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(1, 14);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int i = length(random); i > 0; --i) text += pieces[pick(random)];
    const std::string once = RedactCredentials(text);
    ASSERT_EQ(RedactCredentials(once), once) << text;
  }
  // A secret right after a secret parameter or inside user info never shows.
  const std::string secretPlaces[] = {"?PS=SECRET", "&IW0=SECRET&x", "http://u:SECRET@h/", "a://b@c://SECRET@d",
                                      "x://SECRET@y@z", "Authorization: Basic SECRET"};
  for (const auto& text : secretPlaces) EXPECT_EQ(RedactCredentials(text).find("SECRET"), std::string::npos) << text;
}

TEST(TrafficLog, OffByDefaultThenOneCleanLinePerEvent) {
  EXPECT_FALSE(TrafficLogEnabled());
  LogTraffic("dropped while off");

  std::ostringstream stream;
  SetTrafficLog(&stream);
  EXPECT_TRUE(TrafficLogEnabled());
  LogTraffic("HTTP 127.0.0.1:80 status line: HTTP/1.0 200\r\nX");
  LogTraffic("Authorization: Basic dXNlcjpwYXNz");
  SetTrafficLog(nullptr);
  LogTraffic("dropped again");
  EXPECT_EQ(stream.str(), "HTTP 127.0.0.1:80 status line: HTTP/1.0 200..X\nAuthorization: <redacted>\n");

  std::vector<std::string> lines;
  SetTrafficLogSink([&](const std::string& line) { lines.push_back(line); });
  LogTraffic("one");
  SetTrafficLogSink(nullptr);
  LogTraffic("two");
  EXPECT_EQ(lines, std::vector<std::string>{"one"});
  EXPECT_FALSE(TrafficLogEnabled());
}

}  // namespace
}  // namespace kelvane
