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
  std::string path;                 // as the command received it
  std::string name;                 // last component, or ""
  std::optional<int64_t> modified;  // ms since the epoch; absent before 1970
  uint64_t size = 0;
  // Which file stands at the path: device and inode, or volume serial and file index. A
  // file renamed over the path is another file, whatever its time and size.
  uint64_t volume = 0;
  uint64_t index = 0;

  // Any difference is another version: a backup put back over a file is older, not newer.
  bool same_version(const FileStat& other) const {
    return size == other.size && modified == other.modified && volume == other.volume && index == other.index;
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
Result<std::string> bounded_read(const std::string& path, uint64_t limit, uint64_t offset = 0, uint64_t length = UINT64_MAX);

// The bytes of a file that has grown from the content the caller holds: those after the
// first `offset` bytes, when the CRC-32 (ISO-HDLC, as zlib computes it) of those first bytes
// is `prefix_crc`. Nothing when the file is shorter or begins otherwise, so it is not that
// content plus more and must be read whole. Every byte before `offset` is compared, not a
// window of them, and one open file answers both parts, so a file replaced in between
// cannot pair its bytes with the old ones. Refused as TooLarge like `bounded_read`.
Result<std::optional<std::string>> read_grown(const std::string& path, uint64_t limit, uint64_t offset, uint32_t prefix_crc);

// Creates `folder` and its missing parents, and makes `folder` itself (which the host
// owns) reachable by its owner only, repairing one created before with a wider mode.
// 0 or the errno.
int create_private_folder(const std::string& folder);

// The JSON object with the keys in the order path, name, modified, size, identity (the
// volume and index as "{volume}:{index}", a text since an index may pass 2^53).
nlohmann::ordered_json file_stat_object(const FileStat& stat);
// The same, compact.
std::string file_stat_json(const FileStat& stat);

}  // namespace nivra
