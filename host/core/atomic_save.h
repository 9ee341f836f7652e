// The one routine with which the host writes every file it saves or owns.
//
// The new bytes go to a temporary file beside the target (".{name}.nivra-{pid}.tmp"),
// which is flushed to the disk and renamed over the target, so a crash leaves either the
// old or the new file, never a mix. Only when that path fails for an existing file, or
// for lack of permission, is the target written in place; that fallback keeps the old
// bytes and puts them back if the new ones cannot be written, and it is never taken when
// the disk is full. Saves of one target are serialised within the process, so two saves
// never share the temporary file. Safe to call from any thread.
#pragma once

#include <string>
#include <string_view>

#include "command_error.h"

namespace nivra {

Status atomic_save(const std::string& path, std::string_view bytes);

// ".{name}.nivra-{pid}.tmp" in the folder of `target`.
std::string temporary_path_for(const std::string& target);

}  // namespace nivra
