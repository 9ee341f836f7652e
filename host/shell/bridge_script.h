#pragma once

namespace nivra {

// The bridge's JavaScript source, embedded at build time from bridge.js.
extern const char* const kBridgeScript;

}  // namespace nivra
