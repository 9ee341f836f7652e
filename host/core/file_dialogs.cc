/*
 * Plays back dialog answers that the constructor loads once from a JSON file. The three dialog
 * methods take from one shared queue through next(), and an answer of the wrong type is used up
 * and treated as a cancel, so the list has to follow the order of the calls.
 */
#include "file_dialogs.h"

#include <fstream>
#include <sstream>

namespace nivra {

ScriptedDialogs::ScriptedDialogs(const std::string& answers_file) {
  std::ifstream in(answers_file);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, text that does not parse gives a discarded value, which is no
  // array, so the queue stays empty.
  const auto answers = nlohmann::json::parse(text.str(), nullptr, false);
  if (!answers.is_array()) return;
  for (const auto& answer : answers) answers_.push_back(answer.dump());
}

std::optional<nlohmann::json> ScriptedDialogs::next() {
  std::string answer;
  {
    // The lock is held only to take the text out; parsing works on a local copy.
    std::lock_guard lock(mutex_);
    if (answers_.empty()) return std::nullopt;
    answer = std::move(answers_.front());
    answers_.pop_front();
  }
  return nlohmann::json::parse(answer);
}

std::vector<std::string> ScriptedDialogs::pick_files(const std::string&, const std::vector<FileFilter>&) {
  const auto answer = next();
  std::vector<std::string> paths;
  if (!answer || !answer->is_array()) return paths;
  for (const auto& path : *answer) {
    if (path.is_string()) paths.push_back(path.get<std::string>());
  }
  return paths;
}

std::optional<std::string> ScriptedDialogs::pick_save(const std::string&, const std::string&,
                                                      const std::optional<std::string>&,
                                                      const std::vector<FileFilter>&) {
  const auto answer = next();
  if (!answer || !answer->is_string()) return std::nullopt;
  return answer->get<std::string>();
}

bool ScriptedDialogs::confirm_replace(const std::string&) {
  const auto answer = next();
  return answer && answer->is_boolean() && answer->get<bool>();
}

}  // namespace nivra
