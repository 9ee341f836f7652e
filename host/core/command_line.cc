#include "command_line.h"

#include <algorithm>
#include <string_view>

namespace nivra {

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  constexpr std::string_view kAnswers = "--dialog-answers";
  CommandLine line;
  line.automation = std::find(arguments.begin(), arguments.end(), "--automation") != arguments.end();
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--automation") continue;
    if (line.automation && argument == kAnswers && i + 1 < arguments.size()) {
      line.dialog_answers = arguments[++i];
    } else if (line.automation && argument.starts_with(std::string(kAnswers) + "=")) {
      line.dialog_answers = argument.substr(kAnswers.size() + 1);
    } else {
      line.rest.push_back(argument);
    }
  }
  return line;
}

}  // namespace nivra
