// The one place where errors of commands are caught: each is shown in the standard error box and the
// program goes on. Exceptions must never unwind through Qt's event loop.
#pragma once

#include "platform/core/Exception.h"
#include "platform/forms/DialogProvider.h"

#include <exception>
#include <string>
#include <utility>

// The error's message as the error box shows it: a full stop is added after a letter, digit or other
// character that sorts after the full stop.
std::string ErrorBoxText(const std::string& message);

// Runs `command`; an error it raises is shown through `dialogs`. Returns false when the command failed.
template <typename TCommand> bool RunGuarded(TDialogProvider& dialogs, QWidget* parent, TCommand&& command) {
  try {
    std::forward<TCommand>(command)();
    return true;
  } catch (...) {
    dialogs.ShowError(parent, ErrorBoxText(ErrorMessage(std::current_exception())));
  }
  return false;
}
