/*
 * Resolves the paths of an export, reads its input whole and refuses an output that is the same
 * file as the input. check_export_output() needs the ExportInput from read_export_input(), so the
 * read comes first.
 */
#include "export_files.h"

#include <cerrno>

#include "file_access.h"
#include "paths.h"

namespace nivra {

namespace {

std::string absolute(const std::string& argument, const std::string& working_folder) {
  return is_absolute_path(argument) ? argument : join_path(working_folder, argument);
}

}  // namespace

Result<ExportInput> read_export_input(const std::string& argument, const std::string& working_folder) {
  int error = 0;
  const std::optional<std::string> path = canonical(absolute(argument, working_folder), &error);
  // An error still at 0 would mean success, so ENOENT is reported in its place.
  if (!path) return system_error(argument, error != 0 ? error : ENOENT);
  // The canonical path's extension decides, not that of the argument as typed.
  if (!has_extension(*path, kMarkdownExtensions)) {
    return make_error(ErrorKind::kUnsupported, argument + " is not a Markdown file");
  }
  Result<FileStat> stat = stat_file(*path);
  if (!stat) return stat.error();
  Result<std::string> bytes = bounded_read(*path, kDocumentReadLimit);
  if (!bytes) return bytes.error();
  return ExportInput{*path, stat.value().name, bytes.take()};
}

std::string export_output_path(const std::string& argument, const std::string& working_folder) {
  return absolute(argument, working_folder);
}

Status check_export_output(const std::string& output, const ExportInput& input) {
  // An output that does not exist yet passes, since same_file() is false when a path cannot be
  // looked at.
  if (same_file(output, input.path)) {
    return make_error(ErrorKind::kNotAllowed,
                      path_text(output) + " is the document itself; choose another file for the export");
  }
  return ok_status();
}

}  // namespace nivra
