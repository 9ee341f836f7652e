/*
 * Carries a path through a request header as hexadecimal and back, so that its bytes need only
 * plain ASCII characters. Decoding accepts both letter cases and checks the decoded bytes before
 * handing them out.
 */
#include "path_header.h"

#include "paths.h"

namespace nivra {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The order of the tests picks the error: a control character reports a missing path even when the
// length is odd too. An empty value passes them all and decodes to an empty path.
Result<std::string> decode_path_header(const std::string* value) {
  const CommandError missing = make_error(ErrorKind::kBadRequest, "missing path");
  const CommandError invalid = make_error(ErrorKind::kBadRequest, "invalid path encoding");
  if (value == nullptr) return missing;
  for (char c : *value) {
    if (c != '\t' && (c < ' ' || c > '~')) return missing;
  }
  if (value->size() % 2 != 0) return invalid;
  std::string bytes;
  bytes.reserve(value->size() / 2);
  for (size_t i = 0; i < value->size(); i += 2) {
    const int high = hex_digit((*value)[i]);
    const int low = hex_digit((*value)[i + 1]);
    if (high < 0 || low < 0) return invalid;
    // "2f" gives 2 * 16 + 15 = 47, the byte for "/".
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  if (!is_valid_utf8(bytes)) return invalid;
  // The system would stop at a NUL: "a.txt\0.md" passes as a document and writes a.txt.
  if (bytes.find('\0') != std::string::npos) return make_error(ErrorKind::kBadRequest, "invalid path");
  return bytes;
}

std::string encode_path_header(std::string_view path) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string value;
  value.reserve(path.size() * 2);
  for (const unsigned char byte : path) {
    value += kDigits[byte >> 4];
    value += kDigits[byte & 15];
  }
  return value;
}

}  // namespace nivra
