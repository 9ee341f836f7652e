/*
 * Carries out the host's file work with POSIX calls. Functions that can fail mostly return 0 or
 * the errno value, which error_kind and the is_ tests below then sort. A File owns one descriptor,
 * with -1 for none, and hands it on when moved. Replacing a file so that it outlasts a crash takes
 * an order of calls: write the temporary file, sync it, then replace_file, then sync_folder,
 * because a rename by itself forces nothing to disk.
 */
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "paths.h"
#include "platform/platform.h"

namespace nivra::platform {

namespace {

// Nanoseconds are cut down, not rounded: 5 s and 7,900,000 ns give 5007. A time before 1970 gives
// no value instead of a negative one.
std::optional<int64_t> modified_ms(const struct stat& info) {
  if (info.st_mtim.tv_sec < 0) return std::nullopt;
  return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

FileFacts facts_of(const struct stat& info) {
  FileFacts facts;
  facts.kind = S_ISREG(info.st_mode) ? EntryKind::kRegular : S_ISDIR(info.st_mode) ? EntryKind::kFolder : EntryKind::kOther;
  facts.size = static_cast<uint64_t>(info.st_size);
  facts.modified_ms = modified_ms(info);
  // Read-only means that no write bit is set for anyone: 0444 counts, 0464 does not. It does not
  // tell whether this process may write.
  facts.read_only = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  // Device and inode number together identify a file, whatever name reached it.
  facts.volume = static_cast<uint64_t>(info.st_dev);
  facts.index = static_cast<uint64_t>(info.st_ino);
  // The whole st_mode is kept, file type bits included, so keep_attributes has to mask it before
  // use.
  facts.attributes = info.st_mode;
  facts.owner = info.st_uid;
  facts.group = info.st_gid;
  return facts;
}

// The system takes the umask's bits away from this: 0666 under a mask of 022 creates a 0644 file.
mode_t creation_mode(Privacy privacy) { return privacy == Privacy::kPrivate ? 0600 : 0666; }

// Reading the mask means setting it, which would race other threads' creations; this
// first look happens before main, when there are none.
const mode_t umask_at_start = [] {
  // umask hands back the old mask only while setting a new one, so the second call puts the old
  // one back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}();

// The mask as it is now: Linux tells it without changing it.
mode_t current_umask() {
  FILE* status = std::fopen("/proc/self/status", "re");
  if (status == nullptr) return umask_at_start;
  // The space in the pattern also matches the tab in the status line, and %o reads the digits as
  // octal. If no line matches, the mask from the start is the answer.
  char line[256];
  unsigned mask = 0;
  bool found = false;
  while (!found && std::fgets(line, sizeof line, status) != nullptr) found = std::sscanf(line, "Umask: %o", &mask) == 1;
  std::fclose(status);
  return found ? static_cast<mode_t>(mask) : umask_at_start;
}

}  // namespace

bool is_separator(char c) { return c == '/'; }
char preferred_separator() { return '/'; }
size_t root_length(std::string_view path) { return !path.empty() && path.front() == '/' ? 1 : 0; }

// realpath needs every part of the path to exist, so a file still to be created fails here. The
// error is written only on failure, and callers may pass null for it.
std::optional<std::string> final_path(const std::string& path, int* error) {
  if (path.empty()) {
    if (error != nullptr) *error = ENOENT;
    return std::nullopt;
  }
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    if (error != nullptr) *error = errno;
    return std::nullopt;
  }
  std::string out(resolved);
  // Given a null buffer, realpath allocates the result with malloc, so it must be freed here.
  std::free(resolved);
  return out;
}

// The text is its own key, so names that differ only in case stay apart.
std::string key_form(std::string text) { return text; }

ErrorKind error_kind(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return ErrorKind::kNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return ErrorKind::kPermissionDenied;
    case EEXIST: return ErrorKind::kAlreadyExists;
    case EBUSY:
    case ETXTBSY: return ErrorKind::kLocked;
    default: return ErrorKind::kOther;
  }
}

std::string error_description(int error) {
  return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

// Narrower than error_kind: ENOTDIR, met when a file stands where the path needs a folder, is
// kNotFound there but false here.
bool is_not_found(int error) { return error == ENOENT; }
bool is_permission_error(int error) { return error == EACCES || error == EPERM || error == EROFS; }
bool is_lock_error(int error) { return error == EBUSY || error == ETXTBSY; }
bool is_space_error(int error) { return error == ENOSPC || error == EDQUOT; }

int file_facts(const std::string& path, FileFacts& facts) {
  struct stat info {};
  // stat follows links, so these are the facts of the link's target. On failure the caller's facts
  // stay as they were.
  if (::stat(path.c_str(), &info) != 0) return errno;
  facts = facts_of(info);
  return 0;
}

bool entry_exists(const std::string& path) {
  struct stat info {};
  // lstat looks at the entry itself, so a link whose target is gone still counts as there. Any
  // failure, even a lack of permission, reads as absent.
  return ::lstat(path.c_str(), &info) == 0;
}

File::~File() { close(); }

// The source is left with -1, so only one of the two objects closes the descriptor.
File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

int File::open(const std::string& path, Mode mode, Privacy privacy, File& file) {
  // Keeps the descriptor from being inherited by programs the host starts.
  int flags = O_CLOEXEC;
  switch (mode) {
    // O_NONBLOCK so that an entry swapped for a FIFO after a stat cannot block the open.
    case Mode::kRead: flags |= O_RDONLY | O_NONBLOCK | O_NOCTTY; break;
    // O_EXCL makes the open fail with EEXIST when the name is taken, even by a link that leads
    // nowhere.
    case Mode::kCreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
    // There is no O_TRUNC: the old content stays until rewrite has written over it.
    case Mode::kInPlace: flags |= O_RDWR | O_CREAT | O_NONBLOCK; break;
  }
  const int fd = ::open(path.c_str(), flags, creation_mode(privacy));
  if (fd < 0) return errno;
  // The old descriptor is given up only once the new one is open, so a failed open leaves the file
  // as it was.
  file.close();
  file.handle_ = fd;
  return 0;
}

bool File::is_open() const { return handle_ >= 0; }

int File::facts(FileFacts& facts) const {
  struct stat info {};
  if (::fstat(static_cast<int>(handle_), &info) != 0) return errno;
  facts = facts_of(info);
  return 0;
}

// May return fewer bytes than asked for, and 0 at the end of the file. The error is set only when
// the result is -1.
int64_t File::read(char* buffer, size_t size, int& error) const {
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(handle_), buffer, size);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    error = errno;
    return -1;
  }
}

int File::seek(uint64_t offset) const {
  return ::lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
}

// One write may take only part of the bytes: if 4 of 10 are taken, the next call starts at 4 with
// 6 left. After an error, what was already written stays in the file.
int File::write_all(std::string_view bytes) const {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(static_cast<int>(handle_), bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(wrote);
  }
  return 0;
}

int File::rewrite(std::string_view bytes) const {
  if (::lseek(static_cast<int>(handle_), 0, SEEK_SET) < 0) return errno;
  if (int error = write_all(bytes)) return error;
  // Cuts off what is left of longer old content: 60 bytes written over 100 leave 40 to drop. This
  // comes after the write, so a failed write does not also lose the old tail.
  if (::ftruncate(static_cast<int>(handle_), static_cast<off_t>(bytes.size())) != 0) return errno;
  return sync();
}

int File::sync() const {
  while (::fsync(static_cast<int>(handle_)) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int File::keep_attributes(const FileFacts* replaced, Privacy privacy) const {
  const int fd = static_cast<int>(handle_);
  mode_t kept = 0600;
  // The type bits are masked off, so 0100644 becomes 0644. fchmod ignores the umask, which is why
  // a new shared file has it taken away by hand. A private file stays 0600 whatever it replaces.
  if (privacy == Privacy::kShared) kept = replaced != nullptr ? replaced->attributes & 07777 : 0666 & ~current_umask();
  if (::fchmod(fd, kept) != 0) return errno;
  // Ownership only changes for a privileged process; otherwise the new file is ours.
  if (replaced != nullptr && (replaced->owner != ::geteuid() || replaced->group != ::getegid())) {
    (void)::fchown(fd, replaced->owner, replaced->group);
  }
  return 0;
}

int File::close() {
  if (handle_ < 0) return 0;
  // The handle is cleared before the result is known, so a failed close is not tried again on a
  // number that may by then belong to another file.
  const int result = ::close(static_cast<int>(std::exchange(handle_, -1)));
  return result == 0 ? 0 : errno;
}

int replace_file(const std::string& temporary, const std::string& target) {
  // rename swaps the target in one step, but only within one file system; across two it fails with
  // EXDEV.
  return ::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
}

// Flushes the folder's own entries, such as a name just renamed. Failures are not reported.
void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  while (::fsync(fd) != 0 && errno == EINTR) {
  }
  ::close(fd);
}

int remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int create_private_folder(const std::string& folder) {
  std::error_code error;
  // A folder that already exists is no error, and the chmod below then narrows it as well. Parents
  // created on the way keep their default mode.
  std::filesystem::create_directories(folder, error);
  if (error) return error.value();
  return ::chmod(folder.c_str(), 0700) == 0 ? 0 : errno;
}

// Gives bare names in the system's order, with "." and ".." among them. A folder that cannot be
// opened gives an empty list.
std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = ::readdir(listing)) names.emplace_back(entry->d_name);
  ::closedir(listing);
  return names;
}

uint64_t process_id() { return static_cast<uint64_t>(::getpid()); }

bool process_gone(uint64_t id) {
  // A larger id would not fit pid_t and could turn negative, which kill takes as a process group.
  if (id > static_cast<uint64_t>(INT_MAX)) return false;
  // Signal 0 only checks and sends nothing. EPERM means that the process lives under another user,
  // so only ESRCH counts as gone.
  return ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
}

std::optional<std::string> app_data_folder(std::string_view app_id) {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is passed over in favour of HOME; with /home/me there, the folder
  // lies under /home/me/.local/share.
  if (data_home != nullptr && data_home[0] == '/') return join_path(data_home, app_id);
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return std::nullopt;
  return join_path(join_path(home, ".local/share"), app_id);
}

}  // namespace nivra::platform
