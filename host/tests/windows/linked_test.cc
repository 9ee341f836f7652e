// References from a document on Windows: both separators, absolute drive and network
// paths, and the network decision judged on the text, as a real share would be.
#include <gtest/gtest.h>

#include <filesystem>

#include "known_files.h"
#include "linked.h"
#include "mounts.h"
#include "paths.h"
#include "platform/windows_paths.h"
#include "temp_dir.h"

namespace nivra {
namespace {

using testing::TempDir;

const MountTable kNoMounts{""};

// The result is joined text with its separators turned to backslashes; ".." is kept, so "
// ../other/a.md " loses its spaces and becomes C:\notes\..\other\a.md. One leading separator still
// means the document's folder, two mean a network path, and a drive replaces the folder. Blanks or
// separators alone name nothing and give nullopt.
TEST(WindowsReferences, EitherSeparatorJoinsTheDocumentsFolder) {
  const std::string doc = R"(C:\notes\readme.md)";
  struct Case {
    const char* relative;
    std::optional<std::string> target;
  } cases[] = {
      {"images/logo.png", R"(C:\notes\images\logo.png)"},
      {R"(images\logo.png)", R"(C:\notes\images\logo.png)"},
      {"  ../other/a.md ", R"(C:\notes\..\other\a.md)"},
      {"/logo.png", R"(C:\notes\logo.png)"},
      {R"(\logo.png)", R"(C:\notes\logo.png)"},
      {"D:/pictures/logo.png", R"(D:\pictures\logo.png)"},
      {R"(\\server\share\logo.png)", R"(\\server\share\logo.png)"},
      {"//server/share/logo.png", R"(\\server\share\logo.png)"},
      {" ", std::nullopt},
      {R"(\/)", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    EXPECT_EQ(resolve_reference(doc, c.relative, kNoMounts), c.target);
  }
}

TEST(WindowsReferences, NetworkPathsPassOnlyOnTheDocumentsOwnShare) {
  struct Case {
    const char* doc;
    const char* target;
    // Null means the target must pass.
    const char* error;
  } cases[] = {
      {R"(\\Server\Docs\a.md)", R"(\\server\docs\img\b.png)", nullptr},
      {R"(\\server\docs\a.md)", R"(\\?\UNC\SERVER\DOCS\b.png)", nullptr},
      {R"(\\?\UNC\server\docs\a.md)", "//server/docs/b.png", nullptr},
      {R"(\\server\docs\a.md)", R"(\\server\other\b.png)", R"(Blocked|\\server\other\b.png is on another computer)"},
      {R"(\\server\docs\a.md)", R"(\\elsewhere\docs\b.png)", R"(Blocked|\\elsewhere\docs\b.png is on another computer)"},
      {R"(C:\notes\a.md)", R"(\\server\docs\b.png)", R"(Blocked|\\server\docs\b.png is on another computer)"},
      {R"(C:\notes\a.md)", R"(C:\pictures\b.png)", nullptr},
      {R"(\\server\docs\a.md)", R"(C:\pictures\b.png)", nullptr},
      {R"(C:\notes\a.md)", R"(\\.\C:\b.png)", R"(Blocked|\\.\C:\b.png is a device, not a file)"},
      {R"(C:\notes\a.md)", R"(\\?\C:)", R"(Blocked|\\?\C: is a device, not a file)"},
      {R"(C:\notes\a.md)", R"(\\?\C:\pictures\b.png)", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.doc) + " -> " + c.target);
    const Status status = check_not_blocked(c.doc, c.target, kNoMounts);
    if (c.error == nullptr) {
      EXPECT_TRUE(status.ok()) << status.error().text();
    } else {
      // ASSERT stops here when the target passed, because the next line reads an error that would
      // not be there.
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error().text(), c.error);
    }
  }
}

// Uses real files, since reading an image and finding a document's stored spelling both need the
// disk.
TEST(WindowsReferences, LinkedFilesAreReadAndResolvedThroughEitherSeparator) {
  TempDir dir;
  const std::string doc = dir.write("Readme.md", "# readme");
  // The folders come first: TempDir::write opens the file without creating its parents, and a
  // failed open there goes unreported.
  std::filesystem::create_directory(std::filesystem::path(*platform::to_wide(dir.file("images"))));
  std::filesystem::create_directory(std::filesystem::path(*platform::to_wide(dir.file("Other"))));
  dir.write(R"(images\logo.png)", "PNG");
  dir.write(R"(Other\Next.md)", "# next");
  KnownFiles known;
  // Just the document is remembered. The image and the linked document have to be reached through
  // it.
  known.remember({doc});

  // The third spelling has a leading separator and a different case, and must still find
  // images\logo.png beside the document.
  for (const char* relative : {"images/logo.png", R"(images\logo.png)", R"(\images\LOGO.png)"}) {
    const auto bytes = read_linked_image(known, doc, relative, kNoMounts);
    ASSERT_TRUE(bytes.ok()) << relative << ": " << bytes.error().text();
    EXPECT_EQ(bytes.value(), "PNG");
  }
  // Mixed separators, a step up and the wrong case go in; the path comes back as the disk spells
  // it, Other\Next.md.
  const auto linked = resolve_linked_document(known, doc, R"(images/../other\next.md)", kNoMounts);
  ASSERT_TRUE(linked.ok()) << linked.error().text();
  EXPECT_EQ(linked.value(), dir.file(R"(Other\Next.md)"));
  // The test never remembered this file, so the check passes because resolving the link made it
  // known. The capitals show that the lookup ignores case.
  EXPECT_TRUE(known.check(dir.file(R"(OTHER\NEXT.MD)")).ok());

  // A link to a folder that exists is refused as unsupported and yields no path.
  const auto folder = resolve_linked_document(known, doc, "Other", kNoMounts);
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().kind, ErrorKind::kUnsupported);
}

}  // namespace
}  // namespace nivra
