/*
 * Looks up file facts, reads files under a size limit and writes a stat as JSON. Both readers open
 * through open_for_reading and finish in read_on, which continues from where the file stands. That
 * position must equal the offset passed along: bounded_read seeks to it, while read_grown arrives
 * there by reading and checksumming the prefix. The limit applies to the whole file, not just to
 * the part returned.
 */
#include "file_access.h"

#include <algorithm>

#include <nlohmann/json.hpp>
#include <zlib.h>

#include "paths.h"
#include "platform/platform.h"

namespace nivra {

namespace {

CommandError not_a_file(const std::string& path) {
  return make_error(ErrorKind::kNotAFile, path_text(path) + " is not a file");
}

CommandError too_large(const std::string& path, uint64_t size, uint64_t limit) {
  // Both sizes are whole megabytes rounded down, so a file one byte over a 100 MB limit is also
  // shown as 100 MB.
  return make_error(ErrorKind::kTooLarge, path_text(path) + " is " + std::to_string(size / kMegabyte) +
                                              " MB, larger than the " + std::to_string(limit / kMegabyte) + " MB limit");
}

FileStat make_stat(const std::string& path, const platform::FileFacts& facts) {
  return FileStat{path_text(path), path_text(file_name_of(path)), facts.modified_ms, facts.size, facts.volume, facts.index};
}

}  // namespace

Result<FileStat> stat_file(const std::string& path) {
  platform::FileFacts facts;
  if (int error = platform::file_facts(path, facts)) return system_error(path_text(path), error);
  if (facts.kind != platform::EntryKind::kRegular) return not_a_file(path);
  return make_stat(path, facts);
}

// The kind is not compared, so two paths to one folder match as well.
bool same_file(const std::string& a, const std::string& b) {
  platform::FileFacts first;
  platform::FileFacts second;
  if (platform::file_facts(a, first) != 0 || platform::file_facts(b, second) != 0) return false;
  return first.volume == second.volume && first.index == second.index;
}

namespace {

// Opens a regular file for reading under `limit`. The open never blocks on an entry swapped
// for a FIFO after the stat; what it opened is checked again before any byte is read.
Result<uint64_t> open_for_reading(const std::string& path, uint64_t limit, platform::File& file) {
  // The stat comes first so that a folder, FIFO or oversized file is refused without being opened.
  auto stat = stat_file(path);
  if (!stat) return stat.error();
  if (stat.value().size > limit) return too_large(path, stat.value().size, limit);
  if (int error = platform::File::open(path, platform::File::Mode::kRead, platform::Privacy::kShared, file)) {
    return system_error(path_text(path), error);
  }
  // The path may name another file by now, so kind and size are taken again from the open file,
  // and that size is the one returned.
  platform::FileFacts facts;
  if (int error = file.facts(facts)) return system_error(path_text(path), error);
  if (facts.kind != platform::EntryKind::kRegular) return not_a_file(path);
  if (facts.size > limit) return too_large(path, facts.size, limit);
  return facts.size;
}

// Reads at most `length` bytes from where `file` stands, `offset`, expecting about `size`
// bytes in the file; one that grew since is read to its real end.
Result<std::string> read_on(platform::File& file, const std::string& path, uint64_t limit, uint64_t size, uint64_t offset,
                            uint64_t length) {
  std::string bytes;
  // An offset past the end gives 0 instead of a wrapped subtraction. With size 1000, offset 200
  // and length 300 the buffer starts at 300 bytes.
  bytes.resize(static_cast<size_t>(std::min(size > offset ? size - offset : 0, length)));
  size_t filled = 0;
  for (;;) {
    // A full buffer means either that length is reached or that more may follow, so it grows by up
    // to 64 KiB and reads again. An 800 byte file read without a length fills 800, grows to 66336,
    // then gets 0 and is trimmed back to 800.
    if (filled == bytes.size()) {
      if (filled >= length) break;
      // Checked before growing, so a file that keeps growing cannot take the buffer more than one
      // step past the limit.
      if (offset + bytes.size() > limit) return too_large(path, offset + bytes.size(), limit);
      bytes.resize(static_cast<size_t>(std::min<uint64_t>(bytes.size() + 65536, length)));
    }
    int error = 0;
    const int64_t got = file.read(bytes.data() + filled, bytes.size() - filled, error);
    if (got < 0) return system_error(path_text(path), error);
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  bytes.resize(filled);
  // The last growth step may have read past the limit, which the check in the loop did not see.
  if (offset + bytes.size() > limit) return too_large(path, offset + bytes.size(), limit);
  return bytes;
}

}  // namespace

Result<std::string> bounded_read(const std::string& path, uint64_t limit, uint64_t offset, uint64_t length) {
  platform::File file;
  auto size = open_for_reading(path, limit, file);
  if (!size) return size.error();
  if (offset > 0) {
    if (int error = file.seek(offset)) return system_error(path_text(path), error);
  }
  return read_on(file, path, limit, size.value(), offset, length);
}

Result<std::optional<std::string>> read_grown(const std::string& path, uint64_t limit, uint64_t offset,
                                              uint32_t prefix_crc) {
  platform::File file;
  auto size = open_for_reading(path, limit, file);
  if (!size) return size.error();
  // An empty optional tells the caller to read the whole file; it is not an error.
  if (size.value() < offset) return std::optional<std::string>();
  // The prefix goes through a buffer of at most 1 MiB, so it is never held whole. With offset 0
  // the loop is skipped and the checksum stays 0, which prefix_crc must then equal.
  std::string chunk(static_cast<size_t>(std::min<uint64_t>(offset, 1 << 20)), '\0');
  uLong crc = crc32(0L, Z_NULL, 0);
  for (uint64_t done = 0; done < offset;) {
    int error = 0;
    // Capping the read at what is left of the prefix leaves the file exactly at offset for
    // read_on. For an offset of 1500000, full reads take 1048576 and then 451424 bytes.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(offset - done, chunk.size()));
    const int64_t got = file.read(chunk.data(), want, error);
    if (got < 0) return system_error(path_text(path), error);
    // Shorter than its stat said: truncated while being read.
    if (got == 0) return std::optional<std::string>();
    crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(got));
    done += static_cast<uint64_t>(got);
  }
  if (crc != prefix_crc) return std::optional<std::string>();
  auto rest = read_on(file, path, limit, size.value(), offset, UINT64_MAX);
  if (!rest) return rest.error();
  return std::optional<std::string>(rest.take());
}

int create_private_folder(const std::string& folder) { return platform::create_private_folder(folder); }

nlohmann::ordered_json file_stat_object(const FileStat& stat) {
  nlohmann::ordered_json json;
  json["path"] = stat.path;
  json["name"] = stat.name;
  // The key is present even without a time, holding null.
  json["modified"] = stat.modified ? nlohmann::ordered_json(*stat.modified) : nlohmann::ordered_json(nullptr);
  json["size"] = stat.size;
  json["identity"] = std::to_string(stat.volume) + ":" + std::to_string(stat.index);
  return json;
}

std::string file_stat_json(const FileStat& stat) { return file_stat_object(stat).dump(); }

}  // namespace nivra
