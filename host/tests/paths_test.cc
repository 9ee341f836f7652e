/*
 * Pins the path helpers on POSIX paths. The extension, name and display-text tests work on literal
 * strings with no file behind them, while the key tests build real folders and symbolic links in a
 * temporary folder. The data folder test changes the process's environment and puts it back at its
 * end.
 */
#include "paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/platform.h"
#include "temp_dir.h"

namespace nivra {
namespace {

using testing::TempDir;

// An extension comes without its dot and keeps its case. "/a/trailing." has an empty extension,
// which is not the same as having none; a name whose only dot is its first character has none.
TEST(Extensions, FollowTheLastComponent) {
  struct Case {
    const char* path;
    std::optional<std::string> extension;
  } cases[] = {
      {"/a/notes.md", "md"},   {"/a/archive.tar.GZ", "GZ"},   {"/a/.md", std::nullopt},
      {"/a/..", std::nullopt}, {"/a/folder/", std::nullopt},  {"/a/v1.2/readme", std::nullopt},
      {"/a/trailing.", ""},    {"/a/bad.\xff", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(extension_of(c.path), c.extension) << c.path;
}

TEST(Extensions, ListsIgnoreAsciiCase) {
  EXPECT_TRUE(has_extension("/x/Notes.MD", kDocumentExtensions));
  EXPECT_TRUE(has_extension("/x/page.HTML", kExportExtensions));
  EXPECT_TRUE(has_extension("/x/photo.JPEG", kImageExtensions));
  EXPECT_FALSE(has_extension("/x/tool.exe", kDocumentExtensions));
  EXPECT_FALSE(has_extension("/x/.md", kDocumentExtensions));
  EXPECT_FALSE(has_extension("/x/page.html", kDocumentExtensions));
}

// A log opens like a document, but no list that lets the host write holds it.
TEST(Extensions, LogsAreOpenedButNeverSaved) {
  struct Case {
    const char* path;
    bool opened, saved;
  } cases[] = {
      {"/x/app.log", true, false},    {"/x/APP.LOG", true, false},    {"/x/notes.md", true, true},
      {"/x/data.json", true, true},   {"/x/page.html", false, false}, {"/x/.log", false, false},
      {"/x/app.log.1", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(has_extension(c.path, kOpenedExtensions), c.opened) << c.path;
    EXPECT_EQ(has_extension(c.path, kDocumentExtensions), c.saved) << c.path;
    // The read-only list has to be exactly what is opened but not saved: app.log is on it,
    // notes.md is not because both lists hold it, and page.html is not because neither does.
    EXPECT_EQ(has_extension(c.path, kReadOnlyExtensions), c.opened && !c.saved) << c.path;
  }
}

TEST(PathText, ReplacesBytesThatAreNotUtf8) {
  EXPECT_EQ(path_text("/a/caf\xc3\xa9.md"), "/a/caf\xc3\xa9.md");
  EXPECT_EQ(path_text("/a/\xff.md"), "/a/\xef\xbf\xbd.md");
  // ED A0 80 would be the surrogate U+D800. Each of its three bytes gets a replacement character
  // of its own, EF BF BD.
  EXPECT_EQ(path_text("\xed\xa0\x80"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");  // no surrogates
}

TEST(FileNames, LastComponentAndParent) {
  EXPECT_EQ(file_name_of("/a/b.md"), "b.md");
  EXPECT_EQ(file_name_of("/a/b/"), "b");
  EXPECT_EQ(file_name_of("/"), "");
  // The root and ".." name no entry, so the answer is empty rather than "/" or "..".
  EXPECT_EQ(file_name_of("/a/.."), "");
  EXPECT_EQ(parent_of("/a/b.md"), "/a");
  EXPECT_EQ(parent_of("/b.md"), "/");
  EXPECT_EQ(parent_of("b.md"), "");
}

TEST(PathKey, OneKeyForEverySpellingOfAFile) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("sub"));
  const std::string file = dir.write("sub/notes.md", "x");
  std::filesystem::create_symlink(file, dir.file("link.md"));
  std::filesystem::create_directory_symlink(dir.file("sub"), dir.file("folder-link"));

  EXPECT_EQ(path_key(dir.path() + "/sub/../sub/notes.md"), file);
  EXPECT_EQ(path_key(dir.file("link.md")), file);
  EXPECT_EQ(path_key(dir.file("folder-link/notes.md")), file);
  // Case-sensitive file systems: another spelling is another file.
  EXPECT_NE(path_key(dir.file("sub/NOTES.md")), file);
}

TEST(PathKey, FileNotCreatedYetUsesItsFolder) {
  TempDir dir;
  std::filesystem::create_directory_symlink(dir.path(), dir.file("alias"));
  // With no file there yet, only the folder can be resolved, so alias/new.md becomes new.md in the
  // real folder. The key must stay the same once the file exists, or one document would be known
  // under two keys.
  const std::string before = path_key(dir.file("alias/new.md"));
  EXPECT_EQ(before, dir.file("new.md"));
  dir.write("new.md", "now it exists");
  EXPECT_EQ(path_key(dir.file("alias/new.md")), before);
  // A folder that doesn't exist can't be resolved either, and the path comes back as it was given.
  EXPECT_EQ(path_key("relative-nowhere/x.md"), "relative-nowhere/x.md");
}

TEST(DataFolder, FollowsTheXdgDataHomeElseTheHomeFolder) {
  struct Case {
    const char* data_home;
    const char* home;
    std::optional<std::string> folder;
  } cases[] = {
      {"/data", "/home/ada", "/data/app.nivra.Nivra"},
      {nullptr, "/home/ada", "/home/ada/.local/share/app.nivra.Nivra"},
      {"", "/home/ada", "/home/ada/.local/share/app.nivra.Nivra"},
      {"relative", "/home/ada", "/home/ada/.local/share/app.nivra.Nivra"},
      {nullptr, nullptr, std::nullopt},
  };
  // Answers a copy, since a later setenv may change or free the text getenv points to.
  const auto saved = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
  };
  const auto set = [](const char* name, const char* value) {
    if (value == nullptr) {
      ::unsetenv(name);
    } else {
      ::setenv(name, value, 1);
    }
  };
  const auto data_home = saved("XDG_DATA_HOME");
  const auto home = saved("HOME");
  for (const auto& c : cases) {
    set("XDG_DATA_HOME", c.data_home);
    set("HOME", c.home);
    // EXPECT rather than ASSERT, so a failing row doesn't leave the function before the two
    // variables are restored.
    EXPECT_EQ(platform::app_data_folder("app.nivra.Nivra"), c.folder) << (c.data_home ? c.data_home : "unset");
  }
  set("XDG_DATA_HOME", data_home ? data_home->c_str() : nullptr);
  set("HOME", home ? home->c_str() : nullptr);
}

}  // namespace
}  // namespace nivra
