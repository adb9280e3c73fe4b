// Whole-file reading and safe replacing of document files, with the file errors the user is shown.
#pragma once

#include "platform/core/Exception.h"

#include <string>
#include <string_view>

DECLARE_EXCEPTION(EFOpenError);
DECLARE_EXCEPTION(EFCreateError);
DECLARE_EXCEPTION(EWriteError);
DECLARE_EXCEPTION(EReadError);

// True only for a regular file (after following links): folders, FIFOs, sockets and devices are not
// documents.
bool IsExistingFile(const std::string& path);

// The file's whole content. Raises EFOpenError ("Cannot open file "%s". %s") or EReadError.
std::string ReadFileBytes(const std::string& path);

// Replaces (or creates) the file at `path` with `bytes` so that it is never left half written: the bytes go
// to a temporary file beside the target, which then takes the target's place. A link is written through to
// the file it names, and the file keeps its permissions. Raises EFCreateError ("Cannot create file "%s". %s")
// when the file cannot be created or written by this user, EWriteError ("Stream write error") when writing
// fails midway (for instance the disk is full); the previous file is then untouched.
void SaveFileAtomically(const std::string& path, std::string_view bytes);
