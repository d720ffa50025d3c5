// Which signature belongs to a list: the content decides.
#include <cstdint>

#include "signature_files.h"
#include "zelvo/openpgp_packet.h"
#include "zelvo/signature.h"

namespace zelvo::signature {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kSignify = "untrusted comment:";

// The first line that is not blank, after a byte order mark, without its line end.
std::string_view FirstTextLine(std::string_view text) {
  // The mark goes first: left in place it would stand before the armor header and spoil the prefix
  // match.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  while (!text.empty()) {
    // Without a line end `end` is npos and `substr` takes the rest, so a last line cut off by the
    // head's size is still judged.
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (line.find_first_not_of(" \t\r") != std::string_view::npos) return line;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return {};
}

// Reads the first `kHeadSize` bytes. A file that is missing, irregular or unreadable counts as
// `kNone`, which is how `FindSignatures` passes over names that do not exist.
SignatureForm FormOfFile(const std::string& path, int folder, int list_fd = -1) {
  std::string error;
  const OpenFile file = OpenListFile(path, error, folder, list_fd);
  std::string head;
  if (!file.is_open() || !ReadAt(file, 0, kHeadSize, head)) return SignatureForm::kNone;
  return FormOfText(head);
}

}  // namespace

SignatureForm FormOfText(std::string_view head) {
  // Binary packets are tested on the raw bytes, before anything is treated as text.
  if (StartsWithOpenPgpSignature(head)) return SignatureForm::kBinary;
  const std::string_view line = FirstTextLine(head);
  if (IsArmorLine(line, "-----BEGIN PGP SIGNED MESSAGE-----")) return SignatureForm::kClearSigned;
  if (IsArmorLine(line, "-----BEGIN PGP SIGNATURE-----")) return SignatureForm::kArmored;
  // A prefix is enough here, since free text may follow the colon; the armor lines above must
  // match to their end.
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
  // The list itself counts when it is clear-signed; another form found in it adds no entry.
  if (FormOfFile(list_path, folder, list_fd) == SignatureForm::kClearSigned) {
    found.push_back({SignatureForm::kClearSigned, list_path});
  }
  for (std::string& name : DetachedSignatureNames(list_path)) {
    // `list_fd` is not passed on, as it stands for the list and not for its neighbours.
    const SignatureForm form = FormOfFile(name, folder);
    if (form == SignatureForm::kArmored || form == SignatureForm::kBinary ||
        form == SignatureForm::kSignify) {
      found.push_back({form, std::move(name)});
    }
  }
  return found;
}

bool IsSignatureFile(const std::string& path, int folder) {
  // A clear-signed file gives false: it is a list that carries its own signature.
  const SignatureForm form = FormOfFile(path, folder);
  return form == SignatureForm::kArmored || form == SignatureForm::kBinary ||
         form == SignatureForm::kSignify;
}

}  // namespace zelvo::signature
