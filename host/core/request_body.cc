/*
 * Drains the reader into one string, up to 64 KiB at a time, until it reports 0; a negative count
 * discards what was gathered.
 */
#include "request_body.h"

namespace nivra {

Result<std::string> read_request_body(const BodyChunkReader& read) {
  std::string body;
  char buffer[65536];
  for (;;) {
    std::string failure;
    const std::ptrdiff_t got = read(buffer, sizeof buffer, failure);
    if (got < 0) return make_error(ErrorKind::kOther, "the request body could not be read: " + failure);
    if (got == 0) return body;
    body.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace nivra
