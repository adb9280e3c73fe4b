// The desktop's base folders, read from the environment.
#include "platform/core/UserFolders.h"

#include <cstdlib>

std::string UserBaseFolder(const char* variable, const char* underHome) {
  const char* value = std::getenv(variable);
  // A relative value is invalid by the convention and ignored, as it would depend on the current folder.
  if (value != nullptr && value[0] == '/')
    return value;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + underHome;
}
