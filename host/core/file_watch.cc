/*
 * Gathers the raw changes of one path into a burst and settles it as one report or none. note
 * opens or extends the burst, deadline says when it is due, and take closes it. Nothing here
 * locks, so callers must not overlap these calls on one coalescer.
 */
#include "file_watch.h"

#include <algorithm>

#include "paths.h"

namespace nivra {

std::string_view change_name(FileChange change) {
  switch (change) {
    case FileChange::kChanged: return "changed";
    case FileChange::kDeleted: return "deleted";
    case FileChange::kAppeared: return "appeared";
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
  if (!first_ms_) first_ms_ = now_ms;
  last_ms_ = now_ms;
}

std::optional<int64_t> ChangeCoalescer::deadline() const {
  if (!first_ms_) return std::nullopt;
  // Changes at 0, 100 and 200 ms are due at 350; changes every 100 ms from 0 are due at 1000.
  return std::min(last_ms_ + kQuietMs, *first_ms_ + kLongestWaitMs);
}

std::optional<FileChange> ChangeCoalescer::take(int64_t now_ms) {
  const auto due = deadline();
  if (!due || now_ms < *due) return std::nullopt;
  const bool existed = reported_exists_;
  const bool deleted = deleted_in_burst_;
  first_ms_.reset();
  deleted_in_burst_ = false;
  reported_exists_ = exists_;
  if (!exists_) return existed ? std::optional(FileChange::kDeleted) : std::nullopt;
  if (!existed || deleted) return FileChange::kAppeared;
  return FileChange::kChanged;
}

nlohmann::json file_change_payload(const std::string& path, FileChange change) {
  return {{"path", path_text(path)}, {"change", change_name(change)}};
}

}  // namespace nivra
