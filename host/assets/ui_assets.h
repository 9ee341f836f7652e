// The UI's files, compressed with Brotli inside the executable.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nivra {

struct UiAsset {
  const char* path;       // absolute URL path, "/index.html"
  const char* mime_type;  // with a charset for text
  size_t offset;          // into the compressed blob
  size_t compressed_size;
  size_t size;
};

// Null for a path that is not in the table.
const UiAsset* find_ui_asset(std::string_view path);

// The file's bytes; empty when the table entry is damaged.
std::optional<std::string> decompress_ui_asset(const UiAsset& asset);

size_t ui_asset_count();

}  // namespace nivra
