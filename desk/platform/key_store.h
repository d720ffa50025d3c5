// A small store of keys with one default string value each, kept as folders
// and files: the stand-in for the file-type keys of a system registry. A key
// path uses '\' between its parts, as in "SFV\Shell\Open\command".
#pragma once

#include <QString>
#include <optional>

namespace zelvo::desk {

class KeyStore {
 public:
  virtual ~KeyStore() = default;
  // Creates the key and the keys above it, or finds it; false when it cannot.
  virtual bool CreateKey(const QString& key) = 0;
  // Opens an existing key for writing its value; false when it cannot.
  virtual bool OpenKey(const QString& key) = 0;
  // Sets the key's default value; false when it cannot.
  virtual bool SetDefaultValue(const QString& key, const QString& value) = 0;
  // The key's default value, or none when the key or its value is missing.
  virtual std::optional<QString> DefaultValue(const QString& key) const = 0;
};

// Each key is a folder under the root; its default value is the UTF-8 text of
// the file "(default)" in that folder, replaced in one rename when set.
class FileKeyStore : public KeyStore {
 public:
  explicit FileKeyStore(QString root) : root_(std::move(root)) {}

  const QString& root() const { return root_; }
  // The folder of `key`, or an empty string for a key path that is not one
  // (empty parts, "." or "..").
  QString FolderOf(const QString& key) const;

  bool CreateKey(const QString& key) override;
  bool OpenKey(const QString& key) override;
  bool SetDefaultValue(const QString& key, const QString& value) override;
  std::optional<QString> DefaultValue(const QString& key) const override;

  static constexpr char16_t kValueFileName[] = u"(default)";

 private:
  QString root_;
};

}  // namespace zelvo::desk
