// The version-information functions the program reads version resources with, under their Windows names and
// contracts, over a PE file's RT_VERSION resource and over the ELF section this project's build writes.
#pragma once

#include <bit>
#include <cstdint>

// Records are read in place from the little-endian bytes of a version block.
static_assert(std::endian::native == std::endian::little, "version records are read in place");

// The fixed part of a version resource, stored as the value of the block's root.
struct VS_FIXEDFILEINFO {
  uint32_t dwSignature;
  uint32_t dwStrucVersion;
  uint32_t dwFileVersionMS;
  uint32_t dwFileVersionLS;
  uint32_t dwProductVersionMS;
  uint32_t dwProductVersionLS;
  uint32_t dwFileFlagsMask;
  uint32_t dwFileFlags;
  uint32_t dwFileOS;
  uint32_t dwFileType;
  uint32_t dwFileSubtype;
  uint32_t dwFileDateMS;
  uint32_t dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

inline constexpr uint32_t VS_FFI_SIGNATURE = 0xFEEF04BD;
inline constexpr uint32_t VS_FF_DEBUG = 0x01;
inline constexpr uint32_t VS_FF_PRERELEASE = 0x02;
inline constexpr uint32_t VS_FF_PRIVATEBUILD = 0x08;
inline constexpr uint32_t VS_FF_SPECIALBUILD = 0x20;

// The resource type of version information in a PE file.
inline constexpr uint32_t RT_VERSION = 16;

// The ELF section that holds a program's version block. Linux executables have no resources, so this
// project's build (tools/versionres-gen) places the same VS_VERSIONINFO bytes a PE resource would hold in
// this section.
inline constexpr char KorvexVersionSectionName[] = ".korvex_version";

// Bytes a buffer needs for the file's version information, 0 when the file has none (or cannot be read). The
// handle is always set to 0; it is passed on to GetFileVersionInfoA, which ignores it.
uint32_t GetFileVersionInfoSizeA(const char* fileName, uint32_t* handle);

// Fills `data` (`length` bytes, as the size call gave) with the file's version information. A shorter buffer
// gets the information cut at what fits. False when the file has no version information any more or `data` is
// too small for even the block's header.
bool GetFileVersionInfoA(const char* fileName, uint32_t handle, uint32_t length, void* data);

// Looks up `subBlock` in a buffer filled by GetFileVersionInfoA: "\" gives the VS_FIXEDFILEINFO record,
// "\VarFileInfo\Translation" the translation list, "\StringFileInfo\<block>\<key>" a string as
// zero-terminated Windows-1252 text (characters outside that code page read '?'). Names compare without
// regard to case. `buffer` points into `block`; `length` counts bytes for binary values and characters for
// text.
bool VerQueryValueA(const void* block, const char* subBlock, const void** buffer, unsigned* length);
