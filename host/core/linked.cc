#include "linked.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>
#include <string_view>

#include "file_access.h"
#include "paths.h"

namespace nivra {

namespace {

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool under_system_tree(std::string_view path) {
  constexpr std::array<std::string_view, 3> kTrees = {"/dev", "/proc", "/sys"};
  return std::any_of(kTrees.begin(), kTrees.end(), [&](std::string_view tree) {
    return path.starts_with(tree) && (path.size() == tree.size() || path[tree.size()] == '/');
  });
}

std::deque<std::string> components(std::string_view path) {
  std::deque<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) parts.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

std::string climb(const std::string& folder) {
  const std::string parent = parent_of(folder);
  return parent.empty() ? "/" : parent;
}

// Links are followed one component at a time, and each step is judged by its text
// against the mount table before it is touched: a link into an automounted map or onto
// a dead hard-mounted share is refused without contacting the server.
class Walker {
 public:
  enum class Reach { kOpen, kDevice, kRemote };

  struct Walked {
    Reach reach = Reach::kOpen;
    std::string path;  // every existing link resolved; the missing rest as written
    bool exists = false;
    mode_t mode = 0;
  };

  Walker(const MountTable& mounts, const std::string& doc_path) : mounts_(mounts) {
    if (const auto document = canonical(doc_path)) {
      if (const auto mount = mounts_.mount_of(*document)) own_mount_ = mount->id;
    }
  }

  Walked walk(const std::string& path) const {
    constexpr int kMaxLinks = 40;
    std::deque<std::string> rest = components(path);
    std::string current = is_absolute_path(path) ? "/" : std::filesystem::current_path().string();
    int links = 0;
    while (!rest.empty()) {
      const std::string part = std::move(rest.front());
      rest.pop_front();
      if (part == ".") continue;
      if (part == "..") {
        current = climb(current);
        continue;
      }
      const std::string next = join_path(current, part);
      if (const Reach reach = classify(next); reach != Reach::kOpen) return Walked{reach, next};
      struct stat info {};
      if (::lstat(next.c_str(), &info) != 0) return missing(next, rest);
      if (S_ISLNK(info.st_mode)) {
        if (++links > kMaxLinks) return missing(next, rest);
        std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(next.c_str(), link.data(), link.size());
        if (length < 0) return missing(next, rest);
        link.resize(static_cast<size_t>(length));
        auto inner = components(link);
        rest.insert(rest.begin(), inner.begin(), inner.end());
        if (is_absolute_path(link)) current = "/";
        continue;
      }
      current = next;
      if (!rest.empty() && !S_ISDIR(info.st_mode)) return missing(current, rest);
      if (rest.empty()) return Walked{Reach::kOpen, current, true, info.st_mode};
    }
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

Result<Walker::Walked> walk_unless_blocked(const std::string& doc_path, const std::string& target,
                                           const MountTable& mounts) {
  const auto walked = Walker(mounts, doc_path).walk(target);
  const bool special = walked.exists && !S_ISREG(walked.mode) && !S_ISDIR(walked.mode);
  if (walked.reach == Walker::Reach::kDevice || special) {
    return make_error(ErrorKind::kBlocked, path_text(target) + " is a device, not a file");
  }
  if (walked.reach == Walker::Reach::kRemote) {
    return make_error(ErrorKind::kBlocked, path_text(target) + " is on another computer");
  }
  return walked;
}

// The extension must fit both the name the document gave and the file a link finally
// names, or a link called "x.png" could reach any file.
bool fits(const std::string& target, const Walker::Walked& walked, ExtensionList list) {
  return has_extension(target, list) && (!walked.exists || has_extension(walked.path, list));
}

}  // namespace

std::optional<std::string> resolve_reference(const std::string& doc_path, const std::string& relative,
                                             const MountTable& mounts) {
  std::string reference(trim(relative));
  if (reference.empty()) return std::nullopt;
  const std::string folder = parent_of(doc_path);
  if (folder.empty()) return std::nullopt;
  std::replace(reference.begin(), reference.end(), '\\', '/');

  const size_t start = reference.find_first_not_of('/');
  if (start == std::string::npos) return std::nullopt;
  const std::string beside = join_path(folder, reference.substr(start));
  if (start == 0) return beside;
  // A blocked place counts as there, so that the answer names it instead of hiding it.
  const Walker walker(mounts, doc_path);
  const auto there = [&](const std::string& path) {
    const auto walked = walker.walk(path);
    return walked.exists || walked.reach != Walker::Reach::kOpen;
  };
  if (!there(beside) && there(reference)) return reference;
  return beside;
}

Status check_not_blocked(const std::string& doc_path, const std::string& target, const MountTable& mounts) {
  auto walked = walk_unless_blocked(doc_path, target, mounts);
  if (!walked) return walked.error();
  return ok_status();
}

Result<std::string> read_linked_image(const KnownFiles& known_files, const std::string& doc_path,
                                      const std::string& relative, const MountTable& mounts) {
  if (auto allowed = known_files.check(doc_path); !allowed) return allowed.error();
  const auto target = resolve_reference(doc_path, relative, mounts);
  if (!target) return make_error(ErrorKind::kNotFound, "empty image path");
  auto walked = walk_unless_blocked(doc_path, *target, mounts);
  if (!walked) return walked.error();
  if (!fits(*target, walked.value(), kImageExtensions)) {
    return make_error(ErrorKind::kUnsupported, path_text(*target) + " is not an image");
  }
  return bounded_read(*target, kImageReadLimit);
}

Result<std::string> resolve_linked_document(KnownFiles& known_files, const std::string& doc_path,
                                            const std::string& relative, const MountTable& mounts) {
  if (auto allowed = known_files.check(doc_path); !allowed) return allowed.error();
  const auto target = resolve_reference(doc_path, relative, mounts);
  if (!target) return make_error(ErrorKind::kNotFound, "empty link");
  auto walked = walk_unless_blocked(doc_path, *target, mounts);
  if (!walked) return walked.error();
  if (!fits(*target, walked.value(), kDocumentExtensions)) {
    return make_error(ErrorKind::kUnsupported, path_text(*target) + " is not a Markdown file");
  }
  if (auto stat = stat_file(*target); !stat) return stat.error();
  int error = 0;
  const auto resolved = canonical(*target, &error);
  if (!resolved) return system_error(path_text(*target), error);
  known_files.remember({*resolved});
  return path_text(*resolved);
}

}  // namespace nivra
