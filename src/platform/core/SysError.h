// The system's own description of an error number, in the form file-error messages quote it.
#pragma once

#include <string>

// strerror's text without trailing blanks or full stops, so that callers can end the sentence themselves.
std::string SysErrorMessage(int errorNumber);
