/*
 * Finds where a reference in a document leads, and refuses devices and network mounts other than
 * the document's own. reference_target chooses between two readings of the reference, and
 * reach_unless_blocked turns a chosen target into a result or a kBlocked error. Both send the path
 * through Walker, which resolves links itself and classifies each new step before asking the file
 * system about it. That order matters, since even an lstat can hang on a dead share.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>

#include "mounts.h"
#include "paths.h"
#include "platform/platform.h"

namespace nivra::platform {

namespace {

bool under_system_tree(std::string_view path) {
  constexpr std::array<std::string_view, 3> kTrees = {"/dev", "/proc", "/sys"};
  return std::any_of(kTrees.begin(), kTrees.end(), [&](std::string_view tree) {
    // The character after the match must end the name, so /dev and /dev/null are caught but
    // /device is not.
    return path.starts_with(tree) && (path.size() == tree.size() || path[tree.size()] == '/');
  });
}

// Empty pieces are dropped, so "/a//b/" gives a and b. The leading slash is lost too, so the
// caller has to check for an absolute path itself.
std::deque<std::string> components(std::string_view path) {
  std::deque<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    // When no slash is left, find gives npos, which min brings down to the end of the path; the
    // next start then lies past it and ends the loop.
    const size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) parts.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

std::string climb(const std::string& folder) {
  const std::string parent = parent_of(folder);
  // An empty parent is taken as the root, so climbing never yields an empty path.
  return parent.empty() ? "/" : parent;
}

// Links are followed one component at a time, and each step is judged by its text
// against the mount table before it is touched: a link into an automounted map or onto
// a dead hard-mounted share is refused without contacting the server.
class Walker {
 public:
  enum class Reach { kOpen, kDevice, kRemote };

  // When reach is not kOpen, path is the place that was refused and exists stays false, whether or
  // not anything is there.
  struct Walked {
    Reach reach = Reach::kOpen;
    std::string path;  // every existing link resolved; the missing rest as written
    bool exists = false;
    mode_t mode = 0;
  };

  Walker(const MountTable& mounts, const std::string& doc_path) : mounts_(mounts) {
    if (const auto document = canonical(doc_path)) {
      // A document that itself lies on a share may refer to files on that share. The table is held
      // by reference and has to outlive the walker.
      if (const auto mount = mounts_.mount_of(*document)) own_mount_ = mount->id;
    }
  }

  Walked walk(const std::string& path) const {
    // Ends a ring of links: the 41st link counts as missing.
    constexpr int kMaxLinks = 40;
    std::deque<std::string> rest = components(path);
    std::string current = is_absolute_path(path) ? "/" : std::filesystem::current_path().string();
    int links = 0;
    while (!rest.empty()) {
      const std::string part = std::move(rest.front());
      rest.pop_front();
      if (part == ".") continue;
      if (part == "..") {
        // Links in current are already resolved, so this is the real parent: with /a/link leading
        // to /x/y, /a/link/.. is /x.
        current = climb(current);
        continue;
      }
      const std::string next = join_path(current, part);
      if (const Reach reach = classify(next); reach != Reach::kOpen) return Walked{reach, next};
      struct stat info {};
      if (::lstat(next.c_str(), &info) != 0) return missing(next, rest);
      if (S_ISLNK(info.st_mode)) {
        if (++links > kMaxLinks) return missing(next, rest);
        // st_size is normally the length of the link's text, but some file systems report 0, hence
        // the 4096.
        std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(next.c_str(), link.data(), link.size());
        if (length < 0) return missing(next, rest);
        link.resize(static_cast<size_t>(length));
        auto inner = components(link);
        // The link's parts go ahead of what is left. current has not moved into the link, so a
        // relative target starts from the folder that holds it: in /a, a link to ../c with d still
        // to come leads to /c/d.
        rest.insert(rest.begin(), inner.begin(), inner.end());
        if (is_absolute_path(link)) current = "/";
        continue;
      }
      current = next;
      // A file in the middle of a path leads no further, so the whole counts as missing.
      if (!rest.empty() && !S_ISDIR(info.st_mode)) return missing(current, rest);
      if (rest.empty()) return Walked{Reach::kOpen, current, true, info.st_mode};
    }
    // Reached when the path had no parts or its last ones were "." or "..", so current is a folder
    // no lstat has just described.
    return Walked{classify(current), current, true, S_IFDIR};
  }

 private:
  Reach classify(std::string_view absolute) const {
    if (under_system_tree(absolute)) return Reach::kDevice;
    const auto mount = mounts_.mount_of(absolute);
    if (mount && mount->is_network() && mount->id != own_mount_) return Reach::kRemote;
    return Reach::kOpen;
  }

  // What does not exist is not touched again; its text still has to pass.
  Walked missing(const std::string& reached, std::deque<std::string>& rest) const {
    // The rest is joined as text only: /a/b with ".." and c left gives /a/c. The result is
    // classified once more, because it may end on a device tree or a share.
    std::string path = reached;
    for (const auto& part : rest) {
      if (part == ".") continue;
      path = part == ".." ? climb(path) : join_path(path, part);
    }
    return Walked{classify(path), path};
  }

  const MountTable& mounts_;
  int own_mount_ = -1;
};

}  // namespace

std::optional<std::string> reference_target(const std::string& doc_path, const std::string& folder,
                                            const std::string& reference, const MountTable& mounts) {
  std::string slashed = reference;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  const size_t start = slashed.find_first_not_of('/');
  if (start == std::string::npos) return std::nullopt;
  // A reference such as /img/a.png can mean a path beside the document or one from the root. The
  // one beside it wins if it is there or if neither is; the root is chosen only when it alone is
  // there. A reference that is empty or all slashes has no target.
  const std::string beside = join_path(folder, slashed.substr(start));
  if (start == 0) return beside;
  // A blocked place counts as there, so that the answer names it instead of hiding it.
  const Walker walker(mounts, doc_path);
  const auto there = [&](const std::string& path) {
    const auto walked = walker.walk(path);
    return walked.exists || walked.reach != Walker::Reach::kOpen;
  };
  if (!there(beside) && there(slashed)) return slashed;
  return beside;
}

Result<Reached> reach_unless_blocked(const std::string& doc_path, const std::string& target, const MountTable& mounts) {
  const auto walked = Walker(mounts, doc_path).walk(target);
  // Catches pipes, sockets and device nodes that lie outside the system trees.
  const bool special = walked.exists && !S_ISREG(walked.mode) && !S_ISDIR(walked.mode);
  if (walked.reach == Walker::Reach::kDevice || special) {
    return make_error(ErrorKind::kBlocked, path_text(target) + " is a device, not a file");
  }
  if (walked.reach == Walker::Reach::kRemote) {
    return make_error(ErrorKind::kBlocked, path_text(target) + " is on another computer");
  }
  // A missing target is no error. Its mode is 0, which makes the kind kFolder, so exists must be
  // looked at first.
  const EntryKind kind = S_ISREG(walked.mode) ? EntryKind::kRegular : EntryKind::kFolder;
  return Reached{walked.exists, kind, walked.path};
}

}  // namespace nivra::platform
