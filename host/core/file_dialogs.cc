/*
 * Chooses the folder a dialog starts in, and plays back scripted answers in place of real dialogs.
 * Each scripted call takes the front answer through next, whichever dialog asks, so the script
 * must follow the order of the calls. The locks cover only the shared folder and the queue, not
 * disk checks or parsing.
 */
#include "file_dialogs.h"

#include <fstream>
#include <sstream>

#include "paths.h"
#include "platform/platform.h"

namespace nivra {

namespace {

bool is_folder(const std::string& path) {
  platform::FileFacts facts;
  return !path.empty() && platform::file_facts(path, facts) == 0 && facts.kind == platform::EntryKind::kFolder;
}

}  // namespace

std::optional<std::string> DialogFolders::start(const std::optional<std::string>& near) const {
  if (near) {
    std::string folder = parent_of(*near);
    if (is_folder(folder)) return folder;
  }
  std::optional<std::string> last;
  {
    // The folder is copied out so that the disk check below runs without the lock and cannot hold
    // up chose.
    std::lock_guard lock(mutex_);
    last = last_;
  }
  if (last && is_folder(*last)) return last;
  return std::nullopt;
}

void DialogFolders::chose(const std::string& path) {
  std::string folder = parent_of(path);
  if (folder.empty()) return;
  std::lock_guard lock(mutex_);
  last_ = std::move(folder);
}

ScriptedDialogs::ScriptedDialogs(const std::string& answers_file) {
  std::ifstream in(answers_file);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, bad JSON gives a discarded value, which is not an array, so the queue
  // stays empty and the dialogs cancel.
  const auto answers = nlohmann::json::parse(text.str(), nullptr, false);
  if (!answers.is_array()) return;
  for (const auto& answer : answers) answers_.push_back(answer.dump());
}

std::optional<nlohmann::json> ScriptedDialogs::next() {
  std::string answer;
  {
    std::lock_guard lock(mutex_);
    if (answers_.empty()) return std::nullopt;
    answer = std::move(answers_.front());
    answers_.pop_front();
  }
  return nlohmann::json::parse(answer);
}

std::vector<std::string> ScriptedDialogs::pick_files(const std::string&, const std::optional<std::string>&,
                                                     const std::vector<FileFilter>&) {
  const auto answer = next();
  std::vector<std::string> paths;
  // An answer of the wrong type counts as a cancel but is still used up.
  if (!answer || !answer->is_array()) return paths;
  for (const auto& path : *answer) {
    if (path.is_string()) paths.push_back(path.get<std::string>());
  }
  return paths;
}

std::optional<std::string> ScriptedDialogs::pick_save(const std::string&, const std::string&,
                                                      const std::optional<std::string>&, const std::vector<FileFilter>&) {
  const auto answer = next();
  if (!answer || !answer->is_string()) return std::nullopt;
  return answer->get<std::string>();
}

bool ScriptedDialogs::confirm_replace(const std::string&) {
  const auto answer = next();
  return answer && answer->is_boolean() && answer->get<bool>();
}

}  // namespace nivra
