// The program's own switches among its arguments; everything else may name files.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nivra {

enum class ExportFormat { kHtml, kPdf };

// "--export-html OUT IN" or "--print-pdf OUT IN": the document is exported without a window.
struct ExportRequest {
  ExportFormat format = ExportFormat::kHtml;
  std::string output;
  std::string input;
};

struct CommandLine {
  // Started by a WebDriver session.
  bool automation = false;
  // Scripted answers for the file dialogs: "--dialog-answers FILE" or "--dialog-answers=FILE".
  std::optional<std::string> dialog_answers;
  std::optional<ExportRequest> export_request;
  // Why the arguments cannot be followed (an export switch without its two paths, or with
  // other arguments beside it); set only for export requests.
  std::optional<std::string> error;
  // The arguments left for launch paths, in order.
  std::vector<std::string> rest;
};

// "--dialog-answers" is a switch only together with "--automation"; otherwise it is an
// ordinary flag and the argument after it stays in `rest`, so a file of that name still opens.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

}  // namespace nivra
