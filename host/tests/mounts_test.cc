/*
 * Feeds mount_of a fixed mount table in the layout of Linux's /proc/self/mountinfo and checks,
 * path by path, the id of the mount it picks and what is_network() says of it. The table goes in
 * as the second argument, so these results don't depend on the machine. A second test passes the
 * path alone and expects a mount at "/".
 */
#include "mounts.h"

#include <gtest/gtest.h>

namespace nivra {
namespace {

// The first field is the id the cases expect, the fifth is the mount point, and the type follows
// the lone dash. The table writes a space as \040, so row 51 matches "/home/u/remote box/a.png"
// only once that is unescaped.
constexpr const char* kMountInfo =
    "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "40 21 0:35 / /home rw shared:20 - ext4 /dev/sda2 rw\n"
    "50 40 0:50 / /home/u/share rw - nfs4 server:/export rw\n"
    "51 40 0:51 / /home/u/remote\\040box rw - fuse.sshfs u@host: rw\n"
    "52 21 0:52 / /mnt/smb rw - cifs //server/share rw\n"
    "53 21 0:53 / /mnt/smb rw - tmpfs tmpfs rw\n"
    "60 21 0:60 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
    "61 21 0:61 / /net rw - autofs /etc/auto.net rw\n"
    "62 21 0:62 / /mnt/cloud rw - fuse.rclone drive: rw\n"
    "63 21 0:63 / /mnt/dav rw - davfs http://dav rw\n"
    "64 21 0:64 / /mnt/mac rw - afpfs afp://mac rw\n";

TEST(Mounts, FindsTheInnermostMountAndItsKind) {
  // Several mounts can hold one path: "/home/u/share/doc.md" lies under 21, 40 and 50, and the
  // deepest, 50, has to win.
  struct Case {
    const char* path;
    int id;
    bool network;
  } cases[] = {
      {"/home/u/notes.md", 40, false},
      {"/home/u/share/doc.md", 50, true},
      {"/home/u/shared/doc.md", 40, false},  // a prefix of the name is not the mount
      {"/home/u/remote box/a.png", 51, true},
      {"/mnt/smb/a.png", 53, false},  // the later mount on the same point is the one seen
      {"/etc/hosts", 21, false},
      {"/run/user/1000/gvfs/smb-share:server=nas,share=docs/a.md", 60, true},
      {"/net/server/export/a.md", 61, true},
      {"/mnt/cloud/a.md", 62, true},
      {"/mnt/dav/a.md", 63, true},
      {"/mnt/mac/a.md", 64, true},
  };
  for (const auto& c : cases) {
    const auto mount = mount_of(c.path, kMountInfo);
    ASSERT_TRUE(mount.has_value()) << c.path;
    EXPECT_EQ(mount->id, c.id) << c.path;
    EXPECT_EQ(mount->is_network(), c.network) << c.path;
  }
}

TEST(Mounts, TheRunningSystemHasARoot) {
  const auto mount = mount_of(std::string("/"));
  ASSERT_TRUE(mount.has_value());
  EXPECT_EQ(mount->mount_point, "/");
}

}  // namespace
}  // namespace nivra
