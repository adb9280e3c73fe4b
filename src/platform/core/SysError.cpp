#include "platform/core/SysError.h"

#include <cstring>

std::string SysErrorMessage(int errorNumber) {
  // The thread-safe form: errors are also told from threads of their own. GNU's returns the text, which
  // need not be in the buffer.
  char buffer[256];
  std::string text = ::strerror_r(errorNumber, buffer, sizeof buffer);
  while (!text.empty() && (text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  return text;
}
