// Which mount a path lives on, and whether that mount is a network file system. Lookups
// work on the path's text alone and never touch the file system, so asking about a path
// on a dead network share cannot hang.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nivra {

struct MountInfo {
  int id = -1;
  std::string mount_point;
  std::string type;  // "ext4", "nfs4", "fuse.sshfs", ...

  // Network file systems, the desktop's FUSE mounts of remote shares, and the
  // automounter, whose maps name network shares that are mounted on first touch.
  bool is_network() const;
};

// A snapshot of the mount table, from the text of /proc/self/mountinfo.
class MountTable {
 public:
  explicit MountTable(std::string_view mountinfo);
  // The running system's table; empty when it cannot be read.
  static MountTable current();

  // The mount whose mount point is the longest prefix of `absolute_path`, compared as
  // text; the caller normalises the path first.
  std::optional<MountInfo> mount_of(std::string_view absolute_path) const;

 private:
  std::vector<MountInfo> mounts_;
};

std::optional<MountInfo> mount_of(std::string_view canonical_path, std::string_view mountinfo);

// The same for the running system.
std::optional<MountInfo> mount_of(const std::string& canonical_path);

}  // namespace nivra
