// What the file watcher reports, decided apart from how a platform notices changes, so
// every shell's watcher coalesces the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace nivra {

// What the platform saw happen to a watched path.
enum class RawChange {
  kWritten,  // bytes or attributes of the file changed
  kCreated,  // a file now stands at the path: created, or moved there over the old one
  kDeleted,  // the path no longer names a file: deleted, or moved away
};

// What the page is told, once a burst has settled.
enum class FileChange { kChanged, kDeleted, kAppeared };

std::string_view change_name(FileChange change);

// Turns the raw changes of one path into few reports: one after 150 ms without a new
// change, and at least one a second while changes keep coming, so a file written in
// pieces is read once and a file that never stops growing is still followed. Times are
// milliseconds on any monotonic clock.
class ChangeCoalescer {
 public:
  static constexpr int64_t kQuietMs = 150;
  static constexpr int64_t kLongestWaitMs = 1000;

  explicit ChangeCoalescer(bool exists) : reported_exists_(exists), exists_(exists) {}

  void note(RawChange change, int64_t now_ms);
  // When the pending burst is due, or nothing when none is pending.
  std::optional<int64_t> deadline() const;
  // The burst's report once its deadline has passed. A file deleted and written again
  // within one burst has "appeared" (it is a new file); one replaced by a rename has
  // "changed", since that is how editors save. A burst that leaves a missing file
  // missing reports nothing.
  std::optional<FileChange> take(int64_t now_ms);

 private:
  bool reported_exists_;
  bool exists_;
  bool deleted_in_burst_ = false;
  std::optional<int64_t> first_ms_;
  int64_t last_ms_ = 0;
};

// The payload of the "nivra://file-changed" event: the path and what happened. Whether the
// file only grew is for the page to find out, against the bytes its document holds
// (`read_grown`): a report may be taken after later changes of the file.
nlohmann::json file_change_payload(const std::string& path, FileChange change);

// The shell's watcher of document files, one watch per path however many documents hold
// it, released with the last of them.
class FileWatching {
 public:
  virtual ~FileWatching() = default;
  virtual void watch(const std::string& path) = 0;
  virtual void unwatch(const std::string& path) = 0;
};

}  // namespace nivra
