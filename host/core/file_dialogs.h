// The native Open and Save dialogs as the commands see them. Implementations block the
// calling worker thread until the user answers; the main loop keeps running.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace nivra {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dots; "*" is every file
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Chosen file paths; empty when cancelled.
  virtual std::vector<std::string> pick_files(const std::string& title, const std::vector<FileFilter>& filters) = 0;
  // The chosen path, or nothing when cancelled. `folder` is where the dialog starts.
  virtual std::optional<std::string> pick_save(const std::string& title, const std::string& suggested,
                                               const std::optional<std::string>& folder,
                                               const std::vector<FileFilter>& filters) = 0;
  // Asks whether the existing file at `path` may be replaced; false keeps it.
  virtual bool confirm_replace(const std::string& path) = 0;
};

// Answers from a list written beforehand, for tests that cannot click a dialog: a JSON
// array consumed in order, each element an array of paths (Open), a path (Save), true
// (replace the existing file) or null (cancelled, or keep the file). An exhausted or
// unreadable list cancels. Thread-safe.
class ScriptedDialogs : public FileDialogs {
 public:
  explicit ScriptedDialogs(const std::string& answers_file);
  std::vector<std::string> pick_files(const std::string& title, const std::vector<FileFilter>& filters) override;
  std::optional<std::string> pick_save(const std::string& title, const std::string& suggested,
                                       const std::optional<std::string>& folder,
                                       const std::vector<FileFilter>& filters) override;
  bool confirm_replace(const std::string& path) override;

 private:
  std::optional<nlohmann::json> next();

  std::mutex mutex_;  // guards answers_
  std::deque<std::string> answers_;  // each answer as JSON text
};

}  // namespace nivra
