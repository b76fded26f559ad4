#include "net/TrafficLog.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

#include "net/TextEscape.h"
#include "net/TextScan.h"

namespace kelvane {
namespace {

constexpr char kRedacted[] = "<redacted>";

struct LogTarget {
  std::mutex mutex;
  std::ostream* stream = nullptr;
  TrafficLogSink sink;
  std::size_t keepLines = 0;
  std::deque<std::string> kept;
};

LogTarget& Target() {
  static LogTarget target;
  return target;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Every query parameter of a router command whose value is a secret. The log
// writes "<redacted>" for its value wherever it appears.
constexpr std::string_view kSecretParameters[] = {
    "PS",                       // login word of the form login
    "PA", "Pa", "P1",           // password change: current, new, new again
    "IW0",                      // WAN password (PPPoE, PPTP, L2TP, BigPond, Telia)
    "PK",                       // WPA pre-shared key
    "ZO0", "ZO1", "ZO2", "ZO3", // WEP keys
};

bool IsSecretParameter(std::string_view name) {
  for (const std::string_view secret : kSecretParameters)
    if (name == secret) return true;
  // Parameters of other forms that name a password are treated alike.
  return ContainsNoCase(name, "pass") || ContainsNoCase(name, "pwd");
}

void RedactAuthorization(std::string& text) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = FindNoCase(std::string_view(text).substr(from), "Authorization:");
    if (at == std::string_view::npos) return;
    const std::size_t valueAt = from + at + 14;
    std::size_t end = valueAt;
    while (end < text.size() && !IsLineEnd(text[end])) ++end;
    text.replace(valueAt, end - valueAt, std::string(" ") + kRedacted);
    from = valueAt + 1 + sizeof(kRedacted) - 1;
  }
}

// "scheme://user:password@host": everything between "://" and the last "@"
// of the host part is redacted. The search for the next URL goes on right
// after the redacted part, so a second "://" inside the host part (or just
// after it) is found too, and a redacted text stays as it is when redacted
// again.
void RedactUserInfo(std::string& text) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t scheme = text.find("://", from);
    if (scheme == std::string::npos) return;
    const std::size_t hostAt = scheme + 3;
    std::size_t end = hostAt;
    while (end < text.size() && text[end] != '/' && text[end] != ' ' && !IsLineEnd(text[end])) ++end;
    const std::size_t atSign = end > hostAt ? text.rfind('@', end - 1) : std::string::npos;
    if (atSign != std::string::npos && atSign >= hostAt) {
      text.replace(hostAt, atSign - hostAt, kRedacted);
      from = hostAt + sizeof(kRedacted) - 1;
    } else {
      from = hostAt;
    }
  }
}

void RedactQuerySecrets(std::string& text) {
  std::size_t at = 0;
  while ((at = text.find_first_of("?&", at)) != std::string::npos) {
    const std::size_t nameAt = at + 1;
    // A parameter without a value ends at the next separator; the search goes
    // on from there so that a secret after it is still found.
    const std::size_t equals = text.find_first_of("=&? \r\n", nameAt);
    if (equals == std::string::npos) return;
    if (text[equals] != '=') {
      at = equals;
      continue;
    }
    std::size_t valueEnd = equals + 1;
    while (valueEnd < text.size() && text[valueEnd] != '&' && text[valueEnd] != ' ' && !IsLineEnd(text[valueEnd]))
      ++valueEnd;
    const std::string_view name(text.data() + nameAt, equals - nameAt);
    if (IsSecretParameter(name)) {
      text.replace(equals + 1, valueEnd - equals - 1, kRedacted);
      valueEnd = equals + 1 + sizeof(kRedacted) - 1;
    }
    at = valueEnd;
  }
}

// Router answers can hold anything; keep the log one readable line that
// cannot steer a terminal: a C0 control or DEL shows as ".", the rest as
// EscapeForTerminal writes it.
std::string Printable(std::string_view line) { return EscapeForTerminal(line, ControlCharacterShown::kDot); }

}  // namespace

void SetTrafficLog(std::ostream* stream) {
  LogTarget& target = Target();
  std::lock_guard<std::mutex> lock(target.mutex);
  target.sink = nullptr;
  target.stream = stream;
}

void SetTrafficLogSink(TrafficLogSink sink) {
  LogTarget& target = Target();
  std::lock_guard<std::mutex> lock(target.mutex);
  target.stream = nullptr;
  target.sink = std::move(sink);
}

bool TrafficLogEnabled() {
  LogTarget& target = Target();
  std::lock_guard<std::mutex> lock(target.mutex);
  return target.stream != nullptr || static_cast<bool>(target.sink) || target.keepLines > 0;
}

std::string RedactCredentials(std::string_view text) {
  // One pass can open the way for another: a redacted query value may have
  // held the "/" that ended a URL's host part. Passes repeat until nothing
  // changes, so that redacting a redacted line leaves it as it is.
  std::string out(text);
  for (int pass = 0; pass < 16; ++pass) {
    std::string before = out;
    RedactAuthorization(out);
    RedactUserInfo(out);
    RedactQuerySecrets(out);
    if (out == before) break;
  }
  return out;
}

void KeepSessionLog(std::size_t maxLines) {
  LogTarget& target = Target();
  std::lock_guard<std::mutex> lock(target.mutex);
  target.keepLines = maxLines;
  while (target.kept.size() > maxLines) target.kept.pop_front();
}

std::vector<std::string> SessionLogLines() {
  LogTarget& target = Target();
  std::lock_guard<std::mutex> lock(target.mutex);
  return {target.kept.begin(), target.kept.end()};
}

void LogTraffic(std::string_view line) {
  LogTarget& target = Target();
  TrafficLogSink sink;
  {
    std::lock_guard<std::mutex> lock(target.mutex);
    if (target.stream == nullptr && !target.sink && target.keepLines == 0) return;
    if (target.keepLines > 0) {
      if (target.kept.size() == target.keepLines) target.kept.pop_front();
      target.kept.push_back(Printable(RedactCredentials(line)));
    }
    if (target.stream == nullptr && !target.sink) return;
    if (target.stream != nullptr) {
      *target.stream << Printable(RedactCredentials(line)) << '\n';
      target.stream->flush();
      return;
    }
    sink = target.sink;
  }
  // Called outside the lock, so a sink may itself log or switch the log off.
  sink(Printable(RedactCredentials(line)));
}

}  // namespace kelvane
