// The traffic log never writes credentials and is silent until switched on.
#include <gtest/gtest.h>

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
  };
  for (const auto& c : cases) EXPECT_EQ(RedactCredentials(c.in), c.out) << c.in;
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
