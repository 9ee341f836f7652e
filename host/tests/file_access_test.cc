/*
 * Pins down how files are described and read: which entries count as files, when two descriptions
 * mean the same version, and how the size limit is applied and worded. The tests work on real
 * entries in a temporary folder, adjusting times, renaming files and creating pipes, then compare
 * the resulting values or the exact error text. Large inputs are made by setting a file's length,
 * not by writing its contents.
 */
#include "file_access.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "temp_dir.h"

namespace nivra {
namespace {

using testing::TempDir;

// ftruncate sets the length without writing any data, so a file of 100 MB or more takes next to no
// time or disk space; the unwritten part reads back as zero bytes.
std::string sparse_file(const TempDir& dir, const char* name, off_t size) {
  const std::string path = dir.file(name);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
  return path;
}

TEST(Stat, DescribesARegularFile) {
  TempDir dir;
  const std::string path = dir.write("notes.md", "hello");
  auto stat = stat_file(path);
  ASSERT_TRUE(stat.ok());
  EXPECT_EQ(stat.value().name, "notes.md");
  EXPECT_EQ(stat.value().size, 5u);
  ASSERT_TRUE(stat.value().modified.has_value());
  // Nine characters cover the opening {"path":" and so pin path as the first key, with a string
  // value.
  EXPECT_EQ(file_stat_json(stat.value()).substr(0, 9), "{\"path\":\"");
}

TEST(Stat, AnotherFileOrAnOlderTimeIsAnotherVersion) {
  TempDir dir;
  const std::string path = dir.write("notes.md", "restored");
  // Explicit whole-second times let two different files be given exactly the same modification
  // time.
  const struct timespec now[2] = {{1700000000, 0}, {1700000000, 0}};
  const struct timespec hour_back[2] = {{1700000000 - 3600, 0}, {1700000000 - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), now, 0), 0);
  auto first = stat_file(path);
  ASSERT_TRUE(first.ok());
  struct stat facts {};
  ASSERT_EQ(::stat(path.c_str(), &facts), 0);
  EXPECT_EQ(file_stat_object(first.value())["identity"], std::to_string(facts.st_dev) + ":" + std::to_string(facts.st_ino));
  EXPECT_TRUE(first.value().same_version(stat_file(path).value()));

  // A backup of the same size and time renamed over it.
  const std::string backup = dir.write("notes.md.bak", "backup!!");
  ASSERT_EQ(::utimensat(AT_FDCWD, backup.c_str(), now, 0), 0);
  ASSERT_EQ(std::rename(backup.c_str(), path.c_str()), 0);
  auto replaced = stat_file(path);
  ASSERT_TRUE(replaced.ok());
  EXPECT_EQ(replaced.value().size, first.value().size);
  EXPECT_EQ(replaced.value().modified, first.value().modified);
  // Both texts are 8 bytes and both times are 1700000000, so a comparison of size and time alone
  // would call these the same version. The renamed file brings its own inode.
  EXPECT_FALSE(first.value().same_version(replaced.value()));

  // Moving the time backwards must count as well, so a test for "newer than" would not be enough.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), hour_back, 0), 0);
  EXPECT_FALSE(replaced.value().same_version(stat_file(path).value()));
}

TEST(Stat, RefusesWhatIsNotAFile) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("pipe.md").c_str(), 0644), 0);
  for (const std::string& path : {dir.path(), dir.file("pipe.md"), std::string("/dev/null")}) {
    auto stat = stat_file(path);
    ASSERT_FALSE(stat.ok()) << path;
    EXPECT_EQ(stat.error().text(), "NotAFile|" + path + " is not a file");
  }
}

TEST(Stat, MissingFileIsASystemError) {
  TempDir dir;
  auto stat = stat_file(dir.file("gone.md"));
  ASSERT_FALSE(stat.ok());
  EXPECT_EQ(stat.error().kind, ErrorKind::kNotFound);
  EXPECT_EQ(stat.error().message, dir.file("gone.md") + ": No such file or directory (os error 2)");
}

TEST(Stat, ModificationBefore1970IsNull) {
  TempDir dir;
  const std::string path = dir.write("old.md", "x");
  // One day before the epoch, in seconds. The call still succeeds; only the time is left out.
  const struct timespec times[2] = {{-86400, 0}, {-86400, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  auto stat = stat_file(path);
  ASSERT_TRUE(stat.ok());
  EXPECT_FALSE(stat.value().modified.has_value());
  EXPECT_NE(file_stat_json(stat.value()).find("\"modified\":null"), std::string::npos);
}

TEST(BoundedRead, LimitIsInclusiveAndReportedInWholeMegabytes) {
  TempDir dir;
  const std::string exact = sparse_file(dir, "exact.md", 104857600);
  // 104857600 is 100 * 1048576, so this is one byte past the limit. Sizes in messages are rounded
  // down, which is why the text reads "100 MB, larger than the 100 MB limit".
  const std::string over = sparse_file(dir, "over.md", 104857601);
  const std::string huge = sparse_file(dir, "huge.md", 150 * 1048576 + 5);

  auto read = bounded_read(exact, kDocumentReadLimit);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value().size(), 104857600u);

  auto refused = bounded_read(over, kDocumentReadLimit);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(), "TooLarge|" + over + " is 100 MB, larger than the 100 MB limit");

  auto larger = bounded_read(huge, kDocumentReadLimit);
  ASSERT_FALSE(larger.ok());
  EXPECT_EQ(larger.error().text(), "TooLarge|" + huge + " is 150 MB, larger than the 100 MB limit");
}

TEST(BoundedRead, NeverOpensAFifoOrDevice) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("x.md").c_str(), 0644), 0);
  // A FIFO with no writer would block an ordinary open for ever.
  EXPECT_EQ(bounded_read(dir.file("x.md"), kDocumentReadLimit).error().kind, ErrorKind::kNotAFile);
  // /dev/zero never reaches an end, so it has to be turned away by its type and not by its length.
  EXPECT_EQ(bounded_read("/dev/zero", kDocumentReadLimit).error().kind, ErrorKind::kNotAFile);
}

TEST(BoundedRead, ReadsEmptyAndBinaryFiles) {
  TempDir dir;
  EXPECT_EQ(bounded_read(dir.write("empty.md", ""), 10).value(), "");
  // The explicit length keeps the bytes after the embedded zero; without it the string would stop
  // at "a".
  const std::string binary("a\0b\xff", 4);
  EXPECT_EQ(bounded_read(dir.write("bin.md", binary), 10).value(), binary);
}

}  // namespace
}  // namespace nivra
