/*
 * Finds UI files in a path-sorted table by binary search and unpacks one on request from a shared
 * blob, where its entry gives the offset and compressed size.
 */
#include "ui_assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstring>

namespace nivra {

// Generated at build time from the built UI, sorted by path.
extern const UiAsset kUiAssets[];
extern const size_t kUiAssetCount;
extern "C" const unsigned char nivra_ui_assets_blob[];

const UiAsset* find_ui_asset(std::string_view path) {
  const UiAsset* begin = kUiAssets;
  const UiAsset* end = kUiAssets + kUiAssetCount;
  const UiAsset* found =
      std::lower_bound(begin, end, path, [](const UiAsset& asset, std::string_view wanted) { return asset.path < wanted; });
  // The search stops at the first path not less than the wanted one, so a missing "/b" may land on
  // "/c".
  if (found == end || found->path != path) return nullptr;
  return found;
}

std::optional<std::string> decompress_ui_asset(const UiAsset& asset) {
  std::string out(asset.size, '\0');
  // Goes in as the room in out and comes back as the bytes written.
  size_t decoded = asset.size;
  const auto result = BrotliDecoderDecompress(asset.compressed_size, nivra_ui_assets_blob + asset.offset, &decoded,
                                              reinterpret_cast<uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size) return std::nullopt;
  return out;
}

size_t ui_asset_count() { return kUiAssetCount; }

}  // namespace nivra
