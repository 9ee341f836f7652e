// Which mount a path lives on, and whether that mount is a network file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nivra {

struct MountInfo {
  int id = -1;
  std::string mount_point;
  std::string type;  // "ext4", "nfs4", "fuse.sshfs", ...

  bool is_network() const;
};

// The mount whose mount point is the longest prefix of `canonical_path`, from the text
// of /proc/self/mountinfo.
std::optional<MountInfo> mount_of(std::string_view canonical_path, std::string_view mountinfo);

// The same for the running system.
std::optional<MountInfo> mount_of(const std::string& canonical_path);

}  // namespace nivra
