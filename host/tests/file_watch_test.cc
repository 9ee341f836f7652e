/*
 * Tests the logic behind file watching without a real monitor: merging raw changes into reports,
 * recognising growth at the end of a file and building the payload. ChangeCoalescer takes its time
 * as an argument, so the cases run through a second of events without waiting. The growth check
 * compares a snapshot taken before a write with the same byte range read afterwards.
 */
#include "file_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "file_access.h"
#include "temp_dir.h"

namespace nivra {
namespace {

using testing::TempDir;

// One moment on the coalescer's clock, in milliseconds. With a change it is fed in; without one
// the report is taken and compared, and an expected value left out means that nothing may be
// reported.
struct Step {
  int64_t at;
  std::optional<RawChange> change;  // none: ask for the report
  std::optional<FileChange> expected = std::nullopt;
};

TEST(ChangeCoalescer, ReportsSettledBursts) {
  constexpr auto W = RawChange::kWritten;
  constexpr auto C = RawChange::kCreated;
  constexpr auto D = RawChange::kDeleted;
  // A report is due 150 ms after the last change: writes at 0, 100 and 200 give nothing at 349 and
  // a change at 350. Writes every 100 ms never leave such a gap, so that burst is reported 1000 ms
  // after its first write. What is reported depends on the existence before and after the burst,
  // so a missing file that is created and deleted within it gives nothing.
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
       {{0, W}, {100, W}, {200, W}, {300, W}, {400, W}, {500, W}, {600, W}, {700, W}, {800, W}, {900, W},
        {999, {}}, {1000, {}, FileChange::kChanged}, {1000, W}, {1149, {}}, {1150, {}, FileChange::kChanged}}},
      {"a rename over the file is a change", true, {{0, C}, {150, {}, FileChange::kChanged}}},
      {"deleted", true, {{0, D}, {150, {}, FileChange::kDeleted}, {400, W}, {550, {}, FileChange::kAppeared}}},
      {"deleted and written again is a new file", true, {{0, D}, {50, C}, {60, W}, {210, {}, FileChange::kAppeared}}},
      {"a missing file that comes and goes again says nothing", false, {{0, C}, {10, D}, {160, {}}}},
      {"a missing file created", false, {{0, C}, {150, {}, FileChange::kAppeared}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One coalescer serves all the steps of a case, since what was reported earlier counts: after
    // a reported delete, the write at 400 makes the file appear instead of change.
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

TEST(GrowthCheck, OnlyGrowthWithTheOldEndUnchangedIsAnAppend) {
  TempDir dir;
  // Being 1000 bytes longer than the checked tail, this file has a beginning that the snapshot
  // doesn't cover.
  const std::string big(kAppendCheckBytes + 1000, 'a');
  struct Case {
    const char* what;
    std::string before;
    std::string after;
    bool append;
  } cases[] = {
      {"lines added at the end", "one\ntwo\n", "one\ntwo\nthree\n", true},
      {"a long file grown", big, big + "tail", true},
      {"same size", "one\n", "two\n", false},
      {"shorter", "one\ntwo\n", "one\n", false},
      {"grown but the end rewritten", "one\ntwo\n", "one\nTWO\nthree\n", false},
      {"a long file grown with its last 64 KB changed", big, std::string(1000, 'a') + std::string(kAppendCheckBytes, 'b') + "tail", false},
  };
  // The last case keeps the first 1000 bytes and replaces just the tail, so the growth in size
  // alone would wrongly pass it as an append.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.write("log.md", c.before);
    // The snapshot has to be taken before the second write, because the old end can't be recovered
    // afterwards.
    auto before = tail_snapshot(path);
    ASSERT_TRUE(before);
    EXPECT_EQ(before.value().size, c.before.size());
    EXPECT_EQ(before.value().tail.size(), std::min<size_t>(c.before.size(), kAppendCheckBytes));
    dir.write("log.md", c.after);
    // The offset where the old tail began: 0 for the 8 bytes of "one\ntwo\n", which fit in the
    // tail whole, and 1000 for the long file.
    const uint64_t start = before.value().size - before.value().tail.size();
    auto range = bounded_read(path, kDocumentReadLimit, start, before.value().tail.size());
    ASSERT_TRUE(range);
    EXPECT_EQ(grew_by_append(before.value(), c.after.size(), range.value()), c.append);
  }
}

TEST(GrowthCheck, ReadsFromAnOffsetUnderTheWholeFileLimit) {
  TempDir dir;
  const std::string path = dir.write("log.md", "0123456789");
  // UINT64_MAX as a length means up to the end, so adding it to an offset of 4 would overflow. An
  // offset at the end, 10, or beyond it, 20, gives empty bytes and no error.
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
  // The limit applies to the whole file, not to the part asked for: only 2 bytes lie after offset
  // 8, but the file's 10 bytes exceed 9. Both sizes round down to 0 MB in the message.
  auto refused = bounded_read(path, 9, 8);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "TooLarge|" + path + " is 0 MB, larger than the 0 MB limit");
}

TEST(FileChangePayload, NamesThePathWhatHappenedAndWhereNewBytesStart) {
  // The keys come out in alphabetical order because nlohmann::json sorts them, which makes
  // comparing the dumped text reliable.
  EXPECT_EQ(file_change_payload("/d/a.md", FileChange::kChanged, 12, 5).dump(),
            R"({"appendedFrom":5,"change":"changed","path":"/d/a.md","size":12})");
  EXPECT_EQ(file_change_payload("/d/a.md", FileChange::kDeleted, std::nullopt, std::nullopt).dump(),
            R"({"appendedFrom":null,"change":"deleted","path":"/d/a.md","size":null})");
}

}  // namespace
}  // namespace nivra
