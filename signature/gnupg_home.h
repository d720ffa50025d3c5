// The temporary GnuPG home a verifier works in: mode 0700, a gpg.conf that
// keeps GnuPG offline and its trust database unchanged, removed with its
// contents when the home goes. The user's own home is only ever read: its
// public keyrings and trust database are copied in byte for byte, so nothing
// GnuPG does (locks, a trust database check, a new keybox) can touch them.
#pragma once

#include <optional>
#include <string>

namespace zelvo::signature {

// $GNUPGHOME, else ~/.gnupg.
std::string UserGnupgHome();

class GnupgHome {
 public:
  // A new home under $TMPDIR (else /tmp); nothing, and `error` says why, when
  // it cannot be made.
  static std::optional<GnupgHome> Make(std::string& error);
  ~GnupgHome();
  GnupgHome(GnupgHome&& other) noexcept;
  GnupgHome& operator=(GnupgHome&& other) noexcept;
  GnupgHome(const GnupgHome&) = delete;

  const std::string& path() const { return path_; }

  // Copies pubring.kbx, pubring.gpg and trustdb.gpg of `user_home`, those
  // that exist; false, and `error` says why, when one cannot be read.
  bool CopyUserKeys(const std::string& user_home, std::string& error) const;

 private:
  void Remove();
  explicit GnupgHome(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace zelvo::signature
