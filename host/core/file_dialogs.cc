#include "file_dialogs.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace nivra {

ScriptedDialogs::ScriptedDialogs(const std::string& answers_file) {
  std::ifstream in(answers_file);
  std::stringstream text;
  text << in.rdbuf();
  const auto answers = nlohmann::json::parse(text.str(), nullptr, false);
  if (!answers.is_array()) return;
  for (const auto& answer : answers) answers_.push_back(answer.dump());
}

std::vector<std::string> ScriptedDialogs::pick_files(const std::string&, const std::vector<FileFilter>&) {
  std::string next;
  {
    std::lock_guard lock(mutex_);
    if (answers_.empty()) return {};
    next = std::move(answers_.front());
    answers_.pop_front();
  }
  const auto answer = nlohmann::json::parse(next);
  std::vector<std::string> paths;
  if (!answer.is_array()) return paths;
  for (const auto& path : answer) {
    if (path.is_string()) paths.push_back(path.get<std::string>());
  }
  return paths;
}

std::optional<std::string> ScriptedDialogs::pick_save(const std::string&, const std::string&,
                                                      const std::optional<std::string>&,
                                                      const std::vector<FileFilter>&) {
  std::string next;
  {
    std::lock_guard lock(mutex_);
    if (answers_.empty()) return std::nullopt;
    next = std::move(answers_.front());
    answers_.pop_front();
  }
  const auto answer = nlohmann::json::parse(next);
  if (!answer.is_string()) return std::nullopt;
  return answer.get<std::string>();
}

}  // namespace nivra
