// Settings store addressed by registry-style key paths, kept in INI files in the user's config folder.
#pragma once

#include "platform/core/Exception.h"

#include <cstdint>
#include <string>
#include <vector>

DECLARE_EXCEPTION(ERegistryException);

// A key path "Software\<Maker>\<Program>\<Sub>..." lives in $XDG_CONFIG_HOME/<Maker>/<Program>.conf, its
// sub-keys as groups ("<Sub>/..."); the maker key "Software\<Maker>" holds its own values at the top of
// $XDG_CONFIG_HOME/<Maker>.conf. A section is a sub-key of the opened key (empty: the key itself) and an
// identifier is a value name. The configuration folder is looked up on every access, never cached.
//
// Every value is stored as text; reading an integer takes the text by ParseIntegerText. A damaged or
// unreadable file never makes a read fail: what cannot be read from it gives the default, as does every value
// of a file over a megabyte, which is neither parsed nor rewritten. A stored value that is not text (a byte
// array, a serialised variant) does make the read fail, with an error naming the value and its file.
class TRegistryIniFile {
public:
  // Creates the key's file when missing; a key that cannot be created is reported by the first write.
  explicit TRegistryIniFile(const std::string& keyPath);

  std::int32_t ReadInteger(const std::string& section, const std::string& ident,
                           std::int32_t defaultValue) const;
  bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const;
  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& defaultValue) const;

  // Writes go to disk at once. They raise ERegistryException: "Failed to create key %s in "<folder>".
  // <reason>" when the section's file cannot be placed, "Failed to set data for '%s' in "<file>". <reason>"
  // when the file cannot be written or is over a megabyte.
  void WriteInteger(const std::string& section, const std::string& ident, std::int32_t value);
  void WriteBool(const std::string& section, const std::string& ident, bool value);
  void WriteString(const std::string& section, const std::string& ident, const std::string& value);

private:
  std::vector<std::string> FKeyPath;
};
