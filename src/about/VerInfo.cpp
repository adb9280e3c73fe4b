// The version reader: loads a file's version resource through the version-information functions, checks it
// and answers from it.
#include "about/VerInfo.h"

#include <array>
#include <cstdio>
#include <utility>

namespace {

constexpr std::array<const char*, 10> StringKeys = {
    "CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments"};

constexpr int ProductNameKey = 7;

// In the order the flag list names them.
constexpr std::array<std::pair<uint32_t, const char*>, 4> FlagNames = {{{VS_FF_PRERELEASE, "Pre-release"},
                                                                        {VS_FF_PRIVATEBUILD, "Private build"},
                                                                        {VS_FF_SPECIALBUILD, "Special build"},
                                                                        {VS_FF_DEBUG, "Debug"}}};

} // namespace

// The order matters: ReadFixedInfo and ReadFlags read the buffer that ReadVersionResource fills,
// and ReadFlags dereferences the pointer that ReadFixedInfo sets. A throw at any step ends
// construction, so no half-read reader exists.
TVerInfoRes::TVerInfoRes(const std::string& filePath) {
  FFilePath = filePath;
  ReadVersionResource();
  ReadFixedInfo();
  ReadFlags();
}

void TVerInfoRes::ReadVersionResource() {
  // The size call also fills FInfoHandle, which is then passed back to GetFileVersionInfoA. A size
  // of zero means the file has no version resource, which is reported as ENoVerInfoError rather
  // than EVerInfoError.
  FInfoSize = static_cast<int32_t>(GetFileVersionInfoSizeA(FFilePath.c_str(), &FInfoHandle));
  if (FInfoSize <= 0)
    throw ENoVerInfoError("No Version Info Available.");
  FInfoBuffer.assign(static_cast<size_t>(FInfoSize), 0);
  if (!GetFileVersionInfoA(FFilePath.c_str(), FInfoHandle, static_cast<uint32_t>(FInfoSize),
                           FInfoBuffer.data()))
    throw EVerInfoError("Cannot obtain version info.");
  const void* translation = nullptr;
  unsigned length = 0;
  // A list without a whole entry names no language either; reading its first entry would run past it.
  if (!VerQueryValueA(FInfoBuffer.data(), "\\VarFileInfo\\Translation", &translation, &length) ||
      length < sizeof(uint32_t))
    throw EVerInfoError("No language info.");
  // The pointer points into FInfoBuffer, so it stays valid only while the buffer is neither
  // resized nor freed.
  FTranslation = static_cast<const unsigned char*>(translation);
}

void TVerInfoRes::ReadFixedInfo() {
  const void* fixedInfo = nullptr;
  unsigned length = 0;
  // The length check keeps a truncated block from being read as a whole VS_FIXEDFILEINFO.
  if (!VerQueryValueA(FInfoBuffer.data(), "\\", &fixedInfo, &length) || length < sizeof(VS_FIXEDFILEINFO))
    throw eNoFixeVerInfo("No fixed file info");
  FFixedInfo = static_cast<const VS_FIXEDFILEINFO*>(fixedInfo);
}

void TVerInfoRes::ReadFlags() {
  // A flag counts only where the mask marks it valid. FlagNames gives the list its order, so
  // pre-release plus debug yields {"Pre-release", "Debug"}.
  const uint32_t flags = FFixedInfo->dwFileFlags & FFixedInfo->dwFileFlagsMask;
  for (const auto& [bit, name] : FlagNames)
    if (flags & bit)
      FFlagList.emplace_back(name);
}

uint32_t TVerInfoRes::Translation() const {
  // The four bytes are read as little-endian: bytes 01 02 03 04 give 0x04030201. Only the top byte
  // is cast first, because an unsigned char promotes to int, and a byte of 0x80 or more shifted by
  // 24 would not fit in an int.
  return FTranslation[0] | FTranslation[1] << 8 | FTranslation[2] << 16 |
         static_cast<uint32_t>(FTranslation[3]) << 24;
}

std::string TVerInfoRes::GetString(int keyNumber) const {
  if (keyNumber < 0 || keyNumber >= static_cast<int>(StringKeys.size()))
    return {};
  // For translation 0x04030201 the path is "\StringFileInfo\02010403\" followed by the key name.
  // Only the first translation's table is ever searched.
  const std::string path = "\\StringFileInfo\\" + TranslationBlockName(Translation()) + "\\" +
                           StringKeys[static_cast<size_t>(keyNumber)];
  const void* value = nullptr;
  unsigned length = 0;
  if (!VerQueryValueA(FInfoBuffer.data(), path.c_str(), &value, &length))
    return {};
  // The value is copied up to its first NUL, and the reported length is not used.
  return static_cast<const char*>(value);
}

std::string TVerInfoRes::GetFileVersion() const {
  return FormatVersion(FFixedInfo->dwFileVersionMS, FFixedInfo->dwFileVersionLS);
}

std::string TVerInfoRes::GetProductName() const {
  return GetString(ProductNameKey);
}

std::string FormatVersion(uint32_t mostSignificant, uint32_t leastSignificant) {
  return std::to_string(mostSignificant >> 16) + "." + std::to_string(mostSignificant & 0xFFFF) + "." +
         std::to_string(leastSignificant >> 16) + "." + std::to_string(leastSignificant & 0xFFFF);
}

std::string TranslationBlockName(uint32_t translation) {
  // The buffer holds eight hex digits and the terminator. Each masked half is at most 0xFFFF, so
  // each prints as exactly four digits.
  char name[9];
  std::snprintf(name, sizeof name, "%04X%04X", static_cast<unsigned>(translation & 0xFFFF),
                static_cast<unsigned>(translation >> 16));
  return name;
}

std::string GetFileVersionText(const std::string& filePath) {
  return TVerInfoRes(filePath).GetFileVersion();
}

std::string GetProductNameText(const std::string& filePath) {
  return TVerInfoRes(filePath).GetProductName();
}

std::string GetVersionTitle(const std::string& filePath) {
  // One reader serves both answers, so the file is read once, whereas the two single-answer
  // helpers above each read it separately.
  const TVerInfoRes reader(filePath);
  return reader.GetProductName() + " " + reader.GetFileVersion();
}
