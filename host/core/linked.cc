#include "linked.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "file_access.h"
#include "mounts.h"
#include "paths.h"

namespace nivra {

namespace {

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

bool under_system_tree(std::string_view path) {
  constexpr std::array<std::string_view, 3> kTrees = {"/dev", "/proc", "/sys"};
  return std::any_of(kTrees.begin(), kTrees.end(), [&](std::string_view tree) {
    return path.starts_with(tree) && (path.size() == tree.size() || path[tree.size()] == '/');
  });
}

// The extension must fit both the name the document gave and the file a link finally
// names, or a link called "x.png" could reach any file.
bool fits(const std::string& target, ExtensionList list) {
  if (!has_extension(target, list)) return false;
  const auto resolved = canonical(target);
  return !resolved || has_extension(*resolved, list);
}

}  // namespace

std::optional<std::string> resolve_reference(const std::string& doc_path, const std::string& relative) {
  std::string reference(trim(relative));
  if (reference.empty()) return std::nullopt;
  const std::string folder = parent_of(doc_path);
  if (folder.empty()) return std::nullopt;
  std::replace(reference.begin(), reference.end(), '\\', '/');

  const size_t start = reference.find_first_not_of('/');
  if (start == std::string::npos) return std::nullopt;
  const std::string beside = join_path(folder, reference.substr(start));
  if (start > 0 && !exists(beside) && exists(reference)) return reference;
  return beside;
}

Status check_not_blocked(const std::string& doc_path, const std::string& target) {
  const CommandError device = make_error(ErrorKind::kBlocked, path_text(target) + " is a device, not a file");
  const auto resolved = canonical(target);
  if (under_system_tree(target) || (resolved && under_system_tree(*resolved))) return device;

  struct stat info {};
  if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return device;
  if (!resolved) return ok_status();

  const auto mount = mount_of(*resolved);
  if (!mount || !mount->is_network()) return ok_status();
  const auto document = canonical(doc_path);
  const auto document_mount = document ? mount_of(*document) : std::nullopt;
  if (document_mount && document_mount->id == mount->id) return ok_status();
  return make_error(ErrorKind::kBlocked, path_text(target) + " is on another computer");
}

Result<std::string> read_linked_image(const KnownFiles& known_files, const std::string& doc_path,
                                      const std::string& relative) {
  if (auto allowed = known_files.check(doc_path); !allowed) return allowed.error();
  const auto target = resolve_reference(doc_path, relative);
  if (!target) return make_error(ErrorKind::kNotFound, "empty image path");
  if (auto open = check_not_blocked(doc_path, *target); !open) return open.error();
  if (!fits(*target, kImageExtensions)) {
    return make_error(ErrorKind::kUnsupported, path_text(*target) + " is not an image");
  }
  return bounded_read(*target, kImageReadLimit);
}

Result<std::string> resolve_linked_document(KnownFiles& known_files, const std::string& doc_path,
                                            const std::string& relative) {
  if (auto allowed = known_files.check(doc_path); !allowed) return allowed.error();
  const auto target = resolve_reference(doc_path, relative);
  if (!target) return make_error(ErrorKind::kNotFound, "empty link");
  if (auto open = check_not_blocked(doc_path, *target); !open) return open.error();
  if (!fits(*target, kDocumentExtensions)) {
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
