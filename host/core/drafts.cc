/*
 * Stores one draft payload as a file in a private folder. write(), read() and clear() all start
 * with location(), which creates the folders if needed and builds the path, so even a read can
 * create folders or fail because they cannot be made. Nothing but the data folder's path is held
 * between calls.
 */
#include "drafts.h"

#include "atomic_save.h"
#include "file_access.h"
#include "paths.h"
#include "platform/platform.h"

namespace nivra {

Result<std::string> DraftStore::location() const {
  if (!data_folder_) return make_error(ErrorKind::kOther, "no app data folder: the user data folder is unknown");
  // Drafts hold the user's unsaved text: no other local user may read them.
  if (int error = create_private_folder(*data_folder_)) return system_error(path_text(*data_folder_), error);
  const std::string folder = join_path(*data_folder_, "recovery");
  if (int error = create_private_folder(folder)) return system_error(path_text(folder), error);
  return join_path(folder, "unsaved-drafts.json");
}

Status DraftStore::write(const std::string& payload) const {
  if (payload.size() > kDraftLimit) return make_error(ErrorKind::kTooLarge, "recovery data is too large");
  auto file = location();
  if (!file) return file.error();
  return atomic_save(file.value(), payload, FileAccess::kPrivate);
}

Result<std::string> DraftStore::read() const {
  auto file = location();
  if (!file) return file.error();
  platform::FileFacts facts;
  if (int error = platform::file_facts(file.value(), facts)) {
    // No file means no draft was kept, which is an answer and not an error.
    if (platform::is_not_found(error)) return std::string();
    return system_error(path_text(file.value()), error);
  }
  // Tested ahead of the read, since bounded_read() would answer kTooLarge where an empty draft is
  // wanted.
  if (facts.size > kDraftLimit) return std::string();
  auto bytes = bounded_read(file.value(), kDraftLimit);
  if (!bytes) return bytes.error();
  if (!is_valid_utf8(bytes.value())) return std::string();
  return bytes.take();
}

Status DraftStore::clear() const {
  auto file = location();
  if (!file) return file.error();
  // A file that is already gone counts as cleared, so clear() can be called twice.
  if (int error = platform::remove_file(file.value()); error != 0 && !platform::is_not_found(error)) {
    return system_error(path_text(file.value()), error);
  }
  return ok_status();
}

}  // namespace nivra
