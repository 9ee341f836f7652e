// The one routine with which the host writes every file it saves or owns.
//
// The new bytes go to a temporary file beside the target (".{name}.nivra-{pid}.tmp"),
// which is flushed to the disk and renamed over the target, so a crash leaves either the
// old or the new file, never a mix. Only when that path fails for an existing file, or
// for lack of permission, is the target written in place; that fallback keeps the old
// bytes and puts them back if the new ones cannot be written (a failure to put them back
// is reported with the write's), and it is never taken when the disk is full. Saves of one target are serialised within the process, so two saves
// never share the temporary file. Safe to call from any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "command_error.h"

namespace nivra {

// Who may read the file. Private files (the known-files list, drafts) are created, and
// repaired when replaced, readable by their owner only; shared ones keep the mode the
// target had, or get the default for a new file.
enum class FileAccess { kShared, kPrivate };

Status atomic_save(const std::string& path, std::string_view bytes, FileAccess access = FileAccess::kShared);

// Where a save failed: finding the target, looking at it, each step of the temporary
// file, or of the in-place fallback.
enum class SaveStage {
  kResolve,          // making the path canonical
  kInspect,          // the target is a folder, read-only, or has no folder or name
  kCreateTemporary,  // creating the temporary file
  kWriteTemporary,   // writing the bytes into it
  kSyncTemporary,    // flushing it to the disk
  kKeepAttributes,   // giving it the target's mode, or a new file's
  kCloseTemporary,   // closing it (late write errors)
  kRename,           // renaming it over the target
  kOpenInPlace,      // opening the target for the fallback
  kReadOldContent,   // keeping the target's bytes before the fallback writes
  kWriteInPlace,     // writing, truncating or flushing the target in place
};
std::string_view save_stage_name(SaveStage stage);

struct SaveFailure {
  SaveStage stage;
  CommandError error;  // the system error mapping for the path, as atomic_save answers it
};

struct [[nodiscard]] SaveReport {
  std::optional<SaveFailure> failure;  // empty when the save succeeded
  bool ok() const { return !failure.has_value(); }
  Status status() const;
};

// atomic_save, telling which stage failed. A failure of the fallback is reported with
// the fallback's stage, or with the first stage's when that error is the one answered.
SaveReport atomic_save_staged(const std::string& path, std::string_view bytes, FileAccess access = FileAccess::kShared);

// ".{name}.nivra-{pid}.tmp" in the folder of `target`. Temporaries of the same target
// left by processes that no longer run are removed by the next save.
std::string temporary_path_for(const std::string& target);

// Calls `watch` after each step of the temporary file that succeeded, with the stage just
// done and the temporary's path, for tests that look at the file while a save runs. One
// watch at a time, for every save of the process.
class SaveStepWatchForTesting {
 public:
  using Watch = std::function<void(SaveStage done, const std::string& temporary)>;
  explicit SaveStepWatchForTesting(Watch watch);
  ~SaveStepWatchForTesting();
  SaveStepWatchForTesting(const SaveStepWatchForTesting&) = delete;
  SaveStepWatchForTesting& operator=(const SaveStepWatchForTesting&) = delete;
};

// Holds saves of `target` (a canonical path) as a running save would, for tests that
// change the file while a save waits.
class SaveHoldForTesting {
 public:
  explicit SaveHoldForTesting(std::string target);
  ~SaveHoldForTesting();
  SaveHoldForTesting(const SaveHoldForTesting&) = delete;
  SaveHoldForTesting& operator=(const SaveHoldForTesting&) = delete;
  // Saves of the target waiting now.
  size_t waiting() const;

 private:
  std::string target_;
};

}  // namespace nivra
