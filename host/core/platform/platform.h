// What the core needs from the operating system where the systems differ: path text,
// final paths and their keys, file facts, files opened under the system's sharing rules,
// replacing a file, flushing, the data folder, and which paths are devices or on another
// computer. One implementation per system (posix_*.cc, windows_*.cc), chosen by the build.
//
// Paths are UTF-8 text on Windows and bytes on POSIX. Error numbers are the system's own:
// errno on POSIX, GetLastError's codes on Windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_error.h"

namespace nivra {

class MountTable;

namespace platform {

// ---- Path text

bool is_separator(char c);
char preferred_separator();
// How many leading characters of `path` are its root, which ".." never climbs above and
// which keeps its separator ("/", "C:\", "\\server\share\"); 0 for a relative path.
size_t root_length(std::string_view path);

// ---- Final paths and keys

// Absolute, every link resolved, in the form the rest of the host shows; empty with the
// error number in `error` when the system cannot open the path.
std::optional<std::string> final_path(const std::string& path, int* error);
// A path key's last step: paths that name one file on this system compare equal as keys.
std::string key_form(std::string text);

// ---- Errors

ErrorKind error_kind(int error);
// "{system message} (os error {code})".
std::string error_description(int error);
bool is_not_found(int error);
bool is_permission_error(int error);
// Another program holds the file in a way that forbids this access.
bool is_lock_error(int error);
bool is_space_error(int error);

// ---- File facts

enum class EntryKind { kRegular, kFolder, kOther };

struct FileFacts {
  EntryKind kind = EntryKind::kOther;
  uint64_t size = 0;
  std::optional<int64_t> modified_ms;  // since the epoch; absent before 1970
  bool read_only = false;
  // The file's identity: device and inode, or volume serial and file index.
  uint64_t volume = 0;
  uint64_t index = 0;
  // What a replacement keeps: the mode bits, or the file attributes.
  uint32_t attributes = 0;
  uint32_t owner = 0;
  uint32_t group = 0;
};

// Facts with links followed; 0 or the error number.
int file_facts(const std::string& path, FileFacts& facts);
// Whether anything, a dangling link included, has this name.
bool entry_exists(const std::string& path);

// ---- Open files

// Who may read a file the host creates: private ones its owner only.
enum class Privacy { kShared, kPrivate };

class File {
 public:
  enum class Mode {
    kRead,       // never blocks on a FIFO or a device; lets others read, write and delete
    kCreateNew,  // write; fails when the name exists
    kInPlace,    // read and write, created when missing, not truncated
  };
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // 0 or the error number.
  static int open(const std::string& path, Mode mode, Privacy privacy, File& file);

  bool is_open() const;
  int facts(FileFacts& facts) const;
  // Reads into `buffer`; the count read, 0 at the end, or -1 with the error in `error`.
  int64_t read(char* buffer, size_t size, int& error) const;
  // Moves where the next read starts; 0 or the error number.
  int seek(uint64_t offset) const;
  int write_all(std::string_view bytes) const;
  // Replaces the whole content with `bytes` and flushes it to the disk.
  int rewrite(std::string_view bytes) const;
  int sync() const;
  // Gives this file what the replaced one had, or with no `replaced` what a new file gets
  // for `privacy`; private files stay private. Temporaries are created private and given
  // their access only after the bytes are in, so no one else reads them meanwhile.
  int keep_attributes(const FileFacts* replaced, Privacy privacy) const;
  // Closing can report a late write error (network shares, quotas); callers that care ask.
  int close();

 private:
  intptr_t handle_ = -1;
};

// Moves `temporary` over `target` in one step, keeping the target's attributes.
int replace_file(const std::string& temporary, const std::string& target);
void sync_folder(const std::string& folder);
int remove_file(const std::string& path);
// Creates `folder` and its missing parents, reachable by its owner only, repairing one
// created before with wider access. 0 or the error number.
int create_private_folder(const std::string& folder);
std::vector<std::string> folder_entries(const std::string& folder);

// ---- Processes

uint64_t process_id();
// Whether no process of that id runs any longer.
bool process_gone(uint64_t id);

// ---- Where the host keeps its own files

// The per-user application data folder for `app_id`; none when the system names none.
std::optional<std::string> app_data_folder(std::string_view app_id);

// ---- References from a document to other files

// The reference (trimmed, not empty) as a path: joined to the document's folder, or
// absolute as it stands where the system's rules say so; none when nothing is left of it.
std::optional<std::string> reference_target(const std::string& doc_path, const std::string& folder,
                                            const std::string& reference, const MountTable& mounts);

struct Reached {
  bool exists = false;
  EntryKind kind = EntryKind::kOther;
  std::string path;  // what it finally names, as far as it exists
};
// Where `target` leads, judged by its text before anything is touched: "Blocked|{target}
// is a device, not a file", "Blocked|{target} is on another computer" than the document.
Result<Reached> reach_unless_blocked(const std::string& doc_path, const std::string& target, const MountTable& mounts);

}  // namespace platform
}  // namespace nivra
