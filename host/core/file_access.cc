#include "file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "paths.h"

namespace nivra {

namespace {

std::optional<int64_t> modified_ms(const struct stat& info) {
  if (info.st_mtim.tv_sec < 0) return std::nullopt;
  return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

CommandError not_a_file(const std::string& path) {
  return make_error(ErrorKind::kNotAFile, path_text(path) + " is not a file");
}

CommandError too_large(const std::string& path, uint64_t size, uint64_t limit) {
  return make_error(ErrorKind::kTooLarge, path_text(path) + " is " + std::to_string(size / kMegabyte) +
                                              " MB, larger than the " + std::to_string(limit / kMegabyte) +
                                              " MB limit");
}

FileStat make_stat(const std::string& path, const struct stat& info) {
  return FileStat{path_text(path), path_text(file_name_of(path)), modified_ms(info),
                  static_cast<uint64_t>(info.st_size)};
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

Result<FileStat> stat_file(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return system_error(path_text(path), errno);
  if (!S_ISREG(info.st_mode)) return not_a_file(path);
  return make_stat(path, info);
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

Result<std::string> bounded_read(const std::string& path, uint64_t limit, uint64_t offset, uint64_t length) {
  auto stat = stat_file(path);
  if (!stat) return stat.error();
  if (stat.value().size > limit) return too_large(path, stat.value().size, limit);

  // O_NONBLOCK so that an entry swapped for a FIFO after the stat cannot block the open;
  // the descriptor is checked again before any byte is read.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) return system_error(path_text(path), errno);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return system_error(path_text(path), errno);
  if (!S_ISREG(info.st_mode)) return not_a_file(path);
  if (static_cast<uint64_t>(info.st_size) > limit) return too_large(path, info.st_size, limit);

  const auto size = static_cast<uint64_t>(info.st_size);
  std::string bytes;
  bytes.resize(static_cast<size_t>(std::min(size > offset ? size - offset : 0, length)));
  size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (filled >= length) break;
      // The file may have grown since the stat; keep reading to its real end.
      if (offset + bytes.size() > limit) return too_large(path, offset + bytes.size(), limit);
      bytes.resize(static_cast<size_t>(std::min<uint64_t>(bytes.size() + 65536, length)));
    }
    const ssize_t got = ::pread(file.get(), bytes.data() + filled, bytes.size() - filled,
                                static_cast<off_t>(offset + filled));
    if (got < 0) {
      if (errno == EINTR) continue;
      return system_error(path_text(path), errno);
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  bytes.resize(filled);
  if (offset + bytes.size() > limit) return too_large(path, offset + bytes.size(), limit);
  return bytes;
}

int create_private_folder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return error.value();
  return ::chmod(folder.c_str(), 0700) == 0 ? 0 : errno;
}

nlohmann::ordered_json file_stat_object(const FileStat& stat) {
  nlohmann::ordered_json json;
  json["path"] = stat.path;
  json["name"] = stat.name;
  json["modified"] = stat.modified ? nlohmann::ordered_json(*stat.modified) : nlohmann::ordered_json(nullptr);
  json["size"] = stat.size;
  return json;
}

std::string file_stat_json(const FileStat& stat) { return file_stat_object(stat).dump(); }

}  // namespace nivra
