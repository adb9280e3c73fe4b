#include "platform/core/SysError.h"

#include <cstring>

std::string SysErrorMessage(int errorNumber) {
  std::string text = std::strerror(errorNumber);
  while (!text.empty() && (text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  return text;
}
