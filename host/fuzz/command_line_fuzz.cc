// The program's arguments (separated by NUL bytes, as the system hands them over), read
// as switches and as launch files relative to a folder of real files.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "command_line.h"
#include "fuzz_support.h"
#include "launch.h"
#include "paths.h"

// Checks properties that must hold for any arguments, following them from the switches through the
// launch paths to the script that carries those paths.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nivra;
  // Made once per process and reused by every input. Beside plain documents it holds names that
  // are easy to mistake: a file that looks like a switch, a link, a link to nothing, and a pipe
  // with a document's extension.
  static const bool files_made = [] {
    fuzz::reset_folder(fuzz::scratch_folder(), {{"notes.md", "# Notes\n"},
                                                {"readme.txt", "text"},
                                                {"-dash.md", "dash"},
                                                {"sub/deep.markdown", "deep"},
                                                {"sub/.hidden", ""}});
    ::symlink("notes.md", (fuzz::scratch_folder() + "/link.md").c_str());
    ::symlink("missing.md", (fuzz::scratch_folder() + "/dangling.md").c_str());
    ::mkfifo((fuzz::scratch_folder() + "/pipe.md").c_str(), 0600);
    return true;
  }();
  (void)files_made;

  const std::vector<std::string> arguments = fuzz::split(std::string_view(reinterpret_cast<const char*>(data), size), '\0');
  const CommandLine line = parse_command_line(arguments);
  const bool exporting = std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
    return argument == "--export-html" || argument == "--print-pdf";
  });
  if (exporting) {
    // Comparing the two flags with != demands exactly one of them: an error or an export request,
    // never both and never neither.
    fuzz::expect(line.error.has_value() != line.export_request.has_value(), "an export is neither refused nor taken");
    fuzz::expect(line.rest.empty(), "an export leaves launch arguments");
  } else {
    fuzz::expect(!line.error && !line.export_request, "arguments without an export switch are taken as one");
  }
  fuzz::expect(line.rest.size() <= arguments.size(), "more launch arguments than arguments");

  const std::vector<std::string> paths = launch_paths_from_arguments(line.rest, fuzz::scratch_folder());
  for (const auto& path : paths) {
    struct stat info {};
    // stat follows links, so a link counts as what it points to; the dangling one fails the call
    // and the pipe fails S_ISREG.
    fuzz::expect(::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode), "a launch path is not a regular file");
    // A path given through "link.md" must therefore arrive as the path of "notes.md".
    fuzz::expect(canonical(path) == path, "a launch path is not canonical");
  }
  const std::string script = launch_script(paths);
  constexpr std::string_view kPrefix = "window.__NIVRA_LAUNCH__ = ";
  fuzz::expect(script.starts_with(kPrefix) && script.ends_with(";"), "the launch script has another form");
  // Cuts off the 26 characters of the prefix and the final semicolon: with no paths, a
  // 29-character script ending in "[];" leaves the two characters "[]".
  const std::string_view list(script.data() + kPrefix.size(), script.size() - kPrefix.size() - 1);
  // Malformed text gives a discarded value instead of an exception, and that never equals the
  // array of paths, so the next check reports it.
  const auto parsed = nlohmann::json::parse(list, nullptr, /*allow_exceptions=*/false);
  fuzz::expect(parsed == nlohmann::json(paths), "the launch script does not carry the paths");
  return 0;
}
