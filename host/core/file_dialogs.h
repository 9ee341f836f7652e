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

// Where the Open and Save dialogs start: the folder of the document the user works on, which
// the page names, else the folder of the last file chosen in any dialog of this run, which
// only the host sees (the page is not told where an export went). Without either the
// dialog's own default is "Recent", a list that rarely holds the folder wanted.
// Thread-safe.
class DialogFolders {
 public:
  // The folder holding `near` when it is an existing folder, else the last folder used while
  // it still exists; nothing otherwise.
  std::optional<std::string> start(const std::optional<std::string>& near) const;
  // Records the folder of a chosen file.
  void chose(const std::string& path);

 private:
  mutable std::mutex mutex_;  // guards last_
  std::optional<std::string> last_;
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Chosen file paths; empty when cancelled. `folder` is where the dialog starts.
  virtual std::vector<std::string> pick_files(const std::string& title, const std::optional<std::string>& folder,
                                              const std::vector<FileFilter>& filters) = 0;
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
  std::vector<std::string> pick_files(const std::string& title, const std::optional<std::string>& folder,
                                      const std::vector<FileFilter>& filters) override;
  std::optional<std::string> pick_save(const std::string& title, const std::string& suggested,
                                       const std::optional<std::string>& folder,
                                       const std::vector<FileFilter>& filters) override;
  bool confirm_replace(const std::string& path) override;

 private:
  std::optional<nlohmann::json> next();

  std::mutex mutex_;                 // guards answers_
  std::deque<std::string> answers_;  // each answer as JSON text
};

}  // namespace nivra
