// Which signature belongs to a list: the content decides.
#include <cstdint>

#include "signature_files.h"
#include "zelvo/signature.h"

namespace zelvo::signature {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kSignify = "untrusted comment:";

// OpenPGP packet data that begins with a signature packet (tag 2) in the old
// or the new header format, its body starting with a known version (3 to 6).
bool IsSignaturePacket(std::string_view head) {
  if (head.size() < 3) return false;
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(head[at]); };
  const std::uint8_t first = byte(0);
  if ((first & 0x80) == 0) return false;
  std::size_t length_bytes = 0;
  if ((first & 0x40) != 0) {  // new format: tag in the low six bits
    if ((first & 0x3F) != 2) return false;
    const std::uint8_t length = byte(1);
    if (length < 192) {
      length_bytes = 1;
    } else if (length < 224) {
      length_bytes = 2;
    } else if (length == 255) {
      length_bytes = 5;
    } else {
      return false;  // partial lengths are for data packets only
    }
  } else {  // old format: tag in bits 2 to 5, length type in bits 0 and 1
    if (((first >> 2) & 0x0F) != 2) return false;
    constexpr std::size_t kLengthBytes[] = {1, 2, 4, 0};
    length_bytes = kLengthBytes[first & 0x03];
    if (length_bytes == 0) return false;  // indeterminate length
  }
  const std::size_t version_at = 1 + length_bytes;
  if (version_at >= head.size()) return false;
  const std::uint8_t version = byte(version_at);
  return version >= 3 && version <= 6;
}

// The first line that is not blank, after a byte order mark, without its line end.
std::string_view FirstTextLine(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (line.find_first_not_of(" \t\r") != std::string_view::npos) return line;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return {};
}

SignatureForm FormOfFile(const std::string& path, int folder, int list_fd = -1) {
  std::string error;
  const OpenFile file = OpenListFile(path, error, folder, list_fd);
  std::string head;
  if (!file.is_open() || !ReadAt(file, 0, kHeadSize, head)) return SignatureForm::kNone;
  return FormOfText(head);
}

}  // namespace

SignatureForm FormOfText(std::string_view head) {
  if (IsSignaturePacket(head)) return SignatureForm::kBinary;
  const std::string_view line = FirstTextLine(head);
  if (IsArmorLine(line, "-----BEGIN PGP SIGNED MESSAGE-----")) return SignatureForm::kClearSigned;
  if (IsArmorLine(line, "-----BEGIN PGP SIGNATURE-----")) return SignatureForm::kArmored;
  if (line.starts_with(kSignify)) return SignatureForm::kSignify;
  return SignatureForm::kNone;
}

std::vector<std::string> DetachedSignatureNames(std::string_view list_path) {
  std::vector<std::string> names;
  for (const std::string_view suffix : {".gpg", ".sign", ".asc", ".sig"}) {
    names.push_back(std::string(list_path) + std::string(suffix));
  }
  return names;
}

std::vector<FoundSignature> FindSignatures(const std::string& list_path, int folder, int list_fd) {
  std::vector<FoundSignature> found;
  if (FormOfFile(list_path, folder, list_fd) == SignatureForm::kClearSigned) {
    found.push_back({SignatureForm::kClearSigned, list_path});
  }
  for (std::string& name : DetachedSignatureNames(list_path)) {
    const SignatureForm form = FormOfFile(name, folder);
    if (form == SignatureForm::kArmored || form == SignatureForm::kBinary ||
        form == SignatureForm::kSignify) {
      found.push_back({form, std::move(name)});
    }
  }
  return found;
}

bool IsSignatureFile(const std::string& path, int folder) {
  const SignatureForm form = FormOfFile(path, folder);
  return form == SignatureForm::kArmored || form == SignatureForm::kBinary ||
         form == SignatureForm::kSignify;
}

}  // namespace zelvo::signature
