#include "drafts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "atomic_save.h"
#include "file_access.h"
#include "paths.h"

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
  struct stat info {};
  if (::stat(file.value().c_str(), &info) != 0) {
    if (errno == ENOENT) return std::string();
    return system_error(path_text(file.value()), errno);
  }
  if (static_cast<uint64_t>(info.st_size) > kDraftLimit) return std::string();
  auto bytes = bounded_read(file.value(), kDraftLimit);
  if (!bytes) return bytes.error();
  if (!is_valid_utf8(bytes.value())) return std::string();
  return bytes.take();
}

Status DraftStore::clear() const {
  auto file = location();
  if (!file) return file.error();
  if (::unlink(file.value().c_str()) != 0 && errno != ENOENT) return system_error(path_text(file.value()), errno);
  return ok_status();
}

}  // namespace nivra
