// The "x-nivra-path" request header: a path's UTF-8 bytes as hexadecimal.
#pragma once

#include <string>
#include <string_view>

#include "command_error.h"

namespace nivra {

// "BadRequest|missing path" when absent or holding a byte outside tab and space.."~";
// "BadRequest|invalid path encoding" for an odd length, a bad pair or non-UTF-8 bytes;
// "BadRequest|invalid path" for a NUL byte.
Result<std::string> decode_path_header(const std::string* value);

// The header value for `path`, in lower-case hexadecimal, as the page sends it.
std::string encode_path_header(std::string_view path);

}  // namespace nivra
