#include "mounts.h"

#include <gtest/gtest.h>

namespace nivra {
namespace {

constexpr const char* kMountInfo =
    "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "40 21 0:35 / /home rw shared:20 - ext4 /dev/sda2 rw\n"
    "50 40 0:50 / /home/u/share rw - nfs4 server:/export rw\n"
    "51 40 0:51 / /home/u/remote\\040box rw - fuse.sshfs u@host: rw\n"
    "52 21 0:52 / /mnt/smb rw - cifs //server/share rw\n"
    "53 21 0:53 / /mnt/smb rw - tmpfs tmpfs rw\n";

TEST(Mounts, FindsTheInnermostMountAndItsKind) {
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
