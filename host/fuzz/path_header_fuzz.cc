// The "x-nivra-path" header of a write: any bytes, or none.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "path_header.h"
#include "paths.h"

// Decodes the input as a header value and, if it is accepted, encodes the path again to show that
// nothing was lost. A refusal must be a bad request; an accepted path must be UTF-8 without NUL
// bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nivra;
  const std::string value(reinterpret_cast<const char*>(data), size);
  auto decoded = decode_path_header(&value);
  if (!decoded) {
    fuzz::expect(decoded.error().kind == ErrorKind::kBadRequest, "a header is refused only as a bad request");
    return 0;
  }
  const std::string& path = decoded.value();
  fuzz::expect(path.find('\0') == std::string::npos, "a decoded path holds a NUL byte");
  fuzz::expect(is_valid_utf8(path), "a decoded path is not UTF-8");
  fuzz::expect(value.size() == path.size() * 2, "a decoded path is not half the header's length");
  static const char* digits = "0123456789abcdef";
  std::string again;
  for (unsigned char c : path) {
    again += digits[c >> 4];
    again += digits[c & 15];
  }
  std::string lowered = value;
  // Either case of a digit may be accepted, but the encoding above is lower case: `2F` becomes
  // `2f` before the comparison.
  for (char& c : lowered) c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
  fuzz::expect(again == lowered, "the path does not encode back to the header");
  return 0;
}
