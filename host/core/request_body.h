// Reading a command's request body from the web view's stream.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "command_error.h"

namespace nivra {

// Fills the buffer and answers how many bytes it put there, 0 at the end of the body, or
// a negative number after setting `failure` to a description.
using BodyChunkReader = std::function<std::ptrdiff_t(char* buffer, std::size_t size, std::string& failure)>;

// The whole body. A failed read is "Other|the request body could not be read: {failure}",
// never a shorter body taken for the whole: a save must not write half a file as complete.
Result<std::string> read_request_body(const BodyChunkReader& read);

}  // namespace nivra
