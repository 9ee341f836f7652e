/*
 * Checks both directions of the hex text that carries a file path in a request header. A table
 * feeds the decoder good, malformed and absent values and compares the path or the whole error
 * text; a second test encodes paths and expects the decoder to give back the same bytes.
 */
#include "path_header.h"

#include <gtest/gtest.h>

namespace nivra {
namespace {

TEST(PathHeader, DecodesOrNamesTheFault) {
  // A byte outside printable ASCII makes the whole header count as missing, while printable text
  // that isn't hex, like the space in "2f 61", is an encoding error.
  struct Case {
    const char* header;   // null: absent
    const char* decoded;  // null: failure
    const char* error;
  } cases[] = {
      {"2f612f622e6d64", "/a/b.md", nullptr},
      {"2F612F622E6D64", "/a/b.md", nullptr},
      {"", "", nullptr},  // empty is valid hex and valid UTF-8
      {"2f6", nullptr, "BadRequest|invalid path encoding"},
      {"2fzz", nullptr, "BadRequest|invalid path encoding"},
      {"2fff", nullptr, "BadRequest|invalid path encoding"},  // not UTF-8
      {"2f\x7f", nullptr, "BadRequest|missing path"},
      {"2f\xc3\xa9", nullptr, "BadRequest|missing path"},
      {"2f 61", nullptr, "BadRequest|invalid path encoding"},
      {"2f612e747874002e6d64", nullptr, "BadRequest|invalid path"},  // "/a.txt", NUL, ".md"
      {"00", nullptr, "BadRequest|invalid path"},
      {nullptr, nullptr, "BadRequest|missing path"},
  };
  for (const auto& c : cases) {
    const std::string header = c.header ? c.header : "";
    // Absence has to be passed as a null pointer, because an empty header is valid and decodes to
    // the empty path.
    auto result = decode_path_header(c.header ? &header : nullptr);
    if (c.decoded) {
      ASSERT_TRUE(result.ok()) << header;
      EXPECT_EQ(result.value(), c.decoded);
    } else {
      ASSERT_FALSE(result.ok()) << header;
      EXPECT_EQ(result.error().text(), c.error) << header;
    }
  }
}

TEST(PathHeader, EncodingDecodesToTheSamePath) {
  for (const std::string path : {"/tmp/notes.md", "/home/zoë/日本語 notes.md", "C:\\Users\\a\\b.md", ""}) {
    const std::string value = encode_path_header(path);
    const auto decoded = decode_path_header(&value);
    ASSERT_TRUE(decoded.ok()) << path;
    EXPECT_EQ(decoded.value(), path);
  }
}

}  // namespace
}  // namespace nivra
