// The user's base folders by the desktop's convention: an absolute $XDG_... value, else a folder under $HOME.
#pragma once

#include <string>

// `variable` ("XDG_CACHE_HOME") when it holds an absolute path, else $HOME followed by `underHome`
// ("/.cache").
std::string UserBaseFolder(const char* variable, const char* underHome);
