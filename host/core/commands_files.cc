#include <cstdint>

#include "atomic_save.h"
#include "commands.h"
#include "file_access.h"
#include "path_header.h"
#include "paths.h"

namespace nivra {

namespace {

constexpr auto kReadAheadWait = std::chrono::seconds(10);

// Stat record length (4 bytes, little-endian), stat JSON, file bytes.
RawBytes launch_answer(const FileStat& stat, const std::string& bytes) {
  const std::string json = file_stat_json(stat);
  const auto length = static_cast<uint32_t>(json.size());
  RawBytes answer;
  answer.bytes.reserve(4 + json.size() + bytes.size());
  // The lowest byte goes first whatever the machine's byte order: a length of 300, 0x012C, becomes
  // 2C 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) answer.bytes.push_back(static_cast<char>((length >> shift) & 0xFF));
  answer.bytes += json;
  answer.bytes += bytes;
  return answer;
}

CommandAnswer stat_json(const Result<FileStat>& stat) {
  if (!stat) return stat.error();
  return file_stat_object(stat.value());
}

CommandAnswer read_launch_file(HostState& host, const std::string& path) {
  // Checked before the early bytes are considered, so reading ahead does not get round the
  // known-files list.
  if (auto allowed = host.known_files.check(path); !allowed) return allowed.error();
  // The early read is used only for exactly the same path text. If take gives nothing within the
  // wait, the file is read here as usual.
  if (host.read_ahead && host.read_ahead->path() == path) {
    if (auto early = host.read_ahead->take(kReadAheadWait)) return launch_answer(early->stat, early->bytes);
  }
  // The stat comes before the bytes, so a change between the two leaves a stat older than the
  // content, not one that claims to describe newer content.
  auto stat = stat_file(path);
  if (!stat) return stat.error();
  auto bytes = bounded_read(path, kDocumentReadLimit);
  if (!bytes) return bytes.error();
  return launch_answer(stat.value(), bytes.value());
}

// The body carries the file's bytes, so the path travels in a header. Every refusal comes before
// atomic_save, leaving the target untouched: first a malformed request, then an unknown path, then
// an extension in neither list.
CommandAnswer write_file(HostState& host, const CommandRequest& request) {
  if (!request.body) return make_error(ErrorKind::kBadRequest, "expected file contents");
  auto path = decode_path_header(request.header("x-nivra-path"));
  if (!path) return path.error();
  const std::string& target = path.value();
  if (!is_absolute_path(target)) return make_error(ErrorKind::kBadRequest, "path must be absolute");
  if (auto allowed = host.known_files.check(target); !allowed) return allowed.error();
  if (!has_extension(target, kDocumentExtensions) && !has_extension(target, kExportExtensions)) {
    return make_error(ErrorKind::kNotAllowed, "Nivra only saves documents, not " + path_text(target));
  }
  if (auto saved = atomic_save(target, *request.body); !saved) return saved.error();
  // Taken after the save, so the answer describes the file as it now stands.
  return stat_json(stat_file(target));
}

// Requests about one path wait in one line, so saves land in the order the page made them
// and a stat or read asked for after a save sees the saved file. The line is the path as
// the page sends it, which is the one spelling it keeps for each open file; working out
// the file it names would touch the disk on the receiving thread.
std::string line_of_path_argument(const CommandRequest& request) {
  if (!request.arguments) return {};
  const auto path = request.arguments->find("path");
  return path != request.arguments->end() && path->is_string() ? path->get<std::string>() : std::string();
}

std::string line_of_path_header(const CommandRequest& request) {
  auto path = decode_path_header(request.header("x-nivra-path"));
  return path ? path.take() : std::string();
}

}  // namespace

void register_file_commands(Dispatcher& dispatcher, HostState& host) {
  dispatcher.add_in_line("stat_file", line_of_path_argument, [&host](const CommandRequest& request) -> CommandAnswer {
    Arguments args(request);
    const auto path = args.path("path");
    if (args.failed()) return args.error();
    if (auto allowed = host.known_files.check(*path); !allowed) return allowed.error();
    return stat_json(stat_file(*path));
  });

  dispatcher.add_in_line("read_file", line_of_path_argument, [&host](const CommandRequest& request) -> CommandAnswer {
    Arguments args(request);
    const auto path = args.path("path");
    if (args.failed()) return args.error();
    if (auto allowed = host.known_files.check(*path); !allowed) return allowed.error();
    auto bytes = bounded_read(*path, kDocumentReadLimit);
    if (!bytes) return bytes.error();
    return RawBytes{bytes.take()};
  });

  // The bytes a file gained at its end, under read_file's limit for the whole file: null
  // when its first `offset` bytes are not the ones whose CRC-32 the page holds as `crc`.
  dispatcher.add_in_line("read_file_from", line_of_path_argument, [&host](const CommandRequest& request) -> CommandAnswer {
    Arguments args(request);
    const auto path = args.path("path");
    const auto offset = args.count("offset");
    const auto crc = args.count("crc");
    if (args.failed()) return args.error();
    if (*crc > UINT32_MAX) return make_error(ErrorKind::kBadRequest, "crc must be a 32-bit number");
    if (auto allowed = host.known_files.check(*path); !allowed) return allowed.error();
    auto bytes = read_grown(*path, kDocumentReadLimit, *offset, static_cast<uint32_t>(*crc));
    if (!bytes) return bytes.error();
    if (!bytes.value()) return nlohmann::ordered_json(nullptr);
    return RawBytes{std::move(*bytes.value())};
  });

  dispatcher.add_blocking("read_launch_file", [&host](const CommandRequest& request) -> CommandAnswer {
    Arguments args(request);
    const auto path = args.path("path");
    if (args.failed()) return args.error();
    return read_launch_file(host, *path);
  });

  dispatcher.add("launch_files", [&host](const CommandRequest&) -> CommandAnswer {
    return nlohmann::ordered_json(host.launch_files.take());
  });

  dispatcher.add_in_line("write_file", line_of_path_header,
                         [&host](const CommandRequest& request) { return write_file(host, request); });
}

}  // namespace nivra
