// A request body as the web view's stream hands it over: chunks of any size, possibly
// ending in a failed read. The first byte of each chunk gives its length.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "request_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nivra;
  size_t at = 0;
  std::string sent;
  bool failed = false;
  auto body = read_request_body([&](char* buffer, size_t capacity, std::string& failure) -> std::ptrdiff_t {
    if (at >= size) return 0;
    const uint8_t control = data[at++];
    if (control == 0xFF) {
      failed = true;
      failure = "stream closed";
      return -1;
    }
    const size_t length = std::min({static_cast<size_t>(control), size - at, capacity});
    std::memcpy(buffer, data + at, length);
    sent.append(reinterpret_cast<const char*>(data + at), length);
    at += length;
    return static_cast<std::ptrdiff_t>(length);
  });
  if (failed) {
    fuzz::expect(!body, "a failed read gave a body");
    fuzz::expect(body.error().text() == "Other|the request body could not be read: stream closed",
                 "a failed read is answered in another form");
  } else {
    fuzz::expect(body && body.value() == sent, "the body is not the bytes the stream gave");
  }
  return 0;
}
