/*
 * Builds the errors that commands answer with and their text form. System errors take their kind
 * and description from the platform layer, while the host's own file errors choose theirs here;
 * both put the path before the message.
 */
#include "command_error.h"

#include "platform/platform.h"

namespace nivra {

std::string_view error_kind_name(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kNotFound: return "NotFound";
    case ErrorKind::kPermissionDenied: return "PermissionDenied";
    case ErrorKind::kAlreadyExists: return "AlreadyExists";
    case ErrorKind::kLocked: return "Locked";
    case ErrorKind::kTooLarge: return "TooLarge";
    case ErrorKind::kNotAFile: return "NotAFile";
    case ErrorKind::kUnsupported: return "Unsupported";
    case ErrorKind::kNotAllowed: return "NotAllowed";
    case ErrorKind::kBlocked: return "Blocked";
    case ErrorKind::kBadRequest: return "BadRequest";
    case ErrorKind::kOther: return "Other";
  }
  return "Other";
}

// The kind words contain no "|", so the first one separates kind from message even when a path in
// the message has another.
std::string CommandError::text() const {
  std::string out(error_kind_name(kind));
  out += '|';
  out += message;
  return out;
}

std::string system_description(int error_number) { return platform::error_description(error_number); }

CommandError system_error(std::string_view path, int error_number) {
  return CommandError{platform::error_kind(error_number), std::string(path) + ": " + system_description(error_number)};
}

// Only a read-only file changes the kind: "/a/b.md" gives "PermissionDenied|/a/b.md: the file is
// read-only" as text. The other cases, a non-regular file included, stay Other.
CommandError own_file_error(std::string_view path, OwnFileError error) {
  std::string message(path);
  message += ": ";
  ErrorKind kind = ErrorKind::kOther;
  switch (error) {
    case OwnFileError::kNotARegularFile: message += "not a regular file"; break;
    case OwnFileError::kReadOnly:
      message += "the file is read-only";
      kind = ErrorKind::kPermissionDenied;
      break;
    case OwnFileError::kNoFolder: message += "file has no folder"; break;
    case OwnFileError::kNoFileName: message += "missing file name"; break;
  }
  return CommandError{kind, std::move(message)};
}

}  // namespace nivra
