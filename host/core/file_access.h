// Stat and bounded reads of user files. Neither ever opens something that is not a
// regular file, so a FIFO or a device named like a document cannot make a read hang.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "command_error.h"

namespace nivra {

constexpr uint64_t kDocumentReadLimit = 104857600;  // 100 MB
constexpr uint64_t kImageReadLimit = 52428800;      // 50 MB
constexpr uint64_t kMegabyte = 1048576;

struct FileStat {
  std::string path;   // as the command received it
  std::string name;   // last component, or ""
  std::optional<int64_t> modified;  // ms since the epoch; absent before 1970
  uint64_t size = 0;

  bool same_version(const FileStat& other) const {
    return size == other.size && modified == other.modified;
  }
};

// Metadata following links: a system error for the path, or NotAFile for anything that
// is not a regular file.
Result<FileStat> stat_file(const std::string& path);

// Whether both paths name one file, by device and inode with links followed, so a link
// or another hard link to a file is that file. False when either cannot be looked at.
bool same_file(const std::string& a, const std::string& b);

// The file's bytes from `offset`, at most `length` of them (to the end by default),
// refused as TooLarge when the whole file is larger than `limit` bytes.
Result<std::string> bounded_read(const std::string& path, uint64_t limit, uint64_t offset = 0,
                                 uint64_t length = UINT64_MAX);

// Creates `folder` and its missing parents, and makes `folder` itself (which the host
// owns) reachable by its owner only, repairing one created before with a wider mode.
// 0 or the errno.
int create_private_folder(const std::string& folder);

// The JSON object with the keys in the order path, name, modified, size.
nlohmann::ordered_json file_stat_object(const FileStat& stat);
// The same, compact.
std::string file_stat_json(const FileStat& stat);

}  // namespace nivra
