/*
 * Carries out the host's file work with Win32 calls. Paths come in as UTF-8, and system_path turns
 * them into the wide long-path form, refusing devices and streams before a file call sees them.
 * Failures travel as Windows error codes, with 0 for success, and error_kind sorts them for the
 * rest of the program. A File owns one handle, with -1 for none. To replace a file, the finished
 * temporary file is synced and closed, then moved over the target by replace_file, whose
 * write-through leaves sync_folder nothing to do.
 */
#include <windows.h>

#include <array>
#include <utility>

#include "paths.h"
#include "platform/platform.h"
#include "platform/windows_paths.h"

namespace nivra::platform {

namespace {

// Refused before the system sees them (see system_path).
constexpr int kDeviceError = ERROR_BAD_DEVICE;
// error_kind does not list this one, so a refused stream comes out as kOther, while a refused
// device is kBlocked.
constexpr int kStreamError = ERROR_INVALID_NAME;
// ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64's headers lack.
constexpr int kDiskQuotaExceeded = 1295;

// FILETIME counts steps of 100 ns from 1601; this many of them lie before 1970.
constexpr uint64_t kUnixEpochIn100ns = 116444736000000000ULL;

bool ascii_letter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool wide_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::optional<int64_t> modified_ms(FILETIME time) {
  const uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  if (ticks < kUnixEpochIn100ns) return std::nullopt;
  // 10,000 steps make a millisecond, and the rest is cut off: 25,000 steps past 1970 give 2.
  return static_cast<int64_t>((ticks - kUnixEpochIn100ns) / 10000);
}

int facts_of_handle(HANDLE handle, FileFacts& facts) {
  BY_HANDLE_FILE_INFORMATION info{};
  // A pipe or console has no file information, so it gets default facts and still returns 0.
  // Success alone therefore does not mean that a file was found.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    facts = FileFacts{};
    return 0;
  }
  if (!::GetFileInformationByHandle(handle, &info)) return static_cast<int>(::GetLastError());
  facts = FileFacts{};
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    facts.kind = EntryKind::kFolder;
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) {
    facts.kind = EntryKind::kOther;
  } else {
    facts.kind = EntryKind::kRegular;
  }
  facts.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  facts.modified_ms = modified_ms(info.ftLastWriteTime);
  facts.read_only = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  // Volume serial number and file index together identify a file, whatever name reached it.
  facts.volume = info.dwVolumeSerialNumber;
  facts.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  facts.attributes = info.dwFileAttributes;
  return 0;
}

HANDLE handle_of(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Has to be called right after the call that failed, since a later system call may overwrite the
// code.
int last_error() { return static_cast<int>(::GetLastError()); }

// Opens a file or folder to ask about it: no data access, so no other program's sharing
// mode refuses it, and links are followed.
HANDLE open_for_facts(const std::wstring& path) {
  // Without FILE_FLAG_BACKUP_SEMANTICS the system refuses to open a folder. The caller has to
  // close the handle.
  return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

// Converts in two calls, the first only to measure. Invalid UTF-8 gives no value instead of a
// changed name, which could lead to another file. Empty text is answered first, because the system
// call reports it as a failure.
std::optional<std::wstring> to_wide(std::string_view text) {
  if (text.empty()) return std::wstring();
  const int size =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// Half of a surrogate pair, which Windows allows in a file name, comes out as the replacement
// character, so such a name does not survive the trip back through to_wide.
std::string to_utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
  return text;
}

std::wstring shown_form(std::wstring path) {
  // The prefix is eight characters long: \\?\UNC\server\share becomes \\server\share.
  if (path.starts_with(LR"(\\?\UNC\)")) return LR"(\\)" + path.substr(8);
  // Only a drive path can lose its prefix: \\?\C:\a becomes C:\a. Other forms, such as a volume
  // named by its id, have no short spelling and stay as they are.
  if (path.size() >= 6 && path.starts_with(LR"(\\?\)") && ascii_letter(path[4]) && path[5] == L':') {
    return path.substr(4);
  }
  return path;
}

// Writes out only when it returns 0. The text is judged before it is resolved, because resolving
// can already turn a device name into another form.
int system_path(const std::string& path, std::wstring& out) {
  if (path.empty()) return ERROR_PATH_NOT_FOUND;
  const auto wide = to_wide(path);
  if (!wide) return ERROR_NO_UNICODE_TRANSLATION;
  const TextVerdict verdict = judge_path_text(path);
  if (verdict == TextVerdict::kDevice) return kDeviceError;
  if (verdict == TextVerdict::kStream) return kStreamError;
  // A path already in this form is taken literally by the system, so it is passed on unresolved.
  if (wide->starts_with(LR"(\\?\)")) {
    out = *wide;
    return 0;
  }
  // The long-path form lifts the 260-character limit; it takes the path as it stands,
  // so separators and ".." are resolved first.
  DWORD size = ::GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  if (size == 0) return last_error();
  // The first call counts the closing null and the second does not: for C:\a they give 5 and 4. A
  // second size that reaches the buffer's therefore means that the path grew in between, as when
  // the current folder changes.
  std::wstring full(size, L'\0');
  size = ::GetFullPathNameW(wide->c_str(), size, full.data(), nullptr);
  if (size == 0 || size >= full.size()) return size == 0 ? last_error() : ERROR_FILENAME_EXCED_RANGE;
  full.resize(size);
  // Resolving can itself produce a device path, as NUL becomes \\.\NUL, so the result is checked
  // again.
  if (full.starts_with(LR"(\\.\)") || full.starts_with(LR"(\\?\)")) return kDeviceError;
  if (full.size() >= 2 && wide_separator(full[0]) && wide_separator(full[1])) {
    // A share needs its own prefix in place of its two leading separators: \\server\share\a
    // becomes \\?\UNC\server\share\a.
    out = LR"(\\?\UNC\)" + full.substr(2);
  } else {
    out = LR"(\\?\)" + full;
  }
  return 0;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }
char preferred_separator() { return '\\'; }

// Asks the system for the name behind an open handle, so the file must exist and links are already
// followed. As in the POSIX file, the error is written only on failure and may be null.
std::optional<std::string> final_path(const std::string& path, int* error) {
  const auto fail = [&](int code) -> std::optional<std::string> {
    if (error != nullptr) *error = code;
    return std::nullopt;
  };
  std::wstring wide;
  if (int code = system_path(path, wide)) return fail(code);
  const HANDLE handle = open_for_facts(wide);
  if (handle == INVALID_HANDLE_VALUE) return fail(last_error());
  // Room for the longest path the system has, so one call suffices.
  std::wstring final_name(32768, L'\0');
  DWORD size = ::GetFinalPathNameByHandleW(handle, final_name.data(), static_cast<DWORD>(final_name.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  // The code is read before CloseHandle, which could overwrite it.
  int code = size == 0 ? last_error() : 0;
  ::CloseHandle(handle);
  // Wine reports no final path past 260 characters; the long form of the full path, its
  // names as the file system spells them, is the nearest it has.
  if (code == ERROR_MORE_DATA) {
    size = ::GetLongPathNameW(wide.c_str(), final_name.data(), static_cast<DWORD>(final_name.size()));
    code = size == 0 ? last_error() : 0;
  }
  // A size at or above the buffer's is the room needed, not a length written, and it may come
  // without an error code; the fallback keeps the failure from being reported as 0.
  if (size == 0 || size >= final_name.size()) return fail(code != 0 ? code : ERROR_FILENAME_EXCED_RANGE);
  final_name.resize(size);
  return to_utf8(shown_form(std::move(final_name)));
}

// Lowercases the text, so that spellings of a name that differ only in case share one key. The
// invariant locale keeps the key the same whatever the user's language, which matters for letters
// such as the Turkish i. Text that cannot be converted is its own key.
std::string key_form(std::string text) {
  const auto wide = to_wide(text);
  if (!wide || wide->empty()) return text;
  const int size = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide->c_str(), static_cast<int>(wide->size()),
                                   nullptr, 0, nullptr, nullptr, 0);
  if (size <= 0) return text;
  std::wstring lower(static_cast<size_t>(size), L'\0');
  ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide->c_str(), static_cast<int>(wide->size()), lower.data(), size,
                  nullptr, nullptr, 0);
  return to_utf8(lower);
}

ErrorKind error_kind(int error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    // A server or share that cannot be found counts as a missing file.
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ErrorKind::kNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return ErrorKind::kPermissionDenied;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return ErrorKind::kAlreadyExists;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return ErrorKind::kLocked;
    case kDeviceError: return ErrorKind::kBlocked;
    default: return ErrorKind::kOther;
  }
}

std::string error_description(int error) {
  wchar_t* buffer = nullptr;
  const DWORD size =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message = size > 0 && buffer != nullptr ? std::wstring(buffer, size) : std::wstring();
  if (buffer != nullptr) ::LocalFree(buffer);
  // System messages end in a line break, which would split the text: "Access is denied." and its
  // break become "Access is denied. (os error 5)".
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
    message.pop_back();
  }
  std::string text = message.empty() ? "Unknown error" : to_utf8(message);
  return text + " (os error " + std::to_string(error) + ")";
}

// Goes by error_kind, so a missing folder, drive or share counts as well as a missing file.
bool is_not_found(int error) { return error_kind(error) == ErrorKind::kNotFound; }
bool is_permission_error(int error) { return error_kind(error) == ErrorKind::kPermissionDenied; }
bool is_lock_error(int error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }
bool is_space_error(int error) {
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL || error == kDiskQuotaExceeded;
}

int file_facts(const std::string& path, FileFacts& facts) {
  std::wstring wide;
  if (int error = system_path(path, wide)) return error;
  const HANDLE handle = open_for_facts(wide);
  if (handle == INVALID_HANDLE_VALUE) return last_error();
  // Facts are read through a handle that followed any link, so they describe the target, whereas
  // entry_exists below asks about the entry itself.
  const int error = facts_of_handle(handle, facts);
  ::CloseHandle(handle);
  return error;
}

bool entry_exists(const std::string& path) {
  std::wstring wide;
  if (system_path(path, wide) != 0) return false;
  // The attributes are those of the link, not its target, so a link that leads nowhere still
  // counts as there. A path that system_path refuses counts as absent.
  return ::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

File::~File() { close(); }

// The source is left with -1, the value of INVALID_HANDLE_VALUE, so only one of the two objects
// closes the handle.
File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

// The privacy is not used: a new file takes its access rights from its folder.
int File::open(const std::string& path, Mode mode, Privacy, File& file) {
  std::wstring wide;
  if (int error = system_path(path, wide)) return error;
  // Other programs may go on reading, writing and even deleting or renaming the file
  // while the host has it open, as they expect of a text editor.
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  switch (mode) {
    case Mode::kRead: break;
    case Mode::kCreateNew:
      access = GENERIC_WRITE;
      // Fails when the name is taken, so an existing file is never written over in this mode.
      disposition = CREATE_NEW;
      break;
    case Mode::kInPlace:
      access = GENERIC_READ | GENERIC_WRITE;
      // Opens the file with its content uncut, or creates it; rewrite does the cutting later.
      disposition = OPEN_ALWAYS;
      break;
  }
  const HANDLE handle = ::CreateFileW(wide.c_str(), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return last_error();
  // A failure before this point leaves the file holding what it had. A refusal below leaves it
  // closed.
  file.close();
  file.handle_ = reinterpret_cast<intptr_t>(handle);
  // A name that reached something other than a file on a disk is closed at once.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    file.close();
    return kDeviceError;
  }
  return 0;
}

bool File::is_open() const { return handle_ != -1; }

int File::facts(FileFacts& facts) const { return facts_of_handle(handle_of(handle_), facts); }

int64_t File::read(char* buffer, size_t size, int& error) const {
  DWORD got = 0;
  // ReadFile takes a 32-bit count, so one call asks for at most 1 GiB. Callers have to expect
  // fewer bytes than they wanted, and 0 at the end of the file.
  const DWORD wanted = static_cast<DWORD>(std::min<size_t>(size, 1U << 30));
  if (!::ReadFile(handle_of(handle_), buffer, wanted, &got, nullptr)) {
    error = last_error();
    return -1;
  }
  return got;
}

int File::seek(uint64_t offset) const {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  return ::SetFilePointerEx(handle_of(handle_), to, nullptr, FILE_BEGIN) ? 0 : last_error();
}

int File::write_all(std::string_view bytes) const {
  while (!bytes.empty()) {
    DWORD wrote = 0;
    // Longer data goes out in pieces of at most 1 GiB, for the same 32-bit reason: 2.5 GiB takes
    // at least three calls. After an error, the pieces already written stay in the file.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1U << 30));
    if (!::WriteFile(handle_of(handle_), bytes.data(), chunk, &wrote, nullptr)) return last_error();
    bytes.remove_prefix(wrote);
  }
  return 0;
}

int File::rewrite(std::string_view bytes) const {
  if (!::SetFilePointerEx(handle_of(handle_), LARGE_INTEGER{}, nullptr, FILE_BEGIN)) return last_error();
  if (int error = write_all(bytes)) return error;
  // Cuts the file at the current position, which write_all has left just past the last new byte.
  // Nothing may move the position in between, or the cut would fall elsewhere.
  if (!::SetEndOfFile(handle_of(handle_))) return last_error();
  return sync();
}

// The system flushes only a handle opened for writing, so this fails on a file opened with kRead.
int File::sync() const { return ::FlushFileBuffers(handle_of(handle_)) ? 0 : last_error(); }

int File::keep_attributes(const FileFacts* replaced, Privacy) const {
  // A new file keeps the access its folder gives it.
  if (replaced == nullptr) return 0;
  constexpr DWORD kKept =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  // Only these four are carried over: hidden, archive and read-only together (0x23) leave 0x22, so
  // the read-only mark is dropped.
  const DWORD kept = replaced->attributes & kKept;
  FILE_BASIC_INFO info{};
  // Zero would tell the system to leave the attributes alone, so having none is spelled as NORMAL.
  // The times in info stay zero for that very reason: they are not changed.
  info.FileAttributes = kept == 0 ? FILE_ATTRIBUTE_NORMAL : kept;
  return ::SetFileInformationByHandle(handle_of(handle_), FileBasicInfo, &info, sizeof info) ? 0 : last_error();
}

int File::close() {
  if (handle_ == -1) return 0;
  // The handle is cleared before the result is known, so a failed close is not repeated. Closing a
  // file that is not open returns 0.
  return ::CloseHandle(handle_of(std::exchange(handle_, -1))) ? 0 : last_error();
}

int replace_file(const std::string& temporary, const std::string& target) {
  std::wstring from;
  std::wstring to;
  // Both paths are checked before anything moves. The move is not allowed to fall back on copying,
  // so it fails when the two lie on different volumes.
  if (int error = system_path(temporary, from)) return error;
  if (int error = system_path(target, to)) return error;
  // The temporary file already carries the target's attributes. ReplaceFileW would keep
  // more (creation time, access rights), but where it fails it leaves a backup file of
  // its own in the folder.
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  return last_error();
}

// Windows flushes a folder's entries with the move that was asked to write through.
void sync_folder(const std::string&) {}

int remove_file(const std::string& path) {
  std::wstring wide;
  if (int error = system_path(path, wide)) return error;
  return ::DeleteFileW(wide.c_str()) ? 0 : last_error();
}

// The data folder under %LOCALAPPDATA% is the user's own already: its access rights,
// inherited by what the host creates there, let no other user in.
int create_private_folder(const std::string& folder) {
  // Tries the folder itself first and turns to its parents only if one is missing. With only A
  // there, A\B\C fails, the call for A\B succeeds, and C is then tried again.
  std::wstring wide;
  if (int error = system_path(folder, wide)) return error;
  if (::CreateDirectoryW(wide.c_str(), nullptr)) return 0;
  int error = last_error();
  if (error == ERROR_PATH_NOT_FOUND) {
    const std::string parent = parent_of(folder);
    // Stops the recursion at the top, where there is no parent left to create.
    if (parent.empty() || parent == folder) return error;
    if (int parent_error = create_private_folder(parent)) return parent_error;
    if (::CreateDirectoryW(wide.c_str(), nullptr)) return 0;
    error = last_error();
  }
  if (error != ERROR_ALREADY_EXISTS) return error;
  // The name may be taken by a file, which must not pass for success. A folder, even one another
  // process has just made, is fine.
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : error;
}

std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> names;
  std::wstring wide;
  if (system_path(folder, wide) != 0) return names;
  WIN32_FIND_DATAW entry{};
  // The search needs a pattern, hence the added \*. As on POSIX, "." and ".." can be among the
  // names, and a folder that cannot be searched gives an empty list.
  const HANDLE search = ::FindFirstFileW((wide + L"\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(to_utf8(entry.cFileName));
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  return names;
}

uint64_t process_id() { return ::GetCurrentProcessId(); }

bool process_gone(uint64_t id) {
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  // The system gives this code when no process has the id. Other failures, such as denied access,
  // mean that there is one, so it is not reported as gone.
  if (process == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  // An ended process can still be opened while someone holds a handle to it, so opening it proves
  // nothing; its exit code decides.
  const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  ::CloseHandle(process);
  return !running;
}

std::optional<std::string> app_data_folder(std::string_view app_id) {
  const DWORD size = ::GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  // The size counts the closing null: 0 means that the variable is not set, 1 that it is empty.
  if (size <= 1) return std::nullopt;
  std::wstring folder(size, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(L"LOCALAPPDATA", folder.data(), size);
  // Now the length leaves the null out, so one that reaches the size means that the variable grew
  // between the calls.
  if (length == 0 || length >= size) return std::nullopt;
  folder.resize(length);
  const std::string text = to_utf8(folder);
  // A value without a root would depend on the current folder, so it is refused, as
  // app_data_folder does on POSIX.
  if (root_length(text) == 0) return std::nullopt;
  return join_path(text, app_id);
}

}  // namespace nivra::platform
