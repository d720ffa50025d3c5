// sfvverify --json: JSON Lines on standard output in place of the text
// lines, one object per line (sfvverify(1) documents every field). A name
// whose bytes are not valid UTF-8 is written with U+FFFD for them, and its
// bytes in base64 beside it ("name_base64").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"

namespace zelvo {

// What a list's signatures say, as the list record carries it.
struct JsonSignature {
  std::string state;  // "good", "bad", "unchecked" or "none"
  std::string by;     // the signer, where known
  std::string fingerprint;
  std::string reason;  // why it is bad or cannot be checked
};

struct JsonCheck {
  std::string algorithm;
  std::string expected;
  std::optional<std::string> actual;  // none when nothing was read
};

struct JsonFile {
  std::string list;  // empty: a file checked by its name (-e), without list and line
  std::uint64_t line = 0;
  std::string name;
  std::vector<JsonCheck> checks;
  // A PAR2 index's file: the size it gives, and the size read.
  std::optional<std::uint64_t> size_expected;
  std::optional<std::uint64_t> size_actual;
  std::string verdict;  // one of the kJson* verdicts
  std::string reason;   // empty: none
};

inline constexpr std::string_view kJsonGood = "good";
inline constexpr std::string_view kJsonBad = "bad";
inline constexpr std::string_view kJsonMissing = "missing";
inline constexpr std::string_view kJsonNotChecked = "not checked";
inline constexpr std::string_view kJsonUnreadable = "unreadable";
inline constexpr std::string_view kJsonChangedWhileRead = "changed while read";
inline constexpr std::string_view kJsonNotAChecksumLine = "not a checksum line";

struct JsonSummary {
  std::uint64_t files = 0;
  std::uint64_t good = 0;
  std::uint64_t bad = 0;
  std::uint64_t missing = 0;
  std::uint64_t not_checked = 0;
  std::uint64_t unreadable = 0;
  std::uint64_t lists = 0;
};

class JsonRecords {
 public:
  explicit JsonRecords(console::Console& out) : out_(out) {}

  // {"list", "kind", "signature"}: before the list's files.
  void List(const std::string& path, std::string_view kind,
            const std::optional<JsonSignature>& signature);
  // {"list", "line", "name", "checks", "size", "verdict", "reason"}.
  void File(const JsonFile& file);
  // {"list", "line", "verdict", "reason"}: a line that holds no entry.
  void NoEntry(const std::string& list, std::uint64_t line, std::string_view verdict,
               std::string_view reason);
  // {"unlisted"}.
  void Unlisted(const std::string& path);
  // {"list", "message"}: every other line of the text output; `list` empty
  // where no list is concerned.
  void Message(const std::string& list, std::string_view text);
  // {"summary": {...}}: the last record.
  void Summary(const JsonSummary& summary);

 private:
  console::Console& out_;
};

// The bytes as base64 (RFC 4648, with padding).
std::string Base64(std::string_view bytes);

}  // namespace zelvo
