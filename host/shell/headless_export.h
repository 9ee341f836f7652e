// Exporting a document from the command line without showing a window.
#pragma once

#include <string>

#include "command_line.h"

namespace nivra {

// Builds the page with the UI's own export code in a web view that is never shown, then
// writes it, or prints it to a PDF file, with the atomic save. Runs GTK's main loop on the
// calling (main) thread until done; reports failures on standard error and answers the
// process exit status (0 when the output was written; nothing is written otherwise).
int run_headless_export(const ExportRequest& request, const std::string& working_folder);

}  // namespace nivra
