// The closed set of failures a host command can answer with, and their one text form
// "Kind|message" that crosses to the UI.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace nivra {

enum class ErrorKind {
  kNotFound,          // a file or folder does not exist, or a link or image path is empty
  kPermissionDenied,  // the system denied access, or the file to overwrite is read-only
  kAlreadyExists,     // the system reported that something already exists
  kLocked,            // another program holds the file in a way that forbids this access
  kTooLarge,          // larger than the command's limit
  kNotAFile,          // names something that is not a regular file
  kUnsupported,       // an extension this command does not accept
  kNotAllowed,        // not on the known-files list, or not a document the host may write
  kBlocked,           // on another computer, or a device
  kBadRequest,        // malformed request
  kOther,             // anything else
};

std::string_view error_kind_name(ErrorKind kind);

struct CommandError {
  ErrorKind kind = ErrorKind::kOther;
  std::string message;

  // The wire form: kind word, "|", message.
  std::string text() const;
};

// The system error mapping: "{Kind}|{path}: {description}". The kind follows the errno:
// not-found, permission, already-exists and busy (the closest POSIX has to a sharing
// violation) keep their own kinds; everything else is Other.
CommandError system_error(std::string_view path, int error_number);
// The description part alone: "{system message} (os error {code})".
std::string system_description(int error_number);

// The host's own file-operation failures, worded like system errors.
enum class OwnFileError { kNotARegularFile, kReadOnly, kNoFolder, kNoFileName };
CommandError own_file_error(std::string_view path, OwnFileError error);

// A value or a command error. Must be looked at: dropping one loses a failure.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(CommandError error) : state_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<T>(state_); }
  const T& value() const { return std::get<T>(state_); }
  T take() { return std::move(std::get<T>(state_)); }
  const CommandError& error() const { return std::get<CommandError>(state_); }

 private:
  std::variant<T, CommandError> state_;
};

struct Done {};
using Status = Result<Done>;
inline Status ok_status() { return Done{}; }

inline CommandError make_error(ErrorKind kind, std::string message) { return CommandError{kind, std::move(message)}; }

}  // namespace nivra
