/*
 * Holds the help text and the version, and picks which of them the command line asks for. The
 * version comes from macros that must be defined when this is compiled, once as text and once as
 * three numbers.
 */
#include "program_info.h"

namespace nivra {

namespace {

constexpr char kHelp[] =
    "Usage: nivra [OPTION]... [FILE]...\n"
    "Read and edit Markdown, JSON and XML files.\n"
    "\n"
    "Each FILE opens in a tab of its own. When Nivra is already running, its window\n"
    "takes the files.\n"
    "\n"
    "Options:\n"
    "      --export-html OUT IN  write the Markdown file IN as the web page OUT,\n"
    "                            without opening a window, and exit\n"
    "      --print-pdf OUT IN    print the Markdown file IN to the PDF file OUT,\n"
    "                            without opening a window, and exit\n"
    "  -h, --help                show this help and exit\n"
    "      --version             show the version and exit\n";

}  // namespace

std::string_view program_version() { return NIVRA_VERSION; }

VersionNumbers program_version_numbers() { return {NIVRA_VERSION_MAJOR, NIVRA_VERSION_MINOR, NIVRA_VERSION_PATCH}; }

std::optional<std::string> information_request(const std::vector<std::string>& arguments) {
  // The scan covers every position and knows nothing of other switches, so "--export-html out.html
  // --version" still answers with the version. Only exact spellings match; "--help=all" is passed
  // over.
  for (const std::string& argument : arguments) {
    if (argument == "-h" || argument == "--help") return kHelp;
    if (argument == "--version") return "nivra " + std::string(program_version()) + "\n";
  }
  return std::nullopt;
}

}  // namespace nivra
