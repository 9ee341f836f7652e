/*
 * Watches files for changes and reports each one once it has settled. A GIO monitor's events go
 * through on_event into the watch's coalescer, schedule sets a timer for the coalescer's deadline,
 * and settle takes the result and reports it. Watches are shared by path and counted.
 */
#include "file_watcher.h"

#include <algorithm>

#include "file_access.h"

namespace nivra {

// Its address is handed to the signal handler and the timer, so it stays on the heap in one place,
// and release must cut both ties before it is destroyed.
struct FileWatcher::Watch {
  FileWatcher* owner = nullptr;
  std::string path;
  int documents = 0;
  GFileMonitor* monitor = nullptr;  // owned
  guint timer = 0;
  ChangeCoalescer coalescer{true};
};

namespace {

int64_t now_ms() { return g_get_monotonic_time() / 1000; }

}  // namespace

FileWatcher::FileWatcher(Report report) : report_(std::move(report)) {}

FileWatcher::~FileWatcher() { unwatch_all(); }

void FileWatcher::watch(const std::string& path) {
  auto& slot = watches_[path];
  if (slot) {
    ++slot->documents;
    return;
  }
  auto watch = std::make_unique<Watch>();
  watch->owner = this;
  watch->path = path;
  watch->documents = 1;
  // The coalescer starts from whether the file is there now.
  watch->coalescer = ChangeCoalescer(static_cast<bool>(stat_file(path)));
  GFile* file = g_file_new_for_path(path.c_str());
  // Renames reported as such: without it, a file moved over this one reads as a deletion.
  watch->monitor = g_file_monitor_file(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
  g_object_unref(file);
  if (watch->monitor != nullptr) {
    // GIO holds back repeated CHANGED events by 800 ms; the coalescer does its own waiting.
    g_file_monitor_set_rate_limit(watch->monitor, 0);
    g_signal_connect(watch->monitor, "changed", G_CALLBACK(on_event), watch.get());
  }
  slot = std::move(watch);
}

void FileWatcher::unwatch(const std::string& path) {
  const auto found = watches_.find(path);
  // Two watch calls on one path need two unwatch calls; the first only lowers the count. An
  // unknown path is ignored.
  if (found == watches_.end() || --found->second->documents > 0) return;
  release(*found->second);
  watches_.erase(found);
}

void FileWatcher::unwatch_all() {
  for (auto& [path, watch] : watches_) release(*watch);
  watches_.clear();
}

void FileWatcher::release(Watch& watch) {
  if (watch.timer != 0) g_source_remove(watch.timer);
  watch.timer = 0;
  if (watch.monitor != nullptr) {
    g_signal_handlers_disconnect_by_data(watch.monitor, &watch);
    g_file_monitor_cancel(watch.monitor);
    g_object_unref(watch.monitor);
    watch.monitor = nullptr;
  }
}

void FileWatcher::on_event(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event, gpointer data) {
  auto& watch = *static_cast<Watch*>(data);
  switch (event) {
    case G_FILE_MONITOR_EVENT_RENAMED: {
      // Within the folder: renamed onto the watched path (how editors save), or away from it.
      char* target = other != nullptr ? g_file_get_path(other) : nullptr;
      // Saving through "draft.tmp" onto a watched "notes.txt" has "notes.txt" as the other file
      // and counts as created; renaming "notes.txt" to "old.txt" has it as the source and counts
      // as deleted.
      const bool onto = target != nullptr && watch.path == target;
      g_free(target);
      char* source = g_file_get_path(file);
      const bool away = source != nullptr && watch.path == source;
      g_free(source);
      if (!onto && !away) return;
      watch.coalescer.note(onto ? RawChange::kCreated : RawChange::kDeleted, now_ms());
      break;
    }
    case G_FILE_MONITOR_EVENT_CHANGED:
    case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT: watch.coalescer.note(RawChange::kWritten, now_ms()); break;
    case G_FILE_MONITOR_EVENT_CREATED:
    case G_FILE_MONITOR_EVENT_MOVED_IN: watch.coalescer.note(RawChange::kCreated, now_ms()); break;
    case G_FILE_MONITOR_EVENT_DELETED:
    case G_FILE_MONITOR_EVENT_MOVED_OUT: watch.coalescer.note(RawChange::kDeleted, now_ms()); break;
    default:
      // Attribute changes (a touch, a new mode) leave the text as it was.
      return;
  }
  watch.owner->schedule(watch);
}

// Replaces any pending timer, so a watch has at most one and it follows the latest deadline.
void FileWatcher::schedule(Watch& watch) {
  if (watch.timer != 0) g_source_remove(watch.timer);
  watch.timer = 0;
  const auto due = watch.coalescer.deadline();
  if (!due) return;
  // With a deadline of 5250 and the clock at 5000 the wait is 250 ms. At 5300 it is clamped to 0,
  // as -50 would turn into a huge unsigned wait.
  const auto wait = static_cast<guint>(std::max<int64_t>(0, *due - now_ms()));
  watch.timer = g_timeout_add(wait, on_due, &watch);
}

gboolean FileWatcher::on_due(gpointer data) {
  auto& watch = *static_cast<Watch*>(data);
  // Cleared before settle, which may set a new timer; the old id dies with this return and must
  // not be removed again.
  watch.timer = 0;
  watch.owner->settle(watch);
  return G_SOURCE_REMOVE;
}

void FileWatcher::settle(Watch& watch) {
  const auto change = watch.coalescer.take(now_ms());
  // Nothing to report yet: wait for the next deadline, if the coalescer still has one.
  if (!change) {
    schedule(watch);
    return;
  }
  report_(file_change_payload(watch.path, *change));
}

}  // namespace nivra
