/*
 * Follows a reference written in a document to the image or document it names. Both entry points
 * run the same steps in the same order: the document must be on the known-files list, the
 * reference becomes a path, the path is walked for devices and other computers, and its extension
 * is checked. Only then is the target read, or statted and added to the list.
 */
#include "linked.h"

#include <string_view>

#include "file_access.h"
#include "paths.h"
#include "platform/platform.h"

namespace nivra {

namespace {

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The extension must fit both the name the document gave and the file a link finally
// names, or a link called "x.png" could reach any file.
bool fits(const std::string& target, const platform::Reached& walked, ExtensionList list) {
  // A target that does not exist has no final name, so only the written one is judged, and the
  // read or stat that follows deals with the missing file.
  return has_extension(target, list) && (!walked.exists || has_extension(walked.path, list));
}

}  // namespace

std::optional<std::string> resolve_reference(const std::string& doc_path, const std::string& relative,
                                             const MountTable& mounts) {
  std::string reference(trim(relative));
  if (reference.empty()) return std::nullopt;
  const std::string folder = parent_of(doc_path);
  // parent_of gives "" for a bare "a.md", which leaves no folder to join to, but "/" for "/a.md".
  if (folder.empty()) return std::nullopt;
  return platform::reference_target(doc_path, folder, reference, mounts);
}

Status check_not_blocked(const std::string& doc_path, const std::string& target, const MountTable& mounts) {
  auto walked = platform::reach_unless_blocked(doc_path, target, mounts);
  if (!walked) return walked.error();
  return ok_status();
}

Result<std::string> read_linked_image(const KnownFiles& known_files, const std::string& doc_path,
                                      const std::string& relative, const MountTable& mounts) {
  if (auto allowed = known_files.check(doc_path); !allowed) return allowed.error();
  const auto target = resolve_reference(doc_path, relative, mounts);
  if (!target) return make_error(ErrorKind::kNotFound, "empty image path");
  // Must come before the extension test, which needs the path the walk ended at, and before the
  // read, which touches the target.
  auto walked = platform::reach_unless_blocked(doc_path, *target, mounts);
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
  auto walked = platform::reach_unless_blocked(doc_path, *target, mounts);
  if (!walked) return walked.error();
  if (!fits(*target, walked.value(), kOpenedExtensions)) {
    return make_error(ErrorKind::kUnsupported, path_text(*target) + " is not a Markdown file");
  }
  if (auto stat = stat_file(*target); !stat) return stat.error();
  int error = 0;
  const auto resolved = canonical(*target, &error);
  if (!resolved) return system_error(path_text(*target), error);
  // From here on KnownFiles::check accepts the document, so its own links can be followed in turn.
  // Remembering comes last, so a target that failed a step above is not added.
  known_files.remember({*resolved});
  return path_text(*resolved);
}

}  // namespace nivra
