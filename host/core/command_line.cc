/*
 * Sorts the arguments into switches and launch paths. An export switch anywhere hands the whole
 * line to parse_export, which sets either a request or an error; otherwise one pass picks out the
 * automation switches and leaves the rest in order.
 */
#include "command_line.h"

#include <algorithm>
#include <string_view>

namespace nivra {

namespace {

std::optional<ExportFormat> export_switch(std::string_view argument) {
  if (argument == "--export-html") return ExportFormat::kHtml;
  if (argument == "--print-pdf") return ExportFormat::kPdf;
  return std::nullopt;
}

// An export takes the whole command line: its switch, the output and the input.
void parse_export(const std::vector<std::string>& arguments, CommandLine& line) {
  const auto at = std::find_if(arguments.begin(), arguments.end(),
                               [](const std::string& argument) { return export_switch(argument).has_value(); });
  const std::string name = *at;
  const size_t index = static_cast<size_t>(at - arguments.begin());
  // Two arguments must follow the switch: "--print-pdf o.pdf in.md" has index 0 and 2 < 3, while
  // without "in.md" 2 >= 2 is an error.
  if (index + 2 >= arguments.size()) {
    line.error = name + " needs an output file and a Markdown file: " + name + " OUT IN";
    return;
  }
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i >= index && i <= index + 2) continue;
    line.error = "unexpected argument beside " + name + ": " + arguments[i];
    return;
  }
  line.export_request = ExportRequest{*export_switch(name), arguments[index + 1], arguments[index + 2]};
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  constexpr std::string_view kAnswers = "--dialog-answers";
  CommandLine line;
  if (std::any_of(arguments.begin(), arguments.end(),
                  [](const std::string& argument) { return export_switch(argument).has_value(); })) {
    parse_export(arguments, line);
    return line;
  }
  // Looked up before the loop so that "--dialog-answers" works on either side of "--automation".
  line.automation = std::find(arguments.begin(), arguments.end(), "--automation") != arguments.end();
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--automation") continue;
    // As the last argument the switch has no value and stays in rest.
    if (line.automation && argument == kAnswers && i + 1 < arguments.size()) {
      line.dialog_answers = arguments[++i];
    } else if (line.automation && argument.starts_with(std::string(kAnswers) + "=")) {
      // Skips the 16 characters of the switch and the "=". A later answer file replaces an earlier
      // one.
      line.dialog_answers = argument.substr(kAnswers.size() + 1);
    } else {
      line.rest.push_back(argument);
    }
  }
  return line;
}

}  // namespace nivra
