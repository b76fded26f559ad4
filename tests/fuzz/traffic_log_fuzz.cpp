// The traffic log's credential redaction on fuzzed lines: a Basic
// credential, the user information of a URL and a password query value
// placed after any text never reach the log, redacting twice changes nothing,
// and a logged line holds no control character.
//
// Input: the text that precedes the secrets.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/TrafficLog.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace kelvane;
using namespace kelvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  const std::string once = RedactCredentials(text);
  FUZZ_CHECK(RedactCredentials(once) == once, "redaction not idempotent: " + Printable(text) + " -> " + Printable(once));

  static constexpr std::string_view kMark = "Zq9Secret";
  if (text.find(kMark) == std::string::npos) {
    const std::string secrets[] = {
        " Authorization: Basic Zq9SecretA\r\n",
        " http://user:Zq9SecretB@127.0.0.1/x",
        " /cgi-bin/logi?PS=Zq9SecretC&x=1",
    };
    for (const std::string& s : secrets) {
      const std::string redacted = RedactCredentials(text + s);
      FUZZ_CHECK(redacted.find(kMark) == std::string::npos,
                 "secret left in " + Printable(redacted) + " after " + Printable(text));
    }
  }

  static std::string logged;
  static const bool installed = [] {
    SetTrafficLogSink([](const std::string& line) { logged = line; });
    return true;
  }();
  (void)installed;
  logged.clear();
  LogTraffic(text);
  for (const char c : logged)
    FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "control byte logged: " + Printable(logged));
  return 0;
}
