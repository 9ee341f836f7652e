// Watches document files with GIO file monitors (inotify on Linux): one monitor per path,
// counted by the documents that asked for it, and reports each settled burst of changes.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "file_watch.h"

namespace nivra {

class FileWatcher : public FileWatching {
 public:
  // Called on the main loop with a "nivra://file-changed" payload.
  using Report = std::function<void(const nlohmann::json& payload)>;

  explicit FileWatcher(Report report);
  ~FileWatcher() override;
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  void watch(const std::string& path) override;
  void unwatch(const std::string& path) override;
  // The page that asked for the watches is gone; its successor asks again.
  void unwatch_all();
  size_t monitor_count() const { return watches_.size(); }

 private:
  struct Watch;
  static void on_event(GFileMonitor* monitor, GFile* file, GFile* other, GFileMonitorEvent event, gpointer data);
  static gboolean on_due(gpointer data);
  void schedule(Watch& watch);
  void settle(Watch& watch);
  static void release(Watch& watch);

  Report report_;
  std::map<std::string, std::unique_ptr<Watch>> watches_;
};

}  // namespace nivra
