/*
 * Drives read_request_body with a scripted reader in place of a connection, to show that chunks
 * are joined in order and that a failed read isn't mistaken for the end of the body.
 */
#include "request_body.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

namespace nivra {
namespace {

// Serves the chunks in order; a null chunk is a failed read.
BodyChunkReader chunks(std::deque<const char*> parts) {
  // Mutable because each call takes one part off the lambda's own queue. The answer is the byte
  // count, 0 at the end, or -1 with the reason in failure.
  return [parts = std::move(parts)](char* buffer, size_t size, std::string& failure) mutable -> std::ptrdiff_t {
    if (parts.empty()) return 0;
    const char* next = parts.front();
    parts.pop_front();
    if (next == nullptr) {
      failure = "connection reset";
      return -1;
    }
    const size_t length = std::min(std::strlen(next), size);
    std::memcpy(buffer, next, length);
    return static_cast<std::ptrdiff_t>(length);
  };
}

TEST(RequestBody, ReadsEveryChunkToTheEnd) {
  auto body = read_request_body(chunks({"# Notes", "\n", "body"}));
  ASSERT_TRUE(body.ok());
  EXPECT_EQ(body.value(), "# Notes\nbody");
  EXPECT_EQ(read_request_body(chunks({})).value(), "");
}

TEST(RequestBody, AFailedReadIsAnErrorNotTheEnd) {
  // The first half has already arrived when the read fails, and the result must still be an error
  // rather than a shortened body.
  auto body = read_request_body(chunks({"first half", nullptr, "second half"}));
  ASSERT_FALSE(body.ok());
  EXPECT_EQ(body.error().text(), "Other|the request body could not be read: connection reset");
}

}  // namespace
}  // namespace nivra
