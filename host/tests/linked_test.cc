/*
 * Tests how a document's image references and links lead to other files, and which targets are
 * refused. The fixture lays out a small folder tree and remembers one document; a reference is
 * then joined to that document's folder, judged, and either read as an image or resolved to a
 * document. Both operations need the starting document to be known, and a successful link makes
 * its target known in turn. A mount table passed in by one test stands for network locations
 * without needing a network.
 */
#include "linked.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "temp_dir.h"

namespace nivra {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// docs/notes.md beside docs/images/logo.png, with a sibling folder and odd entries.
class Linked : public ::testing::Test {
 protected:
  Linked() {
    fs::create_directories(dir_.file("docs/images"));
    fs::create_directories(dir_.file("sibling"));
    doc_ = dir_.write("docs/notes.md", "# Notes");
    dir_.write("docs/images/logo.png", "PNG bytes");
    dir_.write("docs/report.pdf", "%PDF");
    dir_.write("sibling/other.md", "other");
    // Only this document is known at the start, so a test can tell whether another file became
    // known through a link.
    known_.remember({doc_});
  }

  // Success and failure are folded into one string so that a table can list either. The "read "
  // prefix keeps file contents from being mistaken for an error.
  std::string error_of_image(const std::string& relative) {
    auto result = read_linked_image(known_, doc_, relative);
    return result.ok() ? "read " + result.value() : result.error().text();
  }

  // A successful call also remembers the target in known_, so earlier calls in a test can affect
  // later checks.
  std::string error_of_link(const std::string& relative) {
    auto result = resolve_linked_document(known_, doc_, relative);
    return result.ok() ? "resolved " + result.value() : result.error().text();
  }

  TempDir dir_;
  KnownFiles known_;
  std::string doc_;
};

TEST_F(Linked, ImagesResolveBesideTheDocument) {
  const std::string logo = "read PNG bytes";
  // Backslashes count as separators and outer blanks are trimmed. notes.md exists but is refused
  // for its type, whereas missing.png has a fitting name and so gets as far as the system's own
  // error.
  struct Case {
    const char* relative;
    std::string expected;
  } cases[] = {
      {"images/logo.png", logo},
      {"images\\logo.png", logo},
      {"/images/logo.png", logo},  // the document's folder, not the root
      {"  images/logo.png  ", logo},
      {"./images/../images/logo.png", logo},
      {"   ", "NotFound|empty image path"},
      {"notes.md", "Unsupported|" + dir_.file("docs/notes.md") + " is not an image"},
      {"images/missing.png",
       "NotFound|" + dir_.file("docs/images/missing.png") + ": No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of_image(c.relative), c.expected) << c.relative;
}

TEST_F(Linked, AbsoluteLocalPathsAreFollowedWhenNothingBesideHasTheName) {
  // As with /images/logo.png above, the path is tried below the document's folder first; nothing
  // is there, so it is then followed as an absolute path.
  EXPECT_EQ(error_of_image(dir_.file("docs/images/logo.png")), "read PNG bytes");
  EXPECT_EQ(error_of_link(dir_.file("sibling/other.md")), "resolved " + dir_.file("sibling/other.md"));
}

TEST_F(Linked, TheDocumentMustBeKnown) {
  KnownFiles empty;
  auto result = read_linked_image(empty, doc_, "images/logo.png");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().text(), "NotAllowed|" + doc_ + " wasn't opened in Nivra");
  EXPECT_EQ(resolve_linked_document(empty, doc_, "../sibling/other.md").error().kind, ErrorKind::kNotAllowed);
}

TEST_F(Linked, ImagesAreBoundedAt50Megabytes) {
  const std::string big = dir_.file("docs/images/big.png");
  // 52428801 is 50 * 1048576 + 1, one byte over the limit, and the message rounds it down to 50
  // MB.
  const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(::ftruncate(fd, 52428801), 0);
  ::close(fd);
  EXPECT_EQ(error_of_image("images/big.png"), "TooLarge|" + big + " is 50 MB, larger than the 50 MB limit");
}

TEST_F(Linked, DevicesAndSpecialEntriesAreBlockedWithoutBeingOpened) {
  // Opening a FIFO that has no writer would block, so the refusal has to come from looking at the
  // entry, not from reading it.
  ASSERT_EQ(::mkfifo(dir_.file("docs/x.png").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir_.file("docs/zero.png"));
  // Entries under /proc look like regular files to stat, so a check of the file type alone would
  // not stop this one or cmdline below.
  fs::create_symlink("/proc/self/environ", dir_.file("docs/environ.md"));
  EXPECT_EQ(error_of_image("x.png"), "Blocked|" + dir_.file("docs/x.png") + " is a device, not a file");
  EXPECT_EQ(error_of_image("zero.png"), "Blocked|" + dir_.file("docs/zero.png") + " is a device, not a file");
  fs::create_symlink("/proc/self/cmdline", dir_.file("docs/cmdline.png"));
  EXPECT_EQ(error_of_image("cmdline.png"), "Blocked|" + dir_.file("docs/cmdline.png") + " is a device, not a file");
  EXPECT_EQ(error_of_link("environ.md"), "Blocked|" + dir_.file("docs/environ.md") + " is a device, not a file");
}

TEST_F(Linked, ALinkNamedLikeAnImageMustAlsoEndAtAnImage) {
  // The target has no extension, so only the links' names suggest an image or a document. The
  // errors name the link and do not reveal where it leads.
  const std::string secret = dir_.write("secret-key", "private");
  fs::create_symlink(secret, dir_.file("docs/x.png"));
  fs::create_symlink(secret, dir_.file("docs/x.md"));
  EXPECT_EQ(error_of_image("x.png"), "Unsupported|" + dir_.file("docs/x.png") + " is not an image");
  EXPECT_EQ(error_of_link("x.md"), "Unsupported|" + dir_.file("docs/x.md") + " is not a Markdown file");
  EXPECT_TRUE(known_.check(doc_).ok());
  // A refused link must not leave its target remembered, or a later check of that path would
  // succeed.
  EXPECT_FALSE(known_.check(secret).ok());
}

TEST_F(Linked, LinksResolveToACanonicalRememberedDocument) {
  // The result no longer contains "..", and it is this canonical path that the next line finds
  // remembered.
  EXPECT_EQ(error_of_link("../sibling/other.md"), "resolved " + dir_.file("sibling/other.md"));
  EXPECT_TRUE(known_.check(dir_.file("sibling/other.md")).ok());
  const std::string log = dir_.write("docs/app.log", "started");
  EXPECT_EQ(error_of_link("app.log"), "resolved " + log);

  EXPECT_EQ(error_of_link(""), "NotFound|empty link");
  EXPECT_EQ(error_of_link("report.pdf"), "Unsupported|" + dir_.file("docs/report.pdf") + " is not a Markdown file");
  fs::create_directory(dir_.file("docs/folder.md"));
  EXPECT_EQ(error_of_link("folder.md"), "NotAFile|" + dir_.file("docs/folder.md") + " is not a file");
  // rfind with position 0 can match only at the start, so this compares the prefix and leaves the
  // system's wording open.
  EXPECT_EQ(error_of_link("gone.md").rfind("NotFound|" + dir_.file("docs/gone.md") + ": ", 0), 0u);
}

// "docs/share" is a desktop share mount and "net" an automounter map, as far as the
// mount table says; "net/server" does not exist, so any touch would answer NotFound.
TEST_F(Linked, NetworkPlacesAreJudgedByTheirTextBeforeAnythingIsTouched) {
  // This is really an ordinary local folder whose picture could be read, so a Blocked answer can
  // come only from the mount table.
  fs::create_directories(dir_.file("docs/share"));
  dir_.write("docs/share/pic.png", "remote picture");
  const std::string inside = dir_.write("docs/share/inside.md", "on the share");
  // The document on the share must be known itself, or the last image case would end in
  // NotAllowed.
  known_.remember({inside});
  // This link dangles because net/server does not exist. It has to be judged from the link's text,
  // since following it would give NotFound.
  fs::create_symlink(dir_.file("net/server/secret.png"), dir_.file("docs/via-link.png"));
  fs::create_symlink(dir_.file("docs/share"), dir_.file("docs/shortcut"));
  // The lines use the mountinfo layout: the fifth field is the mount point, and the file system
  // type follows the lone dash. Here fuse.gvfsd-fuse and autofs mark the two remote places.
  const MountTable mounts(
      "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "2 1 0:50 / " +
      dir_.file("docs/share") +
      " rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
      "3 1 0:51 / " +
      dir_.file("net") + " rw - autofs auto.net rw\n");
  const auto image = [&](const std::string& doc, const std::string& relative) {
    auto result = read_linked_image(known_, doc, relative, mounts);
    return result.ok() ? "read " + result.value() : result.error().text();
  };
  const auto remote = [](const std::string& target) { return "Blocked|" + target + " is on another computer"; };

  EXPECT_EQ(image(doc_, "share/pic.png"), remote(dir_.file("docs/share/pic.png")));
  EXPECT_EQ(image(doc_, "shortcut/pic.png"), remote(dir_.file("docs/shortcut/pic.png")));
  EXPECT_EQ(image(doc_, "via-link.png"), remote(dir_.file("docs/via-link.png")));
  // The message carries the joined path with its ".." still in place, not a resolved form.
  EXPECT_EQ(image(doc_, "../net/server/a.png"), remote(dir_.file("docs/../net/server/a.png")));
  EXPECT_EQ(image(doc_, dir_.file("net/server/a.png")), remote(dir_.file("net/server/a.png")));
  EXPECT_EQ(image(inside, "pic.png"), "read remote picture");  // the document's own share

  auto link = resolve_linked_document(known_, doc_, "../net/server/notes.md", mounts);
  ASSERT_FALSE(link.ok());
  EXPECT_EQ(link.error().text(), remote(dir_.file("docs/../net/server/notes.md")));
}

TEST(ResolveReference, NeedsAFolderAndAReference) {
  // A bare file name has no folder to resolve against. Below, a reference of only blanks or only
  // slashes leaves nothing to join.
  EXPECT_FALSE(resolve_reference("notes.md", "a.png").has_value());
  EXPECT_FALSE(resolve_reference("/docs/notes.md", " \t").has_value());
  EXPECT_FALSE(resolve_reference("/docs/notes.md", "//").has_value());
  // The path is returned although /nowhere does not exist, so a value here does not mean that the
  // target is there.
  EXPECT_EQ(resolve_reference("/nowhere/notes.md", "img\\a.png"), "/nowhere/img/a.png");
}

}  // namespace
}  // namespace nivra
