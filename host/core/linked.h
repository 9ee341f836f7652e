// References from an opened document to images and other documents beside it. The host
// follows them only to files of the right type, never to devices or to another computer,
// so a hostile document cannot turn the host into a way to read any file on the disk.
#pragma once

#include <optional>
#include <string>

#include "command_error.h"
#include "known_files.h"
#include "mounts.h"

namespace nivra {

// `mounts` defaults to the running system's mount table; tests pass their own.
//
// The reference joined to the document's folder ("\" counts as a separator, a leading
// separator means the document's folder), or an absolute path that exists as written
// when nothing of that name is beside the document. Empty for a blank reference or a
// document path without a folder.
std::optional<std::string> resolve_reference(const std::string& doc_path, const std::string& relative,
                                             const MountTable& mounts = MountTable::current());

// "Blocked|{target} is a device, not a file" for anything that is neither a regular file
// nor a folder, or lies under /dev, /proc or /sys; "Blocked|{target} is on another
// computer" for a network mount other than the document's. Each step of the path, links
// included, is judged by its text before it is touched, and nothing blocked is touched.
Status check_not_blocked(const std::string& doc_path, const std::string& target,
                         const MountTable& mounts = MountTable::current());

// The image's bytes (read_asset).
Result<std::string> read_linked_image(const KnownFiles& known_files, const std::string& doc_path,
                                      const std::string& relative, const MountTable& mounts = MountTable::current());

// The linked document's canonical path, now remembered (resolve_linked).
Result<std::string> resolve_linked_document(KnownFiles& known_files, const std::string& doc_path,
                                            const std::string& relative, const MountTable& mounts = MountTable::current());

}  // namespace nivra
