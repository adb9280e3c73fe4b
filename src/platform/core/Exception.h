// The base of every error this program raises: a message text, and the class name the error box and tools
// show.
#pragma once

#include <exception>
#include <new>
#include <string>

class Exception : public std::exception {
public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}

  const std::string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }
  virtual const char* ClassName() const noexcept { return "Exception"; }

private:
  std::string FMessage;
};

// Declares an exception class that only names itself: `DECLARE_EXCEPTION(EFooError);`.
#define DECLARE_EXCEPTION(Name)                                                                              \
  class Name : public Exception {                                                                            \
  public:                                                                                                    \
    using Exception::Exception;                                                                              \
    const char* ClassName() const noexcept override { return #Name; }                                        \
  }

// What `error` says to the user; a shortage of memory says so in words rather than in its class name.
inline std::string ErrorMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return "Out of memory";
  } catch (const std::exception& caught) {
    return caught.what();
  } catch (...) {
    return "Unknown error";
  }
}
