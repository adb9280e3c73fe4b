// A plain-text listing of the tokens a dialect's scanner finds in a document, for the token tool and golden
// tests.
#pragma once

#include "highlight/IniDialect.h"

#include <string>
#include <string_view>

// One row per token, line ends excepted: "LINE KIND START LENGTH\n", LINE and START 0-based, KIND the token
// kind's name ("Key", "Symbol", ...). The document is split into lines as the editor splits it on load, and
// scanned as the editor scans it.
std::string DumpIniTokens(std::string_view documentBytes, TIniDialect dialect = TIniDialect::Ini);
