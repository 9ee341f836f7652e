/*
 * Checks the pieces behind noticing that a file on disk changed. Raw change events are fed to a
 * coalescer under made-up clock values, so its timing is tested without waiting. Separate tests
 * cover reading just the bytes a file has gained, which relies on the length and CRC of what the
 * caller already holds, and reading from an offset. The last test fixes the JSON sent for a
 * change.
 */
#include "file_watch.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "file_access.h"
#include "temp_dir.h"

namespace nivra {
namespace {

using testing::TempDir;

// One line of a timed script, in milliseconds. With a change it feeds the coalescer and expected
// is not looked at; without one it polls, and an empty expected means nothing may be reported yet.
struct Step {
  int64_t at;
  std::optional<RawChange> change;  // none: ask for the report
  std::optional<FileChange> expected = std::nullopt;
};

// A burst is reported 150 ms after its last change or 1000 ms after its first, whichever comes
// sooner. In the second case the write at 900 would settle at 1050, but the report is due at 1000;
// the write at 1000 then opens a new burst, due at 1150.
TEST(ChangeCoalescer, ReportsSettledBursts) {
  constexpr auto W = RawChange::kWritten;
  constexpr auto C = RawChange::kCreated;
  constexpr auto D = RawChange::kDeleted;
  struct Case {
    const char* what;
    bool exists;
    std::vector<Step> steps;
  } cases[] = {
      {"pieces written close together are one change, 150 ms after the last",
       true,
       {{0, W}, {100, W}, {200, W}, {349, {}}, {350, {}, FileChange::kChanged}, {1000, {}}}},
      {"a file that keeps changing is reported once a second",
       true,
       {{0, W},
        {100, W},
        {200, W},
        {300, W},
        {400, W},
        {500, W},
        {600, W},
        {700, W},
        {800, W},
        {900, W},
        {999, {}},
        {1000, {}, FileChange::kChanged},
        {1000, W},
        {1149, {}},
        {1150, {}, FileChange::kChanged}}},
      {"a rename over the file is a change", true, {{0, C}, {150, {}, FileChange::kChanged}}},
      {"deleted", true, {{0, D}, {150, {}, FileChange::kDeleted}, {400, W}, {550, {}, FileChange::kAppeared}}},
      {"deleted and written again is a new file", true, {{0, D}, {50, C}, {60, W}, {210, {}, FileChange::kAppeared}}},
      {"a missing file that comes and goes again says nothing", false, {{0, C}, {10, D}, {160, {}}}},
      {"a missing file created", false, {{0, C}, {150, {}, FileChange::kAppeared}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The starting state matters because a report reflects the state before and after the burst:
    // created then deleted says nothing for a file that was missing, while deleted then created
    // gives kAppeared for one that existed.
    ChangeCoalescer coalescer(c.exists);
    for (const auto& step : c.steps) {
      if (step.change) {
        coalescer.note(*step.change, step.at);
      } else {
        EXPECT_EQ(coalescer.take(step.at), step.expected) << "at " << step.at;
      }
    }
  }
}

uint32_t crc_of(std::string_view bytes) {
  return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

TEST(GrowthCheck, OnlyAFileThatStillBeginsWithEveryHeldByteHasGrown) {
  TempDir dir;
  const std::string body(100 * 1024, 'a');
  const std::string notes = "# Draft title\n" + body;
  // "Draft" and "Final" have equal length, so the old end falls at the same offset in both texts.
  // A comparison of only the bytes near that offset would wrongly see growth.
  const std::string edited = "# Final title\n" + body + "\nA new paragraph.\n";
  struct Case {
    const char* what;
    std::string before;
    std::string after;
    std::optional<std::string> gained;
  } cases[] = {
      {"lines added at the end", "one\ntwo\n", "one\ntwo\nthree\n", "three\n"},
      {"a long file grown", notes, notes + "tail", "tail"},
      {"nothing added", "one\n", "one\n", ""},
      {"same size", "one\n", "two\n", std::nullopt},
      {"shorter", "one\ntwo\n", "one\n", std::nullopt},
      {"grown but the end rewritten", "one\ntwo\n", "one\nTWO\nthree\n", std::nullopt},
      {"grown with its first line changed, 100 KB before the old end", notes, edited, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.write("notes.md", c.after);
    // There are three outcomes: an error, a value without a string when the held bytes are no
    // longer the beginning, or the gained bytes, which are empty if nothing was added.
    auto grown = read_grown(path, kDocumentReadLimit, c.before.size(), crc_of(c.before));
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown.value(), c.gained);
  }
}

TEST(GrowthCheck, IsRefusedLikeAWholeReadAndHoldsNothingAgainstAnEmptyStart) {
  TempDir dir;
  const std::string path = dir.write("log.md", "0123456789");
  auto all = read_grown(path, kDocumentReadLimit, 0, crc_of(""));
  ASSERT_TRUE(all);
  EXPECT_EQ(all.value(), "0123456789");
  // Only two bytes would be new, yet the limit of 9 is held against the whole 10-byte file. Both
  // figures round down to 0 MB.
  auto refused = read_grown(path, 9, 8, crc_of("01234567"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "TooLarge|" + path + " is 0 MB, larger than the 0 MB limit");
  auto gone = read_grown(dir.file("gone.md"), kDocumentReadLimit, 0, 0);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().kind, ErrorKind::kNotFound);
}

TEST(GrowthCheck, ReadsFromAnOffsetUnderTheWholeFileLimit) {
  TempDir dir;
  const std::string path = dir.write("log.md", "0123456789");
  // UINT64_MAX asks for everything up to the end, so offset plus length must not be allowed to
  // wrap: 4 + UINT64_MAX would come out as 3. An offset at or past the end gives an empty result,
  // not an error.
  struct Case {
    uint64_t offset;
    uint64_t length;
    const char* bytes;
  } cases[] = {{0, UINT64_MAX, "0123456789"}, {4, UINT64_MAX, "456789"}, {4, 3, "456"}, {10, UINT64_MAX, ""}, {20, 5, ""}};
  for (const auto& c : cases) {
    auto bytes = bounded_read(path, kDocumentReadLimit, c.offset, c.length);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes.value(), c.bytes) << c.offset << "+" << c.length;
  }
  auto refused = bounded_read(path, 9, 8);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "TooLarge|" + path + " is 0 MB, larger than the 0 MB limit");
}

TEST(FileChangePayload, NamesThePathAndWhatHappened) {
  // nlohmann::json keeps object keys sorted, hence change before path.
  EXPECT_EQ(file_change_payload("/d/a.md", FileChange::kChanged).dump(), R"({"change":"changed","path":"/d/a.md"})");
  EXPECT_EQ(file_change_payload("/d/a.md", FileChange::kDeleted).dump(), R"({"change":"deleted","path":"/d/a.md"})");
}

}  // namespace
}  // namespace nivra
