// Commands as the page sends them, run through the dispatcher on real files. Each line of
// the input is one command: its name, a space, then its JSON arguments; for the commands
// that take a raw body (write_file, drafts_write) the rest of the line is
// "{path}\t{body}" or the body alone, the path sent hex-encoded in the path header, or as
// written after a "!". Every "@" stands for the scratch folder.
//
// The scratch folder holds files the user opened, files they did not, and a secret that
// no command may ever read or change; its marker is random in every process, so the
// fuzzer cannot learn it and write it into a file of its own.
#include <sys/stat.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "commands.h"
#include "fuzz_support.h"
#include "path_header.h"
#include "paths.h"
#include "worker_pool.h"

namespace nivra {
namespace {

// Whether `path` lies in `folder`, judged after its links and ".." are resolved. The
// fuzzer may link to any document on the machine and ask to save it: only writes inside
// the scratch folder are ever sent.
bool inside(const std::string& folder, const std::string& path) {
  return path_key(path).starts_with(folder + "/") && path.find("/..") == std::string::npos;
}

// Open dialogs are always cancelled: nothing the fuzzer sends can pick a file to read.
// A Save dialog answers its title as the chosen path when that lies in the scratch
// folder, once per command, so that the command's naming of the saved file runs; asked
// again, or to replace a file, it cancels.
class SaveUnderTitle : public FileDialogs {
 public:
  explicit SaveUnderTitle(std::string folder) : folder_(std::move(folder)) {}
  void next_command() { answered_ = false; }
  std::vector<std::string> pick_files(const std::string&, const std::optional<std::string>&,
                                      const std::vector<FileFilter>&) override {
    return {};
  }
  std::optional<std::string> pick_save(const std::string& title, const std::string&, const std::optional<std::string>&,
                                       const std::vector<FileFilter>&) override {
    if (answered_.exchange(true) || !inside(folder_, title)) return std::nullopt;
    return title;
  }
  bool confirm_replace(const std::string&) override { return false; }

 private:
  const std::string folder_;
  std::atomic<bool> answered_ = false;
};

const std::string& secret_marker() {
  static const std::string marker = fuzz::random_marker();
  return marker;
}
const std::string& unopened_marker() {
  static const std::string marker = fuzz::random_marker();
  return marker;
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

CommandRequest request_from(const std::string& line) {
  const size_t space = line.find(' ');
  CommandRequest request;
  request.name = line.substr(0, space);
  const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
  if (request.name == "write_file" || request.name == "drafts_write") {
    const size_t tab = rest.find('\t');
    if (tab == std::string::npos) {
      request.body = rest;
    } else {
      const std::string path = rest.substr(0, tab);
      request.headers["x-nivra-path"] = path.starts_with('!') ? path.substr(1) : encode_path_header(path);
      request.body = rest.substr(tab + 1);
    }
    return request;
  }
  auto arguments = nlohmann::json::parse(rest, nullptr, /*allow_exceptions=*/false);
  if (arguments.is_discarded()) {
    request.body = rest;
  } else {
    request.arguments = std::move(arguments);
  }
  return request;
}

std::string answer_bytes(const CommandAnswer& answer) {
  if (const auto* json = std::get_if<nlohmann::ordered_json>(&answer)) {
    return json->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  if (const auto* raw = std::get_if<RawBytes>(&answer)) return raw->bytes;
  if (const auto* error = std::get_if<CommandError>(&answer)) return error->text();
  return std::get<ShellError>(answer).text;
}

bool succeeded(const CommandAnswer& answer) {
  return std::holds_alternative<nlohmann::ordered_json>(answer) || std::holds_alternative<RawBytes>(answer);
}

std::optional<std::string> string_argument(const CommandRequest& request, const char* key) {
  if (!request.arguments || !request.arguments->is_object()) return std::nullopt;
  const auto found = request.arguments->find(key);
  if (found == request.arguments->end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace
}  // namespace nivra

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nivra;
  static const auto workers = std::make_shared<WorkerPool>(2);
  static const auto dialog_workers = std::make_shared<WorkerPool>(1);
  static SaveUnderTitle dialogs(fuzz::scratch_folder());
  const std::string& root = fuzz::scratch_folder();
  const std::string docs = root + "/docs";
  const std::string secret = docs + "/secret.bin";
  const std::string unopened = docs + "/unopened.md";
  const std::string opened = docs + "/opened.md";

  fuzz::reset_folder(root, {{"docs/opened.md", "# Opened\n\n[other](unopened.md) ![picture](picture.png)\n"},
                            {"docs/notes.txt", "plain notes\n"},
                            {"docs/picture.png", "\x89PNG\r\n\x1a\n"},
                            {"docs/unopened.md", "# Not opened " + unopened_marker() + "\n"},
                            {"docs/secret.bin", secret_marker()},
                            {"docs/sub/deep.md", "deep\n"},
                            {"data/recovery/unsaved-drafts.json", "{\"drafts\":[]}"}});
  ::mkfifo((docs + "/pipe.md").c_str(), 0600);
  ::mkdir((docs + "/folder.md").c_str(), 0700);

  HostState host(ProcessStart::now(), {opened});
  host.data_folder = root + "/data";
  host.read_ahead = ReadAhead::start(opened);
  host.known_files.remember({opened, docs + "/notes.txt", docs + "/pipe.md", docs + "/folder.md"});
  Dispatcher dispatcher(workers, dialog_workers);
  register_file_commands(dispatcher, host);
  register_process_commands(dispatcher, host);
  register_linked_commands(dispatcher, host);
  register_draft_commands(dispatcher, host);
  register_dialog_commands(dispatcher, host, dialogs);

  const std::string input = replace_all(std::string(reinterpret_cast<const char*>(data), size), "@", root);
  for (const std::string& line : fuzz::split(input, '\n')) {
    CommandRequest request = request_from(line);
    if (request.name == "write_file") {
      const auto target = decode_path_header(request.header("x-nivra-path"));
      if (target && !inside(root, target.value())) continue;
    }
    const CommandRequest sent = request;
    dialogs.next_command();
    std::promise<CommandAnswer> answered;
    dispatcher.dispatch(std::move(request), [&](CommandAnswer answer) { answered.set_value(std::move(answer)); });
    const CommandAnswer answer = answered.get_future().get();
    const std::string bytes = answer_bytes(answer);

    fuzz::expect(!fuzz::contains_unobserved(bytes, secret_marker()), "an answer holds the secret file's bytes");
    fuzz::expect(fuzz::read_whole(secret) == secret_marker(), "the secret file was changed");
    const bool unopened_known = host.known_files.check(unopened).ok();
    if (!unopened_known) {
      fuzz::expect(!fuzz::contains_unobserved(bytes, unopened_marker()), "an answer holds a file never opened");
      fuzz::expect(fuzz::contains_unobserved(fuzz::read_whole(unopened), unopened_marker()),
                   "a file never opened was changed");
    }
    if (!succeeded(answer)) continue;
    if (sent.name == "read_file" || sent.name == "stat_file" || sent.name == "read_launch_file") {
      const auto path = string_argument(sent, "path");
      fuzz::expect(path && host.known_files.check(*path).ok(), "a file not opened was read");
    } else if (sent.name == "read_asset" || sent.name == "resolve_linked") {
      const auto doc = string_argument(sent, "docPath");
      fuzz::expect(doc && host.known_files.check(*doc).ok(), "a link was followed from a document not opened");
    } else if (sent.name == "write_file") {
      const auto target = decode_path_header(sent.header("x-nivra-path"));
      fuzz::expect(target && host.known_files.check(target.value()).ok(), "a file not opened was written");
    } else if (sent.name == "pick_files") {
      fuzz::expect(bytes == "[]", "a cancelled Open dialog answered a file");
    } else if (sent.name == "pick_save" && bytes != "null") {
      const auto chosen = nlohmann::json::parse(bytes).get<std::string>();
      fuzz::expect(host.known_files.check(chosen).ok(), "the file chosen to save under is not known");
      fuzz::expect(has_extension(chosen, kDocumentExtensions) || has_extension(chosen, kExportExtensions),
                   "a file chosen to save under is not a document the host writes");
    }
  }
  // The read-ahead thread is the program's one per process; here one starts per input, and
  // one still reading when the input ends would be counted as a leak.
  host.read_ahead->wait_until_ready_for_testing();
  return 0;
}
