#include "atomic_save.h"

#include <condition_variable>
#include <mutex>
#include <map>
#include <set>

#include "paths.h"
#include "platform/platform.h"

namespace nivra {

namespace {

// The targets being saved now, and how many saves wait for each.
struct SaveRegistry {
  std::mutex mutex;  // guards busy and waiting
  std::condition_variable released;
  std::set<std::string> busy;
  // Counts a save from its call to acquire until it gets the target, even if it never has to
  // sleep. An entry is erased at zero, so the map does not grow with each path ever saved.
  std::map<std::string, size_t> waiting;

  static SaveRegistry& instance() {
    static SaveRegistry registry;
    return registry;
  }

  void acquire(const std::string& target) {
    std::unique_lock lock(mutex);
    ++waiting[target];
    // wait gives up the mutex while sleeping and holds it again when the test passes, so testing
    // for the target and inserting it into busy cannot be split by another save.
    released.wait(lock, [&] { return !busy.contains(target); });
    if (--waiting[target] == 0) waiting.erase(target);
    busy.insert(target);
  }

  void release(const std::string& target) {
    {
      std::lock_guard lock(mutex);
      busy.erase(target);
    }
    // All targets share one condition variable, so every waiter is woken. Waking just one could
    // pick a save of another target, which would sleep again while the right one stayed asleep.
    released.notify_all();
  }
};

// Holds one target path for the length of a save; a second save of the same target waits.
class TargetGuard {
 public:
  explicit TargetGuard(std::string target) : target_(std::move(target)) { SaveRegistry::instance().acquire(target_); }
  ~TargetGuard() { SaveRegistry::instance().release(target_); }
  TargetGuard(const TargetGuard&) = delete;
  TargetGuard& operator=(const TargetGuard&) = delete;

 private:
  std::string target_;
};

using platform::File;
using platform::FileFacts;
using platform::is_lock_error;
using platform::is_permission_error;
using platform::is_space_error;

platform::Privacy privacy_of(FileAccess access) {
  return access == FileAccess::kPrivate ? platform::Privacy::kPrivate : platform::Privacy::kShared;
}

// Writes through a temporary file and renames it over the target.
// A failed step: where, and the error number (0 when nothing failed).
struct StepError {
  SaveStage stage = SaveStage::kCreateTemporary;
  int error = 0;
  explicit operator bool() const { return error != 0; }
};

// The test's watch of the temporary file's steps, when one is set.
struct StepWatch {
  std::mutex mutex;  // guards watch
  SaveStepWatchForTesting::Watch watch;

  static StepWatch& instance() {
    static StepWatch step_watch;
    return step_watch;
  }

  void done(SaveStage stage, const std::string& temporary) {
    std::lock_guard lock(mutex);
    if (watch) watch(stage, temporary);
  }
};

StepError save_through_temporary(const std::string& target, const std::string& temporary, std::string_view bytes,
                                 const FileFacts* existing, FileAccess access) {
  File file;
  // The new bytes may be a private file's: until they are flushed and the file has the
  // target's access, only the owner may read them.
  if (int error = File::open(temporary, File::Mode::kCreateNew, platform::Privacy::kPrivate, file)) {
    return {SaveStage::kCreateTemporary, error};
  }
  StepWatch& watch = StepWatch::instance();
  watch.done(SaveStage::kCreateTemporary, temporary);
  if (int error = file.write_all(bytes)) return {SaveStage::kWriteTemporary, error};
  watch.done(SaveStage::kWriteTemporary, temporary);
  if (int error = file.sync()) return {SaveStage::kSyncTemporary, error};
  watch.done(SaveStage::kSyncTemporary, temporary);
  if (int error = file.keep_attributes(existing, privacy_of(access))) return {SaveStage::kKeepAttributes, error};
  watch.done(SaveStage::kKeepAttributes, temporary);
  if (int error = file.close()) return {SaveStage::kCloseTemporary, error};
  if (int error = platform::replace_file(temporary, target)) return {SaveStage::kRename, error};
  return {};
}

// Reads what the target holds now so that a failed in-place write can put it back.
// 0 or the error number.
int read_all(const File& file, std::string& out) {
  out.clear();
  char buffer[65536];
  for (;;) {
    int error = 0;
    const int64_t got = file.read(buffer, sizeof buffer, error);
    if (got < 0) return error;
    if (got == 0) return 0;
    out.append(buffer, static_cast<size_t>(got));
  }
}

struct InPlaceOutcome {
  StepError failed;
  int restore_error = 0;  // putting the old bytes back after a failed write
};

// The in-place fallback.
InPlaceOutcome save_in_place(const std::string& target, std::string_view bytes, FileAccess access) {
  File file;
  if (int error = File::open(target, File::Mode::kInPlace, privacy_of(access), file)) {
    return {{SaveStage::kOpenInPlace, error}};
  }
  std::string previous;
  if (int error = read_all(file, previous)) return {{SaveStage::kReadOldContent, error}};
  // The braces evaluate from left to right, and only after the new bytes failed: the old bytes are
  // written back here, and the result of that becomes restore_error.
  if (int error = file.rewrite(bytes)) return {{SaveStage::kWriteInPlace, error}, file.rewrite(previous)};
  if (int error = file.close()) return {{SaveStage::kWriteInPlace, error}};
  return {};
}

// Temporaries of this target left by processes that no longer run: a crash of one run
// must not leave its temporary for ever, since the next run has another process id.
void remove_orphaned_temporaries(const std::string& folder, const std::string& name) {
  const std::string prefix = "." + name + ".nivra-";
  for (const std::string& entry : platform::folder_entries(folder)) {
    const std::string_view entry_name(entry);
    if (!entry_name.starts_with(prefix) || !entry_name.ends_with(".tmp")) continue;
    // For "a.md" the prefix ".a.md.nivra-" has 12 characters, so ".a.md.nivra-4711.tmp" with 20
    // leaves 20 - 12 - 4 = 4, "4711". The prefix ends in "-", which ".tmp" lacks, so the two
    // cannot overlap and the subtraction cannot wrap.
    const std::string_view digits = entry_name.substr(prefix.size(), entry_name.size() - prefix.size() - 4);
    // At most nine digits are accepted, so stoull below can neither throw nor overflow. Names that
    // do not fit the pattern are left alone.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
    const uint64_t owner = std::stoull(std::string(digits));
    if (owner == platform::process_id() || !platform::process_gone(owner)) continue;
    (void)platform::remove_file(join_path(folder, entry));
  }
}

CommandError with_failed_restore(CommandError error, int restore_error) {
  if (restore_error == 0) return error;
  error.message += "; the old content could not be put back either: " + system_description(restore_error);
  return error;
}

}  // namespace

std::string temporary_path_for(const std::string& target) {
  return join_path(parent_of(target),
                   "." + file_name_of(target) + ".nivra-" + std::to_string(platform::process_id()) + ".tmp");
}

std::string_view save_stage_name(SaveStage stage) {
  switch (stage) {
    case SaveStage::kResolve: return "resolve";
    case SaveStage::kInspect: return "inspect";
    case SaveStage::kCreateTemporary: return "create";
    case SaveStage::kWriteTemporary: return "write";
    case SaveStage::kSyncTemporary: return "sync";
    case SaveStage::kKeepAttributes: return "attributes";
    case SaveStage::kCloseTemporary: return "close";
    case SaveStage::kRename: return "rename";
    case SaveStage::kOpenInPlace: return "open in place";
    case SaveStage::kReadOldContent: return "read old content";
    case SaveStage::kWriteInPlace: return "write in place";
  }
  return "unknown";
}

SaveReport atomic_save_staged(const std::string& path, std::string_view bytes, FileAccess access) {
  const std::string shown = path_text(path);
  const auto fail = [&](SaveStage stage, CommandError error) { return SaveReport{SaveFailure{stage, std::move(error)}}; };
  std::string target;
  int resolve_error = 0;
  // The guard, the temporary's name and the rename all use this path, so two spellings that
  // resolve to one file wait for each other. A path that does not exist yet is used as given.
  if (auto resolved = canonical(path, &resolve_error)) {
    target = *resolved;
  } else if (platform::is_not_found(resolve_error)) {
    target = path;
  } else {
    return fail(SaveStage::kResolve, system_error(shown, resolve_error));
  }
  if (parent_of(target).empty()) return fail(SaveStage::kInspect, own_file_error(shown, OwnFileError::kNoFolder));
  const std::string name = file_name_of(target);
  if (name.empty() || name == "." || target.back() == '/') {
    return fail(SaveStage::kInspect, own_file_error(shown, OwnFileError::kNoFileName));
  }

  // What the target is now is read only once no other save of it is running.
  TargetGuard guard(target);
  FileFacts facts;
  const bool exists = platform::file_facts(target, facts) == 0;
  if (exists) {
    if (facts.kind != platform::EntryKind::kRegular) {
      return fail(SaveStage::kInspect, own_file_error(shown, OwnFileError::kNotARegularFile));
    }
    if (facts.read_only) return fail(SaveStage::kInspect, own_file_error(shown, OwnFileError::kReadOnly));
  }
  // A leftover under this process's own id is removed here, because remove_orphaned_temporaries
  // skips the running process.
  const std::string temporary = temporary_path_for(target);
  (void)platform::remove_file(temporary);
  remove_orphaned_temporaries(parent_of(target), name);

  const StepError first = save_through_temporary(target, temporary, bytes, exists ? &facts : nullptr, access);
  if (!first) {
    // The rename lasts through a crash only once the folder itself is flushed. The new file is
    // already in place, so this result does not change the answer.
    platform::sync_folder(parent_of(target));
    return {};
  }
  (void)platform::remove_file(temporary);

  // A full disk would fail the in-place write too, after the old bytes were touched.
  if (is_space_error(first.error) || (!exists && !is_permission_error(first.error))) {
    return fail(first.stage, system_error(shown, first.error));
  }

  const InPlaceOutcome in_place = save_in_place(target, bytes, access);
  if (!in_place.failed) return {};
  // Nothing was written if the target could not be opened, so the first error is normally the one
  // to report. If either error is a lock, the fallback's is reported instead.
  if (in_place.failed.stage == SaveStage::kOpenInPlace) {
    const bool locked = is_lock_error(first.error) || is_lock_error(in_place.failed.error);
    const StepError& reported = locked ? in_place.failed : first;
    return fail(reported.stage, system_error(shown, reported.error));
  }
  return fail(in_place.failed.stage,
              with_failed_restore(system_error(shown, in_place.failed.error), in_place.restore_error));
}

Status SaveReport::status() const {
  if (failure) return failure->error;
  return ok_status();
}

Status atomic_save(const std::string& path, std::string_view bytes, FileAccess access) {
  return atomic_save_staged(path, bytes, access).status();
}

SaveStepWatchForTesting::SaveStepWatchForTesting(Watch watch) {
  auto& step_watch = StepWatch::instance();
  std::lock_guard lock(step_watch.mutex);
  step_watch.watch = std::move(watch);
}

SaveStepWatchForTesting::~SaveStepWatchForTesting() {
  auto& step_watch = StepWatch::instance();
  std::lock_guard lock(step_watch.mutex);
  step_watch.watch = nullptr;
}

// Blocks while a save of the same target runs, just as another save would.
SaveHoldForTesting::SaveHoldForTesting(std::string target) : target_(std::move(target)) {
  SaveRegistry::instance().acquire(target_);
}

SaveHoldForTesting::~SaveHoldForTesting() { SaveRegistry::instance().release(target_); }

size_t SaveHoldForTesting::waiting() const {
  auto& registry = SaveRegistry::instance();
  std::lock_guard lock(registry.mutex);
  const auto found = registry.waiting.find(target_);
  return found == registry.waiting.end() ? 0 : found->second;
}

}  // namespace nivra
