/*
 * Sets up and removes the temporary folder that GnuPG uses as its home. Make creates it with a
 * gpg.conf, CopyUserKeys then fills it with copies of the user's key files, and the object that
 * holds the path deletes the folder when it goes. An empty path_ means that nothing is owned.
 * Failures come back as a false or empty result with a message in `error`.
 */
#include "gnupg_home.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "signature_files.h"

namespace zelvo::signature {
namespace {

// What GnuPG must never do here: fetch a key (no Web Key Directory, no key
// server, no dirmngr), start an agent, or check and so rewrite the trust
// database. GPGME's offline mode adds --disable-dirmngr to every call too.
constexpr std::string_view kGpgConf =
    "# Made by zelvo for checking signatures offline; removed after the run.\n"
    "no-auto-check-trustdb\n"
    "no-auto-key-retrieve\n"
    "no-autostart\n";

// Leaves errno as the failed write set it, for the caller's message.
bool WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t done = ::write(fd, bytes, length);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += done;
    length -= static_cast<std::size_t>(done);
  }
  return true;
}

// Writes `path` anew (it must not exist) from `source`'s bytes up to its size
// at open, or from `text`.
bool WriteNewFile(const std::string& path, const OpenFile* source, std::string_view text,
                  std::string& error) {
  // O_EXCL and O_NOFOLLOW refuse any name already there, links included; mode 0600 keeps the copy
  // to the user.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool written = true;
  if (source == nullptr) {
    written = WriteAll(fd, text.data(), text.size());
  } else {
    std::string block;
    for (std::int64_t offset = 0; written && offset < source->size();) {
      if (!ReadAt(*source, offset, 64 * 1024, block)) {
        error = std::strerror(errno);
        ::close(fd);
        return false;
      }
      // The source has become shorter since it was opened; without this the offset would stand
      // still and the loop never end.
      if (block.empty()) break;
      written = WriteAll(fd, block.data(), block.size());
      offset += static_cast<std::int64_t>(block.size());
    }
  }
  // close runs here only after a full write, and its own error counts as a failed write. The
  // message is built before the other close, which could change errno.
  if (!written || ::close(fd) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    if (!written) ::close(fd);
    return false;
  }
  return true;
}

}  // namespace

std::string UserGnupgHome() {
  // A variable that is set but empty counts as unset, here and for HOME. The password database is
  // asked only when neither helps.
  if (const char* home = std::getenv("GNUPGHOME"); home != nullptr && *home != '\0') return home;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::string(home) + "/.gnupg";
  }
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
    return std::string(user->pw_dir) + "/.gnupg";
  }
  return ".gnupg";
}

std::optional<GnupgHome> GnupgHome::Make(std::string& error) {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = (folder != nullptr && *folder != '\0') ? folder : "/tmp";
  pattern += "/zelvo-gnupg-XXXXXX";
  // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {  // mode 0700
    error = "cannot make a temporary GnuPG home: " + std::string(std::strerror(errno));
    return std::nullopt;
  }
  // Owned from here on, so the return below on a failed gpg.conf also removes the folder.
  GnupgHome home(pattern);
  if (!WriteNewFile(home.path_ + "/gpg.conf", nullptr, kGpgConf, error)) return std::nullopt;
  return home;
}

GnupgHome::~GnupgHome() {
  Remove();
}

// Forgets the path afterwards, so a repeated call does nothing. Errors in removing are dropped, as
// the destructor has no way to report them.
void GnupgHome::Remove() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);  // links inside are removed, never followed
  path_.clear();
}

GnupgHome& GnupgHome::operator=(GnupgHome&& other) noexcept {
  if (this != &other) {
    // The folder held so far goes first, or it would stay on disk with no owner.
    Remove();
    // Leaves `other` with an empty path, so its destructor does not delete the folder that now
    // belongs here.
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

GnupgHome::GnupgHome(GnupgHome&& other) noexcept : path_(std::exchange(other.path_, {})) {}

bool GnupgHome::CopyUserKeys(const std::string& user_home, std::string& error) const {
  for (const char* name : {"pubring.kbx", "pubring.gpg", "trustdb.gpg"}) {
    const std::string from = user_home + "/" + name;
    std::string why;
    const OpenFile source = OpenRegularFile(from, why);
    if (!source.is_open()) {
      if (errno == ENOENT) continue;  // the user has none of this kind
      error = "cannot read " + from + ": " + why;
      return false;
    }
    // The copy must not exist yet, so a second call on the same home fails at the first key file
    // it already copied.
    if (!WriteNewFile(path_ + "/" + name, &source, {}, why)) {
      error = "cannot copy " + from + ": " + why;
      return false;
    }
  }
  return true;
}

}  // namespace zelvo::signature
