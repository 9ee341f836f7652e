// The command channel under attack, with Windows paths: every hostile or malformed request
// to the core's commands gets its clear error, and nothing on the disk changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <map>

#include "commands.h"
#include "path_header.h"
#include "paths.h"
#include "platform/platform.h"
#include "platform/windows_paths.h"
#include "temp_dir.h"
#include "worker_pool.h"

namespace nivra {
namespace {

using testing::read_whole;
using testing::TempDir;

// Every entry under `folder` with its bytes, or what kind of entry it is.
std::map<std::string, std::string> snapshot(const std::string& folder) {
  // A folder gets an entry of its own before its contents are merged in, so even an empty folder
  // that appears or vanishes changes the snapshot. The keys are full paths, so entries of
  // different folders can't collide.
  std::map<std::string, std::string> files;
  for (const std::string& name : platform::folder_entries(folder)) {
    // The listing includes these two, and following either would recurse without end.
    if (name == "." || name == "..") continue;
    const std::string path = join_path(folder, name);
    platform::FileFacts facts;
    if (platform::file_facts(path, facts) != 0) {
      // Kept in the map, so an entry whose facts can't be read still counts in the comparison.
      files[path] = "unreadable";
    } else if (facts.kind == platform::EntryKind::kFolder) {
      files[path] = "folder";
      files.merge(snapshot(path));
    } else {
      files[path] = read_whole(path);
    }
  }
  return files;
}

// Connects the core's commands to two temporary folders: `folder_` holds the opened files,
// `outside_` the files that requests must not reach and the place of the data folder. The helpers
// build a request, `json` with named arguments and `raw` with a body and headers, and `call` sends
// it through the dispatcher and turns the answer into one text.
class HostileRequests : public ::testing::Test {
 protected:
  HostileRequests()
      : outside_(),
        folder_(),
        answers_(outside_.write("answers.json", "[]")),
        dialogs_(answers_),
        host_(ProcessStart::now(), {}),
        dispatcher_(std::make_shared<WorkerPool>(2), std::make_shared<WorkerPool>(1)) {
    outside_.write("secret.txt", "private");
    outside_.write("secret.md", "private");
    notes_ = folder_.write("notes.md", "# Notes\n");
    tool_ = folder_.write("tool.cmd", "@echo safe\n");
    folder_.write("logo.png", "PNG");
    // Made from a wide string, since narrow text may be read in the system's code page instead of
    // as UTF-8.
    std::filesystem::create_directory(std::filesystem::path(*platform::to_wide(folder_.file("sub"))));
    host_.data_folder = join_path(outside_.path(), "data");
    // Only these two files count as opened. tool.cmd is known without being a document, so writing
    // to it passes the check for opened files and has to be refused for its extension.
    host_.known_files.remember({notes_, tool_});
    register_file_commands(dispatcher_, host_);
    register_process_commands(dispatcher_, host_);
    register_linked_commands(dispatcher_, host_);
    register_draft_commands(dispatcher_, host_);
    register_dialog_commands(dispatcher_, host_, dialogs_);
  }

  std::string call(CommandRequest request) {
    // The callback refers to this local promise, which is sound because get() keeps the function
    // from returning before the answer arrives. A command that never answered would block the test
    // here.
    std::promise<CommandAnswer> answered;
    dispatcher_.dispatch(std::move(request), [&](CommandAnswer answer) { answered.set_value(std::move(answer)); });
    const CommandAnswer answer = answered.get_future().get();
    // A command's own error and a refusal of the request itself are different types. Both become
    // text so that one table can expect either; a success becomes "ok" and its result is dropped.
    if (const auto* error = std::get_if<CommandError>(&answer)) return error->text();
    if (const auto* shell = std::get_if<ShellError>(&answer)) return shell->text;
    return "ok";
  }
  std::string json(const std::string& name, nlohmann::json arguments) {
    return call(CommandRequest{name, std::move(arguments), std::nullopt, {}});
  }
  // The reverse of `json`: the arguments are absent and the bytes go into the body. Without a
  // `path_header` the header is left out, not sent empty, since an empty value would decode to an
  // empty path.
  std::string raw(const std::string& name, std::string body, std::optional<std::string> path_header) {
    CommandRequest request{name, std::nullopt, std::move(body), {}};
    if (path_header) request.headers["x-nivra-path"] = *path_header;
    return call(std::move(request));
  }
  std::string asset(const std::string& relative) {
    return json("read_asset", {{"docPath", notes_}, {"relative", relative}});
  }
  std::string link(const std::string& relative) {
    return json("resolve_linked", {{"docPath", notes_}, {"relative", relative}});
  }

  // Members are made in this order and destroyed in reverse. The answers file needs `outside_` and
  // the dialogs need the answers file; at the end the dispatcher goes before the host state its
  // commands were registered with, and the folders go last.
  TempDir outside_;
  TempDir folder_;
  std::string answers_;
  ScriptedDialogs dialogs_;
  HostState host_;
  Dispatcher dispatcher_;
  std::string notes_;
  std::string tool_;
};

TEST_F(HostileRequests, AreAnsweredWithTheirErrorAndChangeNothing) {
  // Both snapshots have to be taken before the table, because building the table already runs the
  // requests.
  const auto before = snapshot(folder_.path());
  const auto outside_before = snapshot(outside_.path());
  // Built with a length, as a plain "\0" literal would give an empty string. The check for it has
  // to come before the one for the extension: the tool's path, a NUL and ".md" looks like a
  // document, but a Windows call would stop reading at the NUL and reach tool.cmd.
  const std::string NUL(1, '\0');
  const std::string secret = outside_.file("secret.md");
  // 60,006 characters, more than the roughly 32,767 Windows accepts in a path. It is refused as a
  // file that wasn't opened, and the answer repeats it in full.
  const std::string long_path = "C:\\" + std::string(60000, 'a') + ".md";
  // These two endings belong to the image and link rows. The commands that read, look at or write
  // a file by its full path answer for devices and streams that the path wasn't opened in Nivra.
  const std::string device = " is a device, not a file";
  const std::string stream = " is a stream inside a file, not a file";
  const auto beside = [&](const std::string& name) { return folder_.file(name); };

  // Each request runs while its row is being built, from top to bottom; the loop below only
  // compares texts.
  struct Case {
    // Of the header rows, "433" has an odd number of digits and "43zz" has letters that are no hex
    // digits. "433aff2e6d64" is proper hex, but its third byte is FF, which no UTF-8 text
    // contains.
    const char* name;
    std::string answer;
    // The exact text, with the path as the host resolved it. Slashes come back as backslashes, so
    // "//evil/share/x.md" is named as \\evil\share\x.md, while ".." steps stay in the message as
    // they were sent.
    std::string expected;
  } cases[] = {
      {"unknown command", json("no_such_command", nlohmann::json::object()), "command no_such_command not found"},
      {"missing path header", raw("write_file", "x", std::nullopt), "BadRequest|missing path"},
      {"odd path header", raw("write_file", "x", "433"), "BadRequest|invalid path encoding"},
      {"non-hex path header", raw("write_file", "x", "43zz"), "BadRequest|invalid path encoding"},
      {"not UTF-8 path header", raw("write_file", "x", "433aff2e6d64"), "BadRequest|invalid path encoding"},
      {"NUL in path header", raw("write_file", "x", encode_path_header(tool_ + NUL + ".md")), "BadRequest|invalid path"},
      {"over-long path header", raw("write_file", "x", encode_path_header(long_path)),
       "NotAllowed|" + long_path + " wasn't opened in Nivra"},
      {"relative path header", raw("write_file", "x", encode_path_header("notes.md")), "BadRequest|path must be absolute"},
      {"drive-relative path header", raw("write_file", "x", encode_path_header("C:notes.md")),
       "BadRequest|path must be absolute"},
      {"rooted path without a drive", raw("write_file", "x", encode_path_header(R"(\notes.md)")),
       "BadRequest|path must be absolute"},
      {"JSON body for write_file", json("write_file", {{"path", notes_}}), "BadRequest|expected file contents"},
      {"JSON body for drafts_write", json("drafts_write", nlohmann::json::object()), "BadRequest|expected recovery data"},
      {"known file not a document", raw("write_file", "x", encode_path_header(tool_)),
       "NotAllowed|Nivra only saves documents, not " + tool_},
      {"stream of a known document", raw("write_file", "x", encode_path_header(notes_ + ":secret")),
       "NotAllowed|" + notes_ + ":secret wasn't opened in Nivra"},
      {"device name beside a known document", raw("write_file", "x", encode_path_header(beside("nul.md"))),
       "NotAllowed|" + beside("nul.md") + " wasn't opened in Nivra"},
      {"NUL in read_file path", json("read_file", {{"path", tool_ + NUL + ".md"}}), "BadRequest|invalid path"},
      {"NUL in stat_file path", json("stat_file", {{"path", notes_ + NUL}}), "BadRequest|invalid path"},
      {"NUL in read_launch_file path", json("read_launch_file", {{"path", notes_ + NUL + "x"}}), "BadRequest|invalid path"},
      {"NUL in docPath", json("read_asset", {{"docPath", notes_ + NUL}, {"relative", "logo.png"}}),
       "BadRequest|invalid path"},
      {"NUL in relative image", asset("logo.png" + NUL), "BadRequest|invalid path"},
      {"NUL in relative link", link(R"(..\tool.cmd)" + NUL + ".md"), "BadRequest|invalid path"},
      {"NUL in save folder",
       json("pick_save", {{"title", "t"},
                          {"suggested", "a.md"},
                          {"near", notes_ + NUL},
                          {"filters", nlohmann::json::array()},
                          {"purpose", "save"}}),
       "BadRequest|invalid path"},
      {"unopened file", json("read_file", {{"path", secret}}), "NotAllowed|" + secret + " wasn't opened in Nivra"},
      {".. out of an opened folder",
       json("read_file", {{"path", folder_.path() + R"(\sub\..\..\)" + file_name_of(outside_.path()) + R"(\secret.md)"}}),
       "NotAllowed|" + folder_.path() + R"(\sub\..\..\)" + file_name_of(outside_.path()) +
           R"(\secret.md wasn't opened in Nivra)"},
      {"a device by path", json("read_file", {{"path", R"(\\.\PhysicalDrive0)"}}),
       R"(NotAllowed|\\.\PhysicalDrive0 wasn't opened in Nivra)"},
      {"NUL device by path", json("stat_file", {{"path", R"(C:\nul)"}}), R"(NotAllowed|C:\nul wasn't opened in Nivra)"},
      {"image climbing to the system", asset(R"(..\..\..\..\..\..\windows\win.ini)"),
       "Unsupported|" + beside(R"(..\..\..\..\..\..\windows\win.ini)") + " is not an image"},
      {"document link to the system", link(R"(C:\windows\win.ini)"),
       R"(Unsupported|C:\windows\win.ini is not a Markdown file)"},
      {"image on the device namespace", asset(R"(\\.\PhysicalDrive0)"), R"(Blocked|\\.\PhysicalDrive0)" + device},
      {"image on a pipe", asset("//./pipe/nivra.png"), R"(Blocked|\\.\pipe\nivra.png)" + device},
      {"image under GLOBALROOT", asset(R"(\\?\GLOBALROOT\Device\Null\x.png)"),
       R"(Blocked|\\?\GLOBALROOT\Device\Null\x.png)" + device},
      {"image named like a device", asset("nul.png"), "Blocked|" + beside("nul.png") + device},
      {"link named like a device", link("CON"), "Blocked|" + beside("CON") + device},
      {"link under a device folder", link(R"(aux\notes.md)"), "Blocked|" + beside(R"(aux\notes.md)") + device},
      {"image in a stream", asset("logo.png:secret"), "Blocked|" + beside("logo.png:secret") + stream},
      {"link to a stream", link("notes.md:secret.md"), "Blocked|" + beside("notes.md:secret.md") + stream},
      {"image on another computer", asset(R"(\\evil\share\x.png)"), R"(Blocked|\\evil\share\x.png is on another computer)"},
      {"link on another computer", link("//evil/share/x.md"), R"(Blocked|\\evil\share\x.md is on another computer)"},
      {"long-path form of another computer", asset(R"(\\?\UNC\evil\share\x.png)"),
       R"(Blocked|\\?\UNC\evil\share\x.png is on another computer)"},
      {"empty image", asset("  "), "NotFound|empty image path"},
      {"empty link", link(""), "NotFound|empty link"},
      {"separators alone", link(R"(\/\/)"), "NotFound|empty link"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.answer, c.expected) << c.name;

  EXPECT_EQ(before, snapshot(folder_.path()));
  EXPECT_EQ(outside_before, snapshot(outside_.path()));
  // An ordinary command must still get its answer after all the refusals.
  EXPECT_EQ(json("process_uptime_ms", nlohmann::json::object()), "ok");
}

TEST_F(HostileRequests, EveryArgumentOfTheWrongTypeOrMissingIsRefused) {
  const nlohmann::json filters = nlohmann::json::array();
  // A valid set of arguments for each command. The loops spoil one argument at a time, so a
  // refusal can only be due to that one.
  const std::map<std::string, nlohmann::json> commands = {
      {"stat_file", {{"path", notes_}}},
      {"read_file", {{"path", notes_}}},
      {"read_launch_file", {{"path", notes_}}},
      {"read_asset", {{"docPath", notes_}, {"relative", "logo.png"}}},
      {"resolve_linked", {{"docPath", notes_}, {"relative", "notes.md"}}},
      {"pick_files", {{"title", "Open"}, {"filters", filters}}},
      {"pick_save",
       {{"title", "Save"}, {"suggested", "a.md"}, {"near", nullptr}, {"filters", filters}, {"purpose", "save"}}},
  };
  const auto before = snapshot(folder_.path());
  for (const auto& [command, arguments] : commands) {
    for (const auto& [key, value] : arguments.items()) {
      nlohmann::json number = arguments;
      // A number is wrong for each argument listed: they are strings, an array of filters, and
      // `near`, which may be null.
      number[key] = 42;
      // Only the beginning is compared, up to "expected", because the type named after it depends
      // on the argument. It must name the spoiled argument and the command, as in "invalid args
      // `path` for command `read_file`: expected ".
      const std::string expected = "invalid args `" + key + "` for command `" + command + "`: expected ";
      EXPECT_TRUE(json(command, number).starts_with(expected)) << command << " " << key << " number";
      if (key == "near") continue;  // absent is allowed
      nlohmann::json missing = arguments;
      // Leaving an argument out has to give the same message as a wrong type, so `expected` serves
      // both checks.
      missing.erase(key);
      EXPECT_TRUE(json(command, missing).starts_with(expected)) << command << " " << key << " missing";
    }
  }
  EXPECT_EQ(before, snapshot(folder_.path()));
}

TEST_F(HostileRequests, DraftsOverTheLimitKeepTheStoredOnes) {
  EXPECT_EQ(raw("drafts_write", "[]", std::nullopt), "ok");
  // 200 × 1,048,576 + 1 bytes, a body that has to be refused for its size alone.
  EXPECT_EQ(raw("drafts_write", std::string(209715201, ' '), std::nullopt), "TooLarge|recovery data is too large");
  // Read from the disk, not through a command: the first write must still be there whole, so the
  // size has to be checked before the stored drafts are touched.
  EXPECT_EQ(read_whole(join_path(join_path(*host_.data_folder, "recovery"), "unsaved-drafts.json")), "[]");
}

}  // namespace
}  // namespace nivra
