// The files of an export from the command line: the Markdown document it reads and the
// path it writes (written with the atomic save, so a failed export leaves nothing behind). Runs on the main thread before and after the page is built.
#pragma once

#include <string>

#include "command_error.h"

namespace nivra {

struct ExportInput {
  std::string path;   // canonical
  std::string name;   // the last component, which titles the page
  std::string bytes;  // the whole file
};

// Reads the document named by `argument` (relative to `working_folder`). Errors: a system
// error for the path (NotFound, PermissionDenied, ...), NotAFile for anything that is not
// a regular file, Unsupported for a file that is not Markdown, TooLarge past the document
// read limit.
Result<ExportInput> read_export_input(const std::string& argument, const std::string& working_folder);

// The absolute path the export writes, `argument` taken relative to `working_folder`.
std::string export_output_path(const std::string& argument, const std::string& working_folder);

// NotAllowed when `output` is the document itself (its path written another way, a link
// to it, or another hard link), which writing the export would destroy.
Status check_export_output(const std::string& output, const ExportInput& input);

}  // namespace nivra
