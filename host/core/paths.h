// Path text, canonical forms, path keys and extension lists. String helpers never touch
// the disk; `canonical` and `path_key` ask the system for the final path.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nivra {

// The text form of a path as the UI sees it: bytes that are not UTF-8 become U+FFFD.
std::string path_text(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

bool is_absolute_path(std::string_view path);

// The last component ("" when there is none, as for "/" or a trailing "..").
std::string file_name_of(std::string_view path);
// Everything before the last component, without the separator; "" when there is none.
std::string parent_of(std::string_view path);
std::string join_path(std::string_view folder, std::string_view name);

// Absolute, every link resolved. Empty when the system cannot resolve the path; the
// errno is then stored in `error` when given.
std::optional<std::string> canonical(const std::string& path, int* error = nullptr);

// The key the known-files list stores: the canonical form, else the parent's canonical
// form joined with the name (a file not created yet), else the path as given; as text.
std::string path_key(const std::string& path);

// The text after the last "." of the last component; none for ".md", "..", a trailing
// separator, or bytes that are not UTF-8.
std::optional<std::string> extension_of(std::string_view path);

using ExtensionList = std::span<const std::string_view>;
// The files the host saves documents as.
extern const ExtensionList kDocumentExtensions;
// Files shown, followed and searched but never written, such as logs.
extern const ExtensionList kReadOnlyExtensions;
// Every file opened as a document: the document extensions and the read-only ones.
extern const ExtensionList kOpenedExtensions;
// The documents shown rendered; a subset of the document extensions.
extern const ExtensionList kMarkdownExtensions;
extern const ExtensionList kExportExtensions;
extern const ExtensionList kImageExtensions;

// Compared without regard to ASCII letter case.
bool has_extension(std::string_view path, ExtensionList list);

}  // namespace nivra
