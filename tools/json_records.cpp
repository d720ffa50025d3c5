/*
 * Turns the verifier's results into JSON objects and writes each as one line to the console. The
 * record methods build an ordered object, so fields appear in the order they are assigned, and
 * hand it to Write. Names and messages go through PutName, which adds a base64 copy when the bytes
 * are not valid UTF-8. Optional fields are left out rather than written empty.
 */
#include "json_records.h"

#include <nlohmann/json.hpp>

namespace zelvo {
namespace {

// Fields in the order the manual gives them.
using json = nlohmann::ordered_json;

// Lets the JSON library judge the text: dump() with its default strict handler throws type_error
// on invalid UTF-8. Write uses the replacing handler, so it could not tell.
bool IsValidUtf8(const std::string& text) {
  try {
    [[maybe_unused]] const std::string checked = json(text).dump();
    return true;
  } catch (const json::type_error&) {
    return false;
  }
}

// `key` holds the text; bytes that are not UTF-8 also as "<key>_base64".
void PutName(json& record, const std::string& key, const std::string& bytes) {
  record[key] = bytes;
  if (!IsValidUtf8(bytes)) record[key + "_base64"] = Base64(bytes);
}

}  // namespace

// Packs three bytes into 24 bits and cuts them into four 6-bit digits. The single byte 0x4D
// becomes 0x4D0000, whose digits are 19, 16, 0 and 0; n is 1, so only the first two are written,
// giving "TQ==". Empty input gives empty text.
std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      // The cast keeps bytes from 0x80 up from being sign-extended over the bits already in the
      // group.
      group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      text.push_back(k <= n ? kDigits[(group >> (18 - 6 * k)) & 0x3F] : '=');
    }
  }
  return text;
}

namespace {

void Write(console::Console& out, const json& record) {
  // Invalid UTF-8 is written with U+FFFD; its bytes stand in the _base64 field.
  out.Line(record.dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace

void JsonRecords::List(const std::string& path, std::string_view kind,
                       const std::optional<JsonSignature>& signature) {
  json record;
  PutName(record, "list", path);
  record["kind"] = kind;
  if (signature) {
    // The reference points into the record's own storage, which may move when a key is added to an
    // ordered object, so the signature is filled before anything else is added to the record.
    json& sig = record["signature"];
    sig["state"] = signature->state;
    if (!signature->by.empty()) sig["by"] = signature->by;
    if (!signature->fingerprint.empty()) sig["fingerprint"] = signature->fingerprint;
    if (!signature->reason.empty()) sig["reason"] = signature->reason;
  }
  Write(out_, record);
}

void JsonRecords::File(const JsonFile& file) {
  json record;
  if (!file.list.empty()) {
    PutName(record, "list", file.list);
    record["line"] = file.line;
  }
  PutName(record, "name", file.name);
  // Starting from an array makes a file without checks carry [] instead of null.
  json checks = json::array();
  for (const JsonCheck& check : file.checks) {
    json each{{"algorithm", check.algorithm}, {"expected", check.expected}};
    if (check.actual) each["actual"] = *check.actual;
    checks.push_back(std::move(each));
  }
  record["checks"] = std::move(checks);
  // The size read is written only beside an expected size; alone it is dropped.
  if (file.size_expected) {
    record["size"]["expected"] = *file.size_expected;
    if (file.size_actual) record["size"]["actual"] = *file.size_actual;
  }
  record["verdict"] = file.verdict;
  if (!file.reason.empty()) record["reason"] = file.reason;
  Write(out_, record);
}

void JsonRecords::NoEntry(const std::string& list, std::uint64_t line, std::string_view verdict,
                          std::string_view reason) {
  json record;
  PutName(record, "list", list);
  record["line"] = line;
  record["verdict"] = verdict;
  if (!reason.empty()) record["reason"] = reason;
  Write(out_, record);
}

void JsonRecords::Unlisted(const std::string& path) {
  json record;
  PutName(record, "unlisted", path);
  Write(out_, record);
}

void JsonRecords::Message(const std::string& list, std::string_view text) {
  json record;
  if (!list.empty()) PutName(record, "list", list);
  // A message may quote a file name, so it can get a "message_base64" field as well.
  PutName(record, "message", std::string(text));
  Write(out_, record);
}

void JsonRecords::Summary(const JsonSummary& summary) {
  Write(out_, json{{"summary",
                    {{"files", summary.files},
                     {"good", summary.good},
                     {"bad", summary.bad},
                     {"missing", summary.missing},
                     {"not_checked", summary.not_checked},
                     {"unreadable", summary.unreadable},
                     {"lists", summary.lists}}}});
}

}  // namespace zelvo
