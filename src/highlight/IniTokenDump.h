// A plain-text listing of the tokens the INI scanner finds in a document, for the token tool and golden
// tests.
#pragma once

#include <string>
#include <string_view>

// One row per token, line ends excepted: "LINE KIND START LENGTH\n", LINE and START 0-based, KIND the token kind's
// name ("Key", "Symbol", ...).
// The document is split into lines as the editor splits it on load.
std::string DumpIniTokens(std::string_view documentBytes);
