/*
 * Merges raw changes of one path into settled reports and tells whether a file only grew. A
 * watcher passes events to note(), waits until deadline() and calls take(), which ends the burst.
 * For growth, an earlier tail_snapshot() is compared with the same byte range read again.
 */
#include "file_watch.h"

#include <algorithm>

#include "file_access.h"
#include "paths.h"

namespace nivra {

std::string_view change_name(FileChange change) {
  switch (change) {
    case FileChange::kChanged:
      return "changed";
    case FileChange::kDeleted:
      return "deleted";
    case FileChange::kAppeared:
      return "appeared";
  }
  return "changed";
}

void ChangeCoalescer::note(RawChange change, int64_t now_ms) {
  if (change == RawChange::kDeleted) {
    exists_ = false;
    deleted_in_burst_ = true;
  } else {
    exists_ = true;
  }
  // Later changes leave the burst's start alone, which is what bounds the wait.
  if (!first_ms_) first_ms_ = now_ms;
  last_ms_ = now_ms;
}

std::optional<int64_t> ChangeCoalescer::deadline() const {
  if (!first_ms_) return std::nullopt;
  // Changes at 0 and 100 are due at 250; if they go on until 950, the cap makes it 1000 instead of
  // 1100.
  return std::min(last_ms_ + kQuietMs, *first_ms_ + kLongestWaitMs);
}

std::optional<FileChange> ChangeCoalescer::take(int64_t now_ms) {
  const auto due = deadline();
  if (!due || now_ms < *due) return std::nullopt;
  const bool existed = reported_exists_;
  const bool deleted = deleted_in_burst_;
  first_ms_.reset();
  deleted_in_burst_ = false;
  // The state reported now is what the next burst is compared with.
  reported_exists_ = exists_;
  if (!exists_) return existed ? std::optional(FileChange::kDeleted) : std::nullopt;
  if (!existed || deleted) return FileChange::kAppeared;
  return FileChange::kChanged;
}

Result<TailSnapshot> tail_snapshot(const std::string& path) {
  auto stat = stat_file(path);
  if (!stat) return stat.error();
  const uint64_t size = stat.value().size;
  // A file of 100000 bytes is read from 34464, one of 65536 bytes or fewer from 0.
  const uint64_t start = size > kAppendCheckBytes ? size - kAppendCheckBytes : 0;
  auto tail = bounded_read(path, kDocumentReadLimit, start, size - start);
  if (!tail) return tail.error();
  // The size comes from the bytes read, not from the stat, so it matches the end of the tail even
  // if the file shrank in between.
  return TailSnapshot{start + tail.value().size(), tail.take()};
}

bool grew_by_append(const TailSnapshot& before, uint64_t now_size, std::string_view same_range_now) {
  return now_size > before.size && same_range_now == before.tail;
}

nlohmann::json file_change_payload(const std::string& path, FileChange change, std::optional<uint64_t> size,
                                   std::optional<uint64_t> appended_from) {
  return {{"path", path_text(path)},
          {"change", change_name(change)},
          {"size", size ? nlohmann::json(*size) : nlohmann::json(nullptr)},
          {"appendedFrom", appended_from ? nlohmann::json(*appended_from) : nlohmann::json(nullptr)}};
}

}  // namespace nivra
