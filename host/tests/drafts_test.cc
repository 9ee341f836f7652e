/*
 * Exercises a store that keeps one text of unsaved drafts in recovery/unsaved-drafts.json under
 * the data folder. Writes are read back through the store and also straight from disk. The failure
 * cases cover a refused payload, a damaged file, an absent data folder and a recovery folder that
 * cannot be made.
 */
#include "drafts.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace nivra {
namespace {

using testing::read_whole;
using testing::TempDir;

TEST(Drafts, RoundTripAndClear) {
  TempDir dir;
  DraftStore store(dir.path());
  EXPECT_EQ(store.read().value(), "");
  ASSERT_TRUE(store.write(R"([{"id":"a"}])").ok());
  EXPECT_EQ(store.read().value(), R"([{"id":"a"}])");
  EXPECT_EQ(read_whole(dir.file("recovery/unsaved-drafts.json")), R"([{"id":"a"}])");
  ASSERT_TRUE(store.write("").ok());
  EXPECT_EQ(store.read().value(), "");
  EXPECT_TRUE(store.clear().ok());
  // Clearing a second time must succeed too: having nothing left to remove is not an error.
  EXPECT_TRUE(store.clear().ok());
  EXPECT_EQ(store.read().value(), "");
}

TEST(Drafts, OversizedPayloadLeavesTheOldDrafts) {
  TempDir dir;
  DraftStore store(dir.path());
  ASSERT_TRUE(store.write("previous").ok());
  // 209715201 is 200 * 1048576 + 1, one byte over 200 MB.
  auto refused = store.write(std::string(209715201, 'x'));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(), "TooLarge|recovery data is too large");
  EXPECT_EQ(store.read().value(), "previous");
}

TEST(Drafts, DamagedFileReadsEmpty) {
  TempDir dir;
  DraftStore store(dir.path());
  ASSERT_TRUE(store.write("x").ok());
  // The bytes ff and fe can't occur in UTF-8, so the file is not valid text and must read as no
  // drafts instead of as an error.
  dir.write("recovery/unsaved-drafts.json", "[\"\xff\xfe\"]");
  EXPECT_EQ(store.read().value(), "");
}

TEST(Drafts, NoDataFolder) {
  DraftStore store(std::nullopt);
  EXPECT_EQ(store.read().error().text(), "Other|no app data folder: the user data folder is unknown");
  EXPECT_EQ(store.write("x").error().kind, ErrorKind::kOther);
  EXPECT_EQ(store.clear().error().kind, ErrorKind::kOther);
}

TEST(Drafts, RecoveryFolderThatCannotBeMadeIsASystemError) {
  TempDir dir;
  dir.write("recovery", "a file where the folder should be");
  auto result = DraftStore(dir.path()).read();
  ASSERT_FALSE(result.ok());
  // Searching with rfind from position 0 tests for a prefix, so the system's own wording after the
  // path is left open.
  EXPECT_EQ(result.error().message.rfind(dir.file("recovery") + ": ", 0), 0u);
}

}  // namespace
}  // namespace nivra
