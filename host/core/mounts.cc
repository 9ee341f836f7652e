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
  if (mount_point == "/") return true;
  return path.starts_with(mount_point) && (path.size() == mount_point.size() || path[mount_point.size()] == '/');
}

}  // namespace

bool MountInfo::is_network() const {
  constexpr std::array<std::string_view, 16> kNetwork = {
      "nfs",  "nfs4", "cifs",      "smb3",       "smbfs",          "ncpfs",      "afs",         "9p",
      "ceph", "coda", "glusterfs", "fuse.sshfs", "fuse.glusterfs", "fuse.davfs", "fuse.rclone", "lustre"};
  for (std::string_view network : kNetwork) {
    if (type == network) return true;
  }
  return type == "sshfs" || type == "davfs";
}

std::optional<MountInfo> mount_of(std::string_view canonical_path, std::string_view mountinfo) {
  std::optional<MountInfo> best;
  std::istringstream lines{std::string(mountinfo)};
  std::string line;
  while (std::getline(lines, line)) {
    // id parent major:minor root mount-point options [optional fields...] - type source super-options
    std::istringstream fields(line);
    std::vector<std::string> parts;
    for (std::string part; fields >> part;) parts.push_back(part);
    size_t separator = 0;
    while (separator < parts.size() && parts[separator] != "-") ++separator;
    if (parts.size() < 5 || separator + 1 >= parts.size()) continue;
    MountInfo mount{std::atoi(parts[0].c_str()), unescape_octal(parts[4]), parts[separator + 1]};
    if (!contains_path(mount.mount_point, canonical_path)) continue;
    // Later lines stack on earlier ones at the same point, so ">=" keeps the visible one.
    if (!best || mount.mount_point.size() >= best->mount_point.size()) best = std::move(mount);
  }
  return best;
}

std::optional<MountInfo> mount_of(const std::string& canonical_path) {
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream text;
  text << in.rdbuf();
  return mount_of(canonical_path, text.str());
}

}  // namespace nivra
