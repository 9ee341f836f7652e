/*
 * Turns the reference written in a document into a Windows path, and decides whether such a path
 * may be followed. The decision runs from the cheapest evidence to the dearest: the path's text,
 * then its server and share, and the file system last.
 */
#include <algorithm>

#include "mounts.h"
#include "paths.h"
#include "platform/platform.h"
#include "platform/windows_paths.h"

namespace nivra::platform {

std::optional<std::string> reference_target(const std::string&, const std::string& folder, const std::string& reference,
                                            const MountTable&) {
  std::string text = reference;
  std::replace(text.begin(), text.end(), '/', '\\');
  if (root_length(text) > 0) return text;
  const size_t start = text.find_first_not_of('\\');
  if (start == std::string::npos) return std::nullopt;
  // Leading separators without a server or drive are not a root: "/img/a.png" in the folder
  // "C:\docs" becomes "img\a.png" below that folder, not below the drive.
  return join_path(folder, text.substr(start));
}

// Windows has no mount table to consult: where a path leads is read from its text, and
// nothing blocked is touched.
Result<Reached> reach_unless_blocked(const std::string& doc_path, const std::string& target, const MountTable&) {
  const auto device = [&] { return make_error(ErrorKind::kBlocked, path_text(target) + " is a device, not a file"); };
  switch (judge_path_text(target)) {
    case TextVerdict::kDevice: return device();
    case TextVerdict::kStream:
      return make_error(ErrorKind::kBlocked, path_text(target) + " is a stream inside a file, not a file");
    case TextVerdict::kPlain: break;
  }
  // A local document has no network root, and an empty optional differs from any root found here.
  // This must stay ahead of file_facts, which would otherwise be asked about the other computer.
  if (const auto root = network_root(target); root && root != network_root(doc_path)) {
    return make_error(ErrorKind::kBlocked, path_text(target) + " is on another computer");
  }
  FileFacts facts;
  if (file_facts(target, facts) != 0) return Reached{false, EntryKind::kOther, target};
  if (facts.kind == EntryKind::kOther) return device();
  return Reached{true, facts.kind, final_path(target, nullptr).value_or(target)};
}

}  // namespace nivra::platform
