#include "atomic_save.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <map>
#include <set>

#include "paths.h"

namespace nivra {

namespace {

// The targets being saved now, and how many saves wait for each.
struct SaveRegistry {
  std::mutex mutex;  // guards busy and waiting
  std::condition_variable released;
  std::set<std::string> busy;
  std::map<std::string, size_t> waiting;

  static SaveRegistry& instance() {
    static SaveRegistry registry;
    return registry;
  }

  void acquire(const std::string& target) {
    std::unique_lock lock(mutex);
    ++waiting[target];
    released.wait(lock, [&] { return !busy.contains(target); });
    if (--waiting[target] == 0) waiting.erase(target);
    busy.insert(target);
  }

  void release(const std::string& target) {
    {
      std::lock_guard lock(mutex);
      busy.erase(target);
    }
    released.notify_all();
  }
};

// Holds one target path for the length of a save; a second save of the same target waits.
class TargetGuard {
 public:
  explicit TargetGuard(std::string target) : target_(std::move(target)) { SaveRegistry::instance().acquire(target_); }
  ~TargetGuard() { SaveRegistry::instance().release(target_); }
  TargetGuard(const TargetGuard&) = delete;
  TargetGuard& operator=(const TargetGuard&) = delete;

 private:
  std::string target_;
};

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closing can report a late write error (NFS, quotas); callers that care ask.
  int close() {
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// 0 on success, else the errno.
int write_all(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(wrote);
  }
  return 0;
}

int sync_file(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

void sync_folder(const std::string& folder) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) sync_file(dir.get());
}

bool is_read_only(const struct stat& info) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool is_permission_error(int error) { return error == EACCES || error == EPERM || error == EROFS; }
bool is_lock_error(int error) { return error == EBUSY || error == ETXTBSY; }
bool is_space_error(int error) { return error == ENOSPC || error == EDQUOT; }

// Writes through a temporary file and renames it over the target. 0 or the first errno.
// A failed step: where, and the errno (0 when nothing failed).
struct StepError {
  SaveStage stage = SaveStage::kCreateTemporary;
  int error = 0;
  explicit operator bool() const { return error != 0; }
};

StepError save_through_temporary(const std::string& target, const std::string& temporary, std::string_view bytes,
                                 const struct stat* existing, FileAccess access) {
  const mode_t mode = access == FileAccess::kPrivate ? 0600 : 0666;
  FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (file.get() < 0) return {SaveStage::kCreateTemporary, errno};
  if (int error = write_all(file.get(), bytes)) return {SaveStage::kWriteTemporary, error};
  if (int error = sync_file(file.get())) return {SaveStage::kSyncTemporary, error};
  if (existing != nullptr) {
    const mode_t kept = access == FileAccess::kPrivate ? 0600 : existing->st_mode & 07777;
    if (::fchmod(file.get(), kept) != 0) return {SaveStage::kKeepAttributes, errno};
    // Ownership only changes for a privileged process; otherwise the new file is ours.
    if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) {
      (void)::fchown(file.get(), existing->st_uid, existing->st_gid);
    }
  }
  if (int error = file.close()) return {SaveStage::kCloseTemporary, error};
  if (::rename(temporary.c_str(), target.c_str()) != 0) return {SaveStage::kRename, errno};
  return {};
}

// Reads what the target holds now so that a failed in-place write can put it back.
bool read_all(int fd, std::string& out) {
  out.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    out.append(buffer, static_cast<size_t>(got));
  }
}

int write_at_start(int fd, std::string_view bytes) {
  if (::lseek(fd, 0, SEEK_SET) < 0) return errno;
  if (int error = write_all(fd, bytes)) return error;
  if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) return errno;
  return sync_file(fd);
}

struct InPlaceOutcome {
  StepError failed;
  int restore_error = 0;  // putting the old bytes back after a failed write
};

// The in-place fallback.
InPlaceOutcome save_in_place(const std::string& target, std::string_view bytes, FileAccess access) {
  const mode_t mode = access == FileAccess::kPrivate ? 0600 : 0666;
  FileDescriptor file(::open(target.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, mode));
  if (file.get() < 0) return {{SaveStage::kOpenInPlace, errno}};
  std::string previous;
  if (!read_all(file.get(), previous)) return {{SaveStage::kReadOldContent, errno}};
  if (int error = write_at_start(file.get(), bytes)) {
    return {{SaveStage::kWriteInPlace, error}, write_at_start(file.get(), previous)};
  }
  if (int error = file.close()) return {{SaveStage::kWriteInPlace, error}};
  return {};
}

// Temporaries of this target left by processes that no longer run: a crash of one run
// must not leave its temporary for ever, since the next run has another process id.
void remove_orphaned_temporaries(const std::string& folder, const std::string& name) {
  const std::string prefix = "." + name + ".nivra-";
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view entry_name(entry->d_name);
    if (!entry_name.starts_with(prefix) || !entry_name.ends_with(".tmp")) continue;
    const std::string_view digits = entry_name.substr(prefix.size(), entry_name.size() - prefix.size() - 4);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
    const pid_t owner = static_cast<pid_t>(std::stol(std::string(digits)));
    if (owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(listing), entry->d_name, 0);
  }
  ::closedir(listing);
}

CommandError with_failed_restore(CommandError error, int restore_error) {
  if (restore_error == 0) return error;
  error.message += "; the old content could not be put back either: " + system_description(restore_error);
  return error;
}

}  // namespace

std::string temporary_path_for(const std::string& target) {
  return join_path(parent_of(target), "." + file_name_of(target) + ".nivra-" + std::to_string(::getpid()) + ".tmp");
}

std::string_view save_stage_name(SaveStage stage) {
  switch (stage) {
    case SaveStage::kResolve: return "resolve";
    case SaveStage::kInspect: return "inspect";
    case SaveStage::kCreateTemporary: return "create";
    case SaveStage::kWriteTemporary: return "write";
    case SaveStage::kSyncTemporary: return "sync";
    case SaveStage::kKeepAttributes: return "attributes";
    case SaveStage::kCloseTemporary: return "close";
    case SaveStage::kRename: return "rename";
    case SaveStage::kOpenInPlace: return "open in place";
    case SaveStage::kReadOldContent: return "read old content";
    case SaveStage::kWriteInPlace: return "write in place";
  }
  return "unknown";
}

SaveReport atomic_save_staged(const std::string& path, std::string_view bytes, FileAccess access) {
  const std::string shown = path_text(path);
  const auto fail = [&](SaveStage stage, CommandError error) { return SaveReport{SaveFailure{stage, std::move(error)}}; };
  std::string target;
  int resolve_error = 0;
  if (auto resolved = canonical(path, &resolve_error)) {
    target = *resolved;
  } else if (resolve_error == ENOENT) {
    target = path;
  } else {
    return fail(SaveStage::kResolve, system_error(shown, resolve_error));
  }
  if (parent_of(target).empty()) return fail(SaveStage::kInspect, own_file_error(shown, OwnFileError::kNoFolder));
  const std::string name = file_name_of(target);
  if (name.empty() || name == "." || target.back() == '/') {
    return fail(SaveStage::kInspect, own_file_error(shown, OwnFileError::kNoFileName));
  }

  // What the target is now is read only once no other save of it is running.
  TargetGuard guard(target);
  struct stat info {};
  const bool exists = ::stat(target.c_str(), &info) == 0;
  if (exists) {
    if (!S_ISREG(info.st_mode)) return fail(SaveStage::kInspect, own_file_error(shown, OwnFileError::kNotARegularFile));
    if (is_read_only(info)) return fail(SaveStage::kInspect, own_file_error(shown, OwnFileError::kReadOnly));
  }
  const std::string temporary = temporary_path_for(target);
  ::unlink(temporary.c_str());
  remove_orphaned_temporaries(parent_of(target), name);

  const StepError first = save_through_temporary(target, temporary, bytes, exists ? &info : nullptr, access);
  if (!first) {
    sync_folder(parent_of(target));
    return {};
  }
  ::unlink(temporary.c_str());

  // A full disk would fail the in-place write too, after the old bytes were touched.
  if (is_space_error(first.error) || (!exists && !is_permission_error(first.error))) {
    return fail(first.stage, system_error(shown, first.error));
  }

  const InPlaceOutcome in_place = save_in_place(target, bytes, access);
  if (!in_place.failed) return {};
  if (in_place.failed.stage == SaveStage::kOpenInPlace) {
    const bool locked = is_lock_error(first.error) || is_lock_error(in_place.failed.error);
    const StepError& reported = locked ? in_place.failed : first;
    return fail(reported.stage, system_error(shown, reported.error));
  }
  return fail(in_place.failed.stage,
              with_failed_restore(system_error(shown, in_place.failed.error), in_place.restore_error));
}

Status SaveReport::status() const {
  if (failure) return failure->error;
  return ok_status();
}

Status atomic_save(const std::string& path, std::string_view bytes, FileAccess access) {
  return atomic_save_staged(path, bytes, access).status();
}

SaveHoldForTesting::SaveHoldForTesting(std::string target) : target_(std::move(target)) {
  SaveRegistry::instance().acquire(target_);
}

SaveHoldForTesting::~SaveHoldForTesting() { SaveRegistry::instance().release(target_); }

size_t SaveHoldForTesting::waiting() const {
  auto& registry = SaveRegistry::instance();
  std::lock_guard lock(registry.mutex);
  const auto found = registry.waiting.find(target_);
  return found == registry.waiting.end() ? 0 : found->second;
}

}  // namespace nivra
