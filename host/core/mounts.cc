/*
 * Parses the text of /proc/self/mountinfo into a list of mounts and finds the one that holds a
 * given path. The constructor keeps the lines in file order, and `mount_of` relies on that order
 * when two mounts share a mount point. Paths are matched as text, so mount points are unescaped
 * once, while parsing.
 */
#include "mounts.h"

#include <array>
#include <fstream>
#include <sstream>
#include <vector>

namespace nivra {

namespace {

// mountinfo escapes blanks, tabs, newlines and backslashes in paths as octal.
std::string unescape_octal(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size()) {
      const std::string_view digits = text.substr(i + 1, 3);
      if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string_view::npos) {
        // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
        out.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

bool contains_path(std::string_view mount_point, std::string_view path) {
  // The root needs its own case: the test below would look for a second "/" at index 1 and turn
  // "/home" away.
  if (mount_point == "/") return true;
  // The character after the prefix must end a component, so "/mnt/nas" holds "/mnt/nas/a.md" but
  // not "/mnt/nas2/a.md".
  return path.starts_with(mount_point) && (path.size() == mount_point.size() || path[mount_point.size()] == '/');
}

}  // namespace

bool MountInfo::is_network() const {
  // Keep the size equal to the number of names: spare slots would be empty strings and match a
  // mount with an empty type.
  constexpr std::array<std::string_view, 30> kNetwork = {
      "nfs",          "nfs4",          "cifs",          "smb3",           "smbfs",          "ncpfs",       "afs",
      "9p",           "ceph",          "coda",          "glusterfs",      "lustre",         "autofs",      "davfs",
      "sshfs",        "afpfs",         "fuse.sshfs",    "fuse.glusterfs", "fuse.davfs",     "fuse.rclone", "fuse.gvfsd-fuse",
      "fuse.afpfs",   "fuse.afpfs-ng", "fuse.smbnetfs", "fuse.s3fs",      "fuse.curlftpfs", "fuse.ceph",   "fuse.cephfs",
      "fuse.gcsfuse", "fuse.goofys"};
  for (std::string_view network : kNetwork) {
    if (type == network) return true;
  }
  return false;
}

MountTable::MountTable(std::string_view mountinfo) {
  std::istringstream lines{std::string(mountinfo)};
  std::string line;
  while (std::getline(lines, line)) {
    // id parent major:minor root mount-point options [optional fields...] - type source super-options
    std::istringstream fields(line);
    std::vector<std::string> parts;
    for (std::string part; fields >> part;) parts.push_back(part);
    // The number of optional fields varies, so the type is found by the "-" before it. In "41 29
    // 0:35 / /mnt/nas rw shared:7 - nfs4 srv:/x rw" the mount point is parts[4], the "-" parts[7]
    // and the type parts[8]. A line with no "-", or nothing after it, is dropped.
    size_t separator = 0;
    while (separator < parts.size() && parts[separator] != "-") ++separator;
    if (parts.size() < 5 || separator + 1 >= parts.size()) continue;
    mounts_.push_back(MountInfo{std::atoi(parts[0].c_str()), unescape_octal(parts[4]), parts[separator + 1]});
  }
}

MountTable MountTable::current() {
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream text;
  text << in.rdbuf();
  return MountTable(text.str());
}

std::optional<MountInfo> MountTable::mount_of(std::string_view absolute_path) const {
  const MountInfo* best = nullptr;
  for (const auto& mount : mounts_) {
    if (!contains_path(mount.mount_point, absolute_path)) continue;
    // Later lines stack on earlier ones at the same point, so ">=" keeps the visible one.
    if (best == nullptr || mount.mount_point.size() >= best->mount_point.size()) best = &mount;
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

std::optional<MountInfo> mount_of(std::string_view canonical_path, std::string_view mountinfo) {
  return MountTable(mountinfo).mount_of(canonical_path);
}

std::optional<MountInfo> mount_of(const std::string& canonical_path) {
  return MountTable::current().mount_of(canonical_path);
}

}  // namespace nivra
