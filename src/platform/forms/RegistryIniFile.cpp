// Registry-style settings over QSettings INI files: key paths become files and groups, values text.
#include "platform/forms/RegistryIniFile.h"

#include "platform/core/IntegerText.h"
#include "platform/core/SysError.h"

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {

std::vector<std::string> SplitKeyPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path + '\\') {
    if (c != '\\') {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(part);
      part.clear();
    }
  }
  return parts;
}

// A section is a sub-key of the opened key, given as one name or as a "\"-separated path.
std::vector<std::string> SectionPath(std::vector<std::string> keyPath, const std::string& section) {
  for (std::string& part : SplitKeyPath(section))
    keyPath.push_back(std::move(part));
  return keyPath;
}

struct TKeyLocation {
  QString FileName; // empty: the key is the configuration folder itself, which holds no values
  QString Group;
};

TKeyLocation LocateKey(const std::vector<std::string>& keyPath) {
  // The first part ("Software") is the configuration folder; the maker and the program name the file.
  TKeyLocation location;
  if (keyPath.size() < 2)
    return location;
  const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  const QString maker = QFile::decodeName(keyPath[1].c_str());
  if (keyPath.size() == 2) {
    location.FileName = root + '/' + maker + ".conf";
    return location;
  }
  location.FileName = root + '/' + maker + '/' + QFile::decodeName(keyPath[2].c_str()) + ".conf";
  for (std::size_t i = 3; i < keyPath.size(); ++i) {
    if (!location.Group.isEmpty())
      location.Group += '/';
    location.Group += QString::fromLocal8Bit(keyPath[i]);
  }
  return location;
}

QString ValueName(const TKeyLocation& location, const std::string& ident) {
  const QString name = QString::fromLocal8Bit(ident);
  return location.Group.isEmpty() ? name : location.Group + '/' + name;
}

// The program keeps a handful of short values; a file far larger than that is damaged or not the program's,
// and parsing or rewriting it would stall the start and the end of every run. It is left alone: reads give
// the defaults, and writes fail saying why.
constexpr qint64 kMaxSettingsFileSize = 1 << 20;

bool Oversized(const QString& fileName) {
  return QFileInfo(fileName).size() > kMaxSettingsFileSize;
}

std::string LocalText(const QString& text) {
  return text.toLocal8Bit().toStdString();
}

// `what` for the value `ident`, then the file it lives in, then why it failed when there is more to say.
[[noreturn]] void RaiseValueError(const std::string& what, const std::string& ident, const QString& fileName,
                                  const std::string& reason = "") {
  throw ERegistryException(what + " '" + ident + "' in \"" + LocalText(fileName) + "\"" +
                           (reason.empty() ? std::string() : ". " + reason));
}

// Why the settings file could not be written, as the system tells it.
std::string WriteFailure(const QString& fileName) {
  const QByteArray path = QFile::encodeName(fileName);
  const int file = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (file < 0)
    return SysErrorMessage(errno);
  ::close(file);
  if (::access(QFile::encodeName(QFileInfo(fileName).absolutePath()).constData(), W_OK) != 0)
    return SysErrorMessage(errno);
  return "The file could not be written";
}

// Nothing when the value is missing. The INI reader takes what it can from a damaged file and skips the rest;
// a file it cannot open has no values. Its status is not consulted: QSettings caches parsed files across
// instances, so a second reader of the same damaged file would not see the error again.
std::optional<QVariant> StoredValue(const TKeyLocation& location, const std::string& ident) {
  if (location.FileName.isEmpty() || Oversized(location.FileName))
    return std::nullopt;
  const QSettings settings(location.FileName, QSettings::IniFormat);
  QVariant value = settings.value(ValueName(location, ident));
  if (!value.isValid())
    return std::nullopt;
  return value;
}

// The INI reader splits text at commas into a list; joining it again gives the text as QSettings would write
// it. Stored text ends at its first zero character.
std::optional<std::string> StoredText(const QVariant& value) {
  QString text;
  if (value.typeId() == QMetaType::QString)
    text = value.toString();
  else if (value.typeId() == QMetaType::QStringList)
    text = value.toStringList().join(", ");
  else
    return std::nullopt;
  const qsizetype end = text.indexOf(QChar(0));
  if (end >= 0)
    text.truncate(end);
  return text.toLocal8Bit().toStdString();
}

qsizetype StoredSize(const QVariant& value) {
  if (value.typeId() == QMetaType::QByteArray)
    return value.toByteArray().size();
  QByteArray data;
  QDataStream stream(&data, QIODevice::WriteOnly);
  value.metaType().save(stream, value.constData());
  return data.size();
}

} // namespace

TRegistryIniFile::TRegistryIniFile(const std::string& keyPath) : FKeyPath(SplitKeyPath(keyPath)) {
  const TKeyLocation location = LocateKey(FKeyPath);
  if (location.FileName.isEmpty() || QFile::exists(location.FileName))
    return;
  QDir().mkpath(QFileInfo(location.FileName).absolutePath());
  QFile file(location.FileName);
  // Append mode, so that a file another copy of the program has just written is never truncated.
  if (file.open(QIODevice::WriteOnly | QIODevice::Append))
    file.close();
}

std::int32_t TRegistryIniFile::ReadInteger(const std::string& section, const std::string& ident,
                                           std::int32_t defaultValue) const {
  const TKeyLocation location = LocateKey(SectionPath(FKeyPath, section));
  const std::optional<QVariant> value = StoredValue(location, ident);
  if (!value)
    return defaultValue;
  if (const std::optional<std::string> text = StoredText(*value))
    return ParseIntegerText(*text).value_or(defaultValue);
  // A value too large for a 32-bit word cannot even be fetched; a small one has the wrong type.
  if (StoredSize(*value) > 4)
    RaiseValueError("Failed to get data for", ident, location.FileName,
                    "The value is too large for a number");
  RaiseValueError("Invalid data type for", ident, location.FileName);
}

bool TRegistryIniFile::ReadBool(const std::string& section, const std::string& ident,
                                bool defaultValue) const {
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

std::string TRegistryIniFile::ReadString(const std::string& section, const std::string& ident,
                                         const std::string& defaultValue) const {
  const TKeyLocation location = LocateKey(SectionPath(FKeyPath, section));
  const std::optional<QVariant> value = StoredValue(location, ident);
  if (!value)
    return defaultValue;
  if (std::optional<std::string> text = StoredText(*value))
    return std::move(*text);
  RaiseValueError("Invalid data type for", ident, location.FileName);
}

void TRegistryIniFile::WriteInteger(const std::string& section, const std::string& ident,
                                    std::int32_t value) {
  WriteString(section, ident, std::to_string(value));
}

void TRegistryIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

void TRegistryIniFile::WriteString(const std::string& section, const std::string& ident,
                                   const std::string& value) {
  const std::vector<std::string> path = SectionPath(FKeyPath, section);
  const TKeyLocation location = LocateKey(path);
  const std::string key = path.empty() ? section : path.back();
  if (location.FileName.isEmpty())
    throw ERegistryException("Failed to create key " + key);
  const QString folder = QFileInfo(location.FileName).absolutePath();
  std::error_code error;
  std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
  if (error)
    throw ERegistryException("Failed to create key " + key + " in \"" + LocalText(folder) + "\". " +
                             SysErrorMessage(error.value()));
  if (Oversized(location.FileName))
    RaiseValueError("Failed to set data for", ident, location.FileName,
                    "The file is larger than a settings file can be, and is left as it is");

  QSettings settings(location.FileName, QSettings::IniFormat);
  settings.setValue(ValueName(location, ident), QString::fromLocal8Bit(value));
  settings.sync();
  // A format error only tells that the old file was damaged; QSettings has rewritten it whole.
  if (settings.status() == QSettings::AccessError)
    RaiseValueError("Failed to set data for", ident, location.FileName, WriteFailure(location.FileName));
}
