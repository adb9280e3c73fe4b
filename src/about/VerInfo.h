// Reads an executable's version resource and answers what the caption and the About box show: the product
// name, the file version as dotted text, and the two joined as the version title.
#pragma once

#include "platform/core/Exception.h"
#include "platform/core/FileVersionInfo.h"

#include <cstdint>
#include <string>
#include <vector>

// Each stands alone, so that handling one kind of failure never handles another.
DECLARE_EXCEPTION(ENoVerInfoError);
DECLARE_EXCEPTION(EVerInfoError);
DECLARE_EXCEPTION(eNoFixeVerInfo);

// The version resource of one file, loaded and checked whole at construction; raises ENoVerInfoError,
// EVerInfoError or eNoFixeVerInfo when it cannot be. The references point into the reader's own buffer, so a
// reader is neither copied nor moved.
class TVerInfoRes {
public:
  explicit TVerInfoRes(const std::string& filePath);
  TVerInfoRes(const TVerInfoRes&) = delete;
  TVerInfoRes& operator=(const TVerInfoRes&) = delete;

  // The value stored under key number 0 to 9 in the first translation's string table; empty when absent.
  std::string GetString(int keyNumber) const;
  std::string GetFileVersion() const;
  std::string GetProductName() const;

  const std::vector<std::string>& FlagList() const { return FFlagList; }
  // The first translation entry: language in the low 16 bits, code page in the high 16 bits.
  uint32_t Translation() const;
  const VS_FIXEDFILEINFO& FixedInfo() const { return *FFixedInfo; }

private:
  void ReadVersionResource();
  void ReadFixedInfo();
  void ReadFlags();

  uint32_t FInfoHandle = 0;
  int32_t FInfoSize = 0;
  std::vector<unsigned char> FInfoBuffer;
  const unsigned char* FTranslation = nullptr;
  const VS_FIXEDFILEINFO* FFixedInfo = nullptr;
  std::vector<std::string> FFlagList;
  std::string FFilePath;
};

// Four decimal numbers joined by dots: the halves of `mostSignificant`, then those of `leastSignificant`.
std::string FormatVersion(uint32_t mostSignificant, uint32_t leastSignificant);

// The name of a translation's string table: language then code page, four upper-case hex digits each.
std::string TranslationBlockName(uint32_t translation);

// Each reads the file anew through a reader of its own and lets the reader's exceptions through.
std::string GetFileVersionText(const std::string& filePath);
std::string GetProductNameText(const std::string& filePath);
// The product name, one space and the file version; the space is there also when the name is empty.
std::string GetVersionTitle(const std::string& filePath);
