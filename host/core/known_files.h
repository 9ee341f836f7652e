// The known-files list: every file the user pointed at, by path key. The host reads,
// stats or writes a file only when its key is here. Thread-safe: one lock guards the
// list; a second lock orders the writes of "known-files.json" so that the newest
// snapshot is the one left on disk. No code path holds both.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "command_error.h"

namespace nivra {

class KnownFiles {
 public:
  static constexpr size_t kCapacity = 500;
  static constexpr uint64_t kFileLimit = 2097152;  // 2 MB
  static constexpr const char* kFileName = "known-files.json";

  // Adds the paths' keys (moving known ones to the newest place) and writes the file
  // once its location is set. A failed write is ignored.
  void remember(const std::vector<std::string>& paths);

  // Succeeds when the path's key is on the list, else "NotAllowed|{path} wasn't opened in Nivra".
  Status check(const std::string& path) const;

  // Reads "known-files.json" from `data_folder` (creating the folder), merges the keys
  // remembered so far after the file's own, sets the file location and writes the file.
  void load(const std::string& data_folder);

  // Keys, oldest first.
  std::vector<std::string> keys() const;

 private:
  void add_locked(const std::string& key);
  void write_snapshot();

  mutable std::mutex mutex_;  // guards the fields below
  std::unordered_set<std::string> set_;
  std::deque<std::string> order_;
  std::optional<std::string> file_;
  uint64_t generation_ = 0;

  std::mutex write_mutex_;  // orders file writes; guards written_generation_
  uint64_t written_generation_ = 0;
};

}  // namespace nivra
