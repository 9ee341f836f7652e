/*
 * Exercises reading a Markdown document for export and deciding which output paths may be written.
 * Each test that touches files works in its own temporary folder and passes it as the working
 * folder, so bare names resolve there. The input read from the document is kept and handed to the
 * output check, which compares it with the path built from the output argument. Refusals are
 * matched by error kind, and in the tables by a fragment of the message too.
 */
#include "export_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "temp_dir.h"

namespace nivra {
namespace {

using testing::TempDir;

TEST(ExportFiles, ReadsAMarkdownDocumentRelativeToTheWorkingFolder) {
  TempDir dir;
  dir.write("notes.md", "# Notes\n");
  Result<ExportInput> input = read_export_input("notes.md", dir.path());
  ASSERT_TRUE(input.ok()) << input.error().text();
  EXPECT_EQ(input.value().path, dir.file("notes.md"));
  EXPECT_EQ(input.value().name, "notes.md");
  EXPECT_EQ(input.value().bytes, "# Notes\n");
}

TEST(ExportFiles, RefusesWhatCannotBeExported) {
  TempDir dir;
  dir.write("data.json", "{}");
  dir.write("page.html", "<p>");
  // The folder's name ends in .md so that it passes as Markdown by name and must be refused for
  // being a folder.
  ASSERT_EQ(::mkdir(dir.file("folder.md").c_str(), 0700), 0);
  struct Case {
    std::string argument;
    ErrorKind kind;
    std::string message;
  } cases[] = {
      {"missing.md", ErrorKind::kNotFound, "missing.md: "},
      {"data.json", ErrorKind::kUnsupported, "data.json is not a Markdown file"},
      {"page.html", ErrorKind::kUnsupported, "page.html is not a Markdown file"},
      {"folder.md", ErrorKind::kNotAFile, "folder.md"},
  };
  for (const auto& c : cases) {
    Result<ExportInput> input = read_export_input(c.argument, dir.path());
    ASSERT_FALSE(input.ok()) << c.argument;
    EXPECT_EQ(input.error().kind, c.kind) << c.argument << ": " << input.error().text();
    EXPECT_NE(input.error().message.find(c.message), std::string::npos) << input.error().text();
  }
}

TEST(ExportFiles, RefusesAnUnreadableDocument) {
  TempDir dir;
  const std::string path = dir.write("secret.md", "x");
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  // Root ignores permission bits, so the read has to run as an unprivileged user. The lambda ends
  // in _exit, so its verdict comes back as an exit code, 0 only for kPermissionDenied.
  const int code = testing::run_as_nobody(
      [](const std::string& target) {
        Result<ExportInput> input = read_export_input(target, "/");
        ::_exit(!input.ok() && input.error().kind == ErrorKind::kPermissionDenied ? 0 : 1);
      },
      path);
  EXPECT_EQ(code, 0);
}

TEST(ExportFiles, RefusesAnOutputThatIsTheDocumentItself) {
  TempDir dir;
  dir.write("notes.md", "# Notes\n");
  dir.write("other.html", "<p>");
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
  // The symlink and the hard link give the document a second name, so comparing path text alone
  // would let both through.
  ASSERT_EQ(::symlink(dir.file("notes.md").c_str(), dir.file("link.html").c_str()), 0);
  ASSERT_EQ(::link(dir.file("notes.md").c_str(), dir.file("hard.html").c_str()), 0);
  Result<ExportInput> input = read_export_input("notes.md", dir.path());
  ASSERT_TRUE(input.ok()) << input.error().text();
  // sub/notes.md is allowed despite the equal file name because it lies in another folder, and
  // new.html because nothing exists there yet.
  struct Case {
    std::string argument;
    bool refused;
  } cases[] = {
      {"notes.md", true},  {"./notes.md", true},  {"sub/../notes.md", true}, {"link.html", true},
      {"hard.html", true}, {"other.html", false}, {"new.html", false},       {"sub/notes.md", false},
  };
  for (const auto& c : cases) {
    const Status allowed = check_export_output(export_output_path(c.argument, dir.path()), input.value());
    EXPECT_EQ(!allowed.ok(), c.refused) << c.argument;
    if (!allowed.ok()) {
      EXPECT_EQ(allowed.error().kind, ErrorKind::kNotAllowed) << c.argument;
      EXPECT_NE(allowed.error().message.find("is the document itself"), std::string::npos) << allowed.error().text();
    }
  }
  EXPECT_EQ(testing::read_whole(dir.file("notes.md")), "# Notes\n");
}

TEST(ExportFiles, OutputPathsAreAbsolute) {
  EXPECT_EQ(export_output_path("out.html", "/work"), "/work/out.html");
  EXPECT_EQ(export_output_path("/tmp/out.pdf", "/work"), "/tmp/out.pdf");
}

}  // namespace
}  // namespace nivra
