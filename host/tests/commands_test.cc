/*
 * Drives the host's commands through a real Dispatcher and compares the answers, the error texts
 * and the files on disk with what is expected. The Commands fixture registers the file and process
 * handlers over one HostState, and its helpers turn an asynchronous dispatch into a plain return
 * value. Tests put paths on host_.known_files first, since the file commands refuse unknown ones.
 * Tests about threads and overlapping requests dispatch by themselves instead. Dialog and watch
 * commands are added where needed, with recording classes in place of real dialogs and a real
 * watcher.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "atomic_save.h"
#include "commands.h"
#include "path_header.h"
#include "temp_dir.h"
#include "worker_pool.h"

namespace nivra {
namespace {

using testing::read_whole;
using testing::TempDir;

class Commands : public ::testing::Test {
 protected:
  // The pools have two workers and one, so a few blocked handlers are enough to use them up. The
  // handlers work on host_ itself, which is why a test can change known_files or read_ahead after
  // registration and the next command sees it.
  Commands()
      : host_(ProcessStart::now(), {}), dispatcher_(std::make_shared<WorkerPool>(2), std::make_shared<WorkerPool>(1)) {
    register_file_commands(dispatcher_, host_);
    register_process_commands(dispatcher_, host_);
  }

  // Blocks until the command answers, possibly from a worker thread. The callback borrows the
  // local promise, which get() keeps in scope until the answer is set. There is no time limit, so
  // tests about blocking use a promise of their own and a bounded wait.
  CommandAnswer call(CommandRequest request) {
    std::promise<CommandAnswer> answered;
    dispatcher_.dispatch(std::move(request), [&](CommandAnswer answer) { answered.set_value(std::move(answer)); });
    return answered.get_future().get();
  }

  // Sends JSON arguments with neither body nor headers. The default is an empty object rather than
  // null.
  CommandAnswer call_json(const std::string& name, nlohmann::json arguments = nlohmann::json::object()) {
    return call(CommandRequest{name, std::move(arguments), std::nullopt, {}});
  }

  // Takes the header value as it will be sent, so a test can pass a malformed one; callers with a
  // real path run it through encode_path_header first. nullopt leaves the header out, which is not
  // the same as an empty one: the first answers "missing path", the second "path must be
  // absolute".
  CommandAnswer write(const std::optional<std::string>& header, std::string body) {
    CommandRequest request{"write_file", std::nullopt, std::move(body), {}};
    if (header) request.headers["x-nivra-path"] = *header;
    return call(std::move(request));
  }

  // Flattens an answer into one string to compare. A CommandError gives a kind and a message
  // joined by a bar; a ShellError gets a prefix that keeps the two apart. JSON and raw bytes both
  // give "no error", so a test that cares which of them came must check the variant too.
  static std::string error_of(const CommandAnswer& answer) {
    if (const auto* error = std::get_if<CommandError>(&answer)) return error->text();
    if (const auto* shell = std::get_if<ShellError>(&answer)) return "shell: " + shell->text;
    return "no error";
  }

  // Members are destroyed in reverse order: the dispatcher goes before the host_ its handlers use,
  // and the temporary folder goes last.
  TempDir dir_;
  HostState host_;
  Dispatcher dispatcher_;
};

// The rows climb through the checks: no header, one that cannot be decoded, two paths that are not
// absolute, an unknown file, and at last a known file that is not a document.
TEST_F(Commands, WriteFileChecksRunInOrder) {
  const std::string known_exe = dir_.write("tool.exe", "binary");
  const std::string unknown = dir_.write("notes.md", "x");
  host_.known_files.remember({known_exe});

  struct Case {
    std::optional<std::string> header;
    // nullptr marks the rows whose text contains a path; their assertions build it. No loop runs
    // over this table, so a new row needs an assertion of its own.
    const char* error;
  } cases[] = {
      {std::nullopt, "BadRequest|missing path"},
      {"abc", "BadRequest|invalid path encoding"},
      {"", "BadRequest|path must be absolute"},
      {encode_path_header("relative/notes.md"), "BadRequest|path must be absolute"},
      {encode_path_header(unknown), nullptr},
      {encode_path_header(known_exe), nullptr},
  };
  EXPECT_EQ(error_of(write(cases[0].header, "x")), cases[0].error);
  EXPECT_EQ(error_of(write(cases[1].header, "x")), cases[1].error);
  EXPECT_EQ(error_of(write(cases[2].header, "x")), cases[2].error);
  EXPECT_EQ(error_of(write(cases[3].header, "x")), cases[3].error);
  EXPECT_EQ(error_of(write(cases[4].header, "x")), "NotAllowed|" + unknown + " wasn't opened in Nivra");
  EXPECT_EQ(error_of(write(cases[5].header, "x")), "NotAllowed|Nivra only saves documents, not " + known_exe);
  // The refusal has to come before the file is opened for writing, or the old bytes would be gone.
  EXPECT_EQ(read_whole(known_exe), "binary");
  // This request has neither a body nor a path header, and the answer names the body, so that is
  // checked before the header.
  EXPECT_EQ(error_of(call_json("write_file", {{"path", unknown}})), "BadRequest|expected file contents");
}

TEST_F(Commands, APathWithANulByteTouchesNothing) {
  const std::string text = dir_.write("notes.txt", "keep me");
  const std::string markdown = dir_.write("notes.md", "keep me too");
  host_.known_files.remember({text, markdown});
  // The string ends in .md, but a C call that takes a path stops at the NUL and would reach
  // notes.txt. The NUL is added as a one-character std::string because appending it as a literal
  // would add nothing.
  const std::string hidden = text + std::string(1, '\0') + ".md";

  EXPECT_EQ(error_of(write(encode_path_header(hidden), "overwritten")), "BadRequest|invalid path");
  EXPECT_EQ(read_whole(text), "keep me");
  for (const char* command : {"stat_file", "read_file", "read_launch_file"}) {
    EXPECT_EQ(error_of(call_json(command, {{"path", hidden}})), "BadRequest|invalid path") << command;
    // With the NUL at the very end, the part a C call would see is exactly the known notes.md, and
    // the path must still be refused.
    EXPECT_EQ(error_of(call_json(command, {{"path", markdown + std::string(1, '\0')}})), "BadRequest|invalid path")
        << command;
  }
}

TEST_F(Commands, WriteFileSavesKnownDocumentsAndExports) {
  // The upper-case extension has to count as a document type too. The path is known before the
  // file exists, as for a first export.
  const std::string page = dir_.file("Page.HTML");
  std::filesystem::create_symlink(dir_.write("real.md", "old"), dir_.file("link.md"));
  host_.known_files.remember({page, dir_.file("real.md")});

  auto saved = write(encode_path_header(page), "<p>exported</p>");
  ASSERT_TRUE(std::holds_alternative<nlohmann::ordered_json>(saved)) << error_of(saved);
  const auto& stat = std::get<nlohmann::ordered_json>(saved);
  // ordered_json keeps the order of insertion, so path must have been put in first.
  EXPECT_EQ(stat.dump().substr(0, 8), "{\"path\":");
  // The tags take 3 and 4 bytes and the word between them 8, which makes 15.
  EXPECT_EQ(stat["size"], 15);
  EXPECT_EQ(read_whole(page), "<p>exported</p>");

  // Known through the link's target.
  ASSERT_TRUE(std::holds_alternative<nlohmann::ordered_json>(write(encode_path_header(dir_.file("link.md")), "new")));
  // Had the save replaced the link itself, real.md would still hold "old".
  EXPECT_EQ(read_whole(dir_.file("real.md")), "new");
}

TEST_F(Commands, ReadingNeedsAKnownRegularFile) {
  const std::string notes = dir_.write("notes.md", "hello");
  std::filesystem::create_directory(dir_.file("folder.md"));
  // folder.md is known, so its refusal below comes from its type and not from the known-files
  // check.
  host_.known_files.remember({notes, dir_.file("folder.md")});

  auto bytes = call_json("read_file", {{"path", notes}});
  ASSERT_TRUE(std::holds_alternative<RawBytes>(bytes));
  EXPECT_EQ(std::get<RawBytes>(bytes).bytes, "hello");

  EXPECT_EQ(error_of(call_json("stat_file", {{"path", dir_.file("folder.md")}})),
            "NotAFile|" + dir_.file("folder.md") + " is not a file");
  // never.md does not exist, yet the answer is NotAllowed and not NotFound: the known-files check
  // comes first, so the answer does not tell whether an unknown path exists.
  EXPECT_EQ(error_of(call_json("read_file", {{"path", dir_.file("never.md")}})),
            "NotAllowed|" + dir_.file("never.md") + " wasn't opened in Nivra");
  // An argument of the wrong type is refused as a ShellError, before there is a path to look up.
  EXPECT_EQ(error_of(call_json("stat_file", {{"path", 42}})),
            "shell: invalid args `path` for command `stat_file`: expected a string");
  EXPECT_EQ(error_of(call_json("no_such_command")), "shell: command no_such_command not found");
}

// Only a bound for a command that never answers; no test waits this long when it passes.
constexpr auto kHung = std::chrono::seconds(60);

// Builds the same request as the fixture's write, for tests that dispatch it themselves and
// collect the answer later.
CommandRequest write_request(const std::string& path, std::string body) {
  CommandRequest request{"write_file", std::nullopt, std::move(body), {}};
  request.headers["x-nivra-path"] = encode_path_header(path);
  return request;
}

TEST_F(Commands, FileCommandsRunOffTheThreadThatReceivesThem) {
  const std::string notes = dir_.write("notes.md", "hello");
  host_.known_files.remember({notes});
  const CommandRequest requests[] = {
      {"stat_file", nlohmann::json{{"path", notes}}, std::nullopt, {}},
      {"read_file", nlohmann::json{{"path", notes}}, std::nullopt, {}},
      {"read_file_from", nlohmann::json{{"path", notes}, {"offset", 2}, {"crc", 0xd1256687}}, std::nullopt, {}},
      write_request(notes, "saved"),
  };
  for (const CommandRequest& request : requests) {
    // A promise can be set just once, so every request gets a new one.
    std::promise<std::thread::id> answered_on;
    // The request is passed as a copy, since its name is still needed in the messages. The id
    // stored here shows which thread delivered the answer.
    dispatcher_.dispatch(request, [&](CommandAnswer answer) {
      EXPECT_EQ(error_of(answer), "no error") << request.name;
      answered_on.set_value(std::this_thread::get_id());
    });
    auto thread = answered_on.get_future();
    ASSERT_EQ(thread.wait_for(kHung), std::future_status::ready) << request.name;
    // The test thread is the one that called dispatch. An equal id would mean the file work held
    // up the thread that receives requests.
    EXPECT_NE(thread.get(), std::this_thread::get_id()) << request.name;
  }
}

TEST_F(Commands, ASlowSaveHoldsUpOnlyTheRequestsForItsFile) {
  const std::string notes = dir_.write("notes.md", "old");
  const std::string other = dir_.write("other.md", "other");
  host_.known_files.remember({notes, other});
  // Holds a save of notes until this object is destroyed. It sits in an optional so that reset()
  // can release it in the middle of the test.
  std::optional<SaveHoldForTesting> slow_disk(std::in_place, notes);
  std::promise<CommandAnswer> saved, stated, read;
  // From a thread of its own, so that a save run on the receiving thread cannot stall the test.
  std::thread page([&] {
    dispatcher_.dispatch(write_request(notes, "new text"),
                         [&](CommandAnswer answer) { saved.set_value(std::move(answer)); });
  });
  while (slow_disk->waiting() == 0) std::this_thread::yield();
  // The loop above has seen the save reach the hold, so the stat is certainly sent after it.
  // Without that wait the stat could go first and answer the old size of 3.
  dispatcher_.dispatch(CommandRequest{"stat_file", nlohmann::json{{"path", notes}}, std::nullopt, {}},
                       [&](CommandAnswer answer) { stated.set_value(std::move(answer)); });
  // This read concerns another file, so neither the held save nor the stat queued behind it may
  // keep it from a worker.
  dispatcher_.dispatch(CommandRequest{"read_file", nlohmann::json{{"path", other}}, std::nullopt, {}},
                       [&](CommandAnswer answer) { read.set_value(std::move(answer)); });

  // The read was sent after the stat. Once it has answered, a stat that is still pending is
  // waiting for the save and is not merely too new to have run.
  auto read_answer = read.get_future();
  ASSERT_EQ(read_answer.wait_for(kHung), std::future_status::ready);
  EXPECT_EQ(std::get<RawBytes>(read_answer.get()).bytes, "other");
  auto stat_answer = stated.get_future();
  // Asked after the save, the stat waits for it rather than answer the old file.
  EXPECT_EQ(stat_answer.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

  // The release must come before the join: if the save ran on the page thread, joining first would
  // wait for ever.
  slow_disk.reset();
  page.join();
  EXPECT_EQ(error_of(saved.get_future().get()), "no error");
  ASSERT_EQ(stat_answer.wait_for(kHung), std::future_status::ready);
  const auto stat = stat_answer.get();
  ASSERT_TRUE(std::holds_alternative<nlohmann::ordered_json>(stat)) << error_of(stat);
  // "new text" has 8 bytes and "old" has 3, so the size tells which content the stat saw.
  EXPECT_EQ(std::get<nlohmann::ordered_json>(stat)["size"], 8);
  EXPECT_EQ(read_whole(notes), "new text");
}

TEST_F(Commands, SavesOfOnePathLandAndAnswerInTheOrderSent) {
  constexpr int kSaves = 120;
  const std::string notes = dir_.write("notes.md", "");
  const std::string other = dir_.write("other.md", "");
  host_.known_files.remember({notes, other});
  std::mutex mutex;  // guards answers
  std::vector<std::pair<int, CommandAnswer>> answers;
  std::promise<void> all_answered;
  // Three requests a round make 360 answers, the other file's saves included. The last one to
  // arrive wakes the test.
  int left = 3 * kSaves;
  // Makes the callback for one request. sent is captured by copy because it is a parameter that
  // ends with this call, while the rest are locals of the test. With nullopt the answer is counted
  // but not recorded, since the other file's saves have no fixed place among the answers for
  // notes.
  const auto record = [&](std::optional<int> sent) {
    return [&, sent](CommandAnswer answer) {
      std::lock_guard lock(mutex);
      if (sent) answers.emplace_back(*sent, std::move(answer));
      // Counted under the lock, so one callback alone sees zero; setting the promise twice would
      // throw.
      if (--left == 0) all_answered.set_value();
    };
  };
  // Each save a different length, each followed by a stat that must see it; the other
  // file's saves run beside them.
  for (int i = 0; i < kSaves; ++i) {
    // Round i numbers its save 2i and its stat 2i + 1. Round 0 writes 1 byte and round 119 writes
    // 120, so a lost or swapped save shows up as a wrong size.
    dispatcher_.dispatch(write_request(notes, std::string(i + 1, 'n')), record(2 * i));
    dispatcher_.dispatch(CommandRequest{"stat_file", nlohmann::json{{"path", notes}}, std::nullopt, {}}, record(2 * i + 1));
    // These shrink from 120 bytes to 1, so saves landing in order leave a single "o" at the end.
    dispatcher_.dispatch(write_request(other, std::string(kSaves - i, 'o')), record(std::nullopt));
  }
  ASSERT_EQ(all_answered.get_future().wait_for(kHung), std::future_status::ready);
  // The last callback sets the promise while it holds the mutex, so taking it here waits until
  // that callback has let go.
  std::lock_guard lock(mutex);
  for (int i = 0; i < 2 * kSaves; ++i) {
    ASSERT_EQ(answers[i].first, i) << "answers came out of order";
    const auto& answer = answers[i].second;
    ASSERT_TRUE(std::holds_alternative<nlohmann::ordered_json>(answer)) << error_of(answer);
    // Integer division pairs a save with its stat: answers 0 and 1 give size 1, answers 238 and
    // 239 give 119 + 1 = 120.
    EXPECT_EQ(std::get<nlohmann::ordered_json>(answer)["size"], i / 2 + 1) << "answer " << i;
  }
  EXPECT_EQ(read_whole(notes), std::string(kSaves, 'n'));
  EXPECT_EQ(read_whole(other), "o");
}

// The answer is one string of bytes: a four-byte length with the lowest byte first, that many
// bytes of stat JSON, then the file's content.
TEST_F(Commands, ReadLaunchFileFramesTheStatBeforeTheBytes) {
  const std::string notes = dir_.write("notes.md", "launch bytes");
  host_.known_files.remember({notes});
  // notes is read ahead, other is not, and notes is asked for twice. The frame must look the same
  // whether or not the read-ahead served it.
  host_.read_ahead = ReadAhead::start(notes);
  const std::string other = dir_.write("other.md", "other bytes");
  host_.known_files.remember({other});

  for (const auto& [path, body] :
       {std::pair{notes, std::string("launch bytes")}, std::pair{other, std::string("other bytes")},
        std::pair{notes, std::string("launch bytes")}}) {
    auto answer = call_json("read_launch_file", {{"path", path}});
    ASSERT_TRUE(std::holds_alternative<RawBytes>(answer)) << error_of(answer);
    const std::string& raw = std::get<RawBytes>(answer).bytes;
    // The casts matter where char is signed: a byte of 200 would widen to -56 and spoil the higher
    // bits. A stat of 300 bytes has the prefix 44, 1, 0, 0, since 44 + 1 * 256 = 300, and the
    // content then starts at 304.
    const uint32_t length = static_cast<unsigned char>(raw[0]) | static_cast<unsigned char>(raw[1]) << 8 |
                            static_cast<unsigned char>(raw[2]) << 16 | static_cast<unsigned char>(raw[3]) << 24;
    const auto stat = nlohmann::json::parse(raw.substr(4, length));
    EXPECT_EQ(stat["path"], path);
    EXPECT_EQ(raw.substr(4 + length), body);
  }
}

TEST_F(Commands, ReadLaunchFileAnswersTheNewContentAfterAnotherProgramSaved) {
  const std::string notes = dir_.write("notes.md", "old");
  host_.known_files.remember({notes});
  host_.read_ahead = ReadAhead::start(notes);
  // Makes sure the read-ahead has finished before the file changes. Otherwise it might pick up the
  // new bytes itself, and the test would pass without meeting an outdated copy.
  host_.read_ahead->wait_until_ready_for_testing();
  dir_.write("notes.md", "changed meanwhile");
  auto answer = call_json("read_launch_file", {{"path", notes}});
  ASSERT_TRUE(std::holds_alternative<RawBytes>(answer));
  EXPECT_TRUE(std::get<RawBytes>(answer).bytes.ends_with("changed meanwhile"));
}

TEST_F(Commands, ProcessTimings) {
  host_.steps.record("setup");
  auto steps = std::get<nlohmann::ordered_json>(call_json("startup_steps"));
  // GoogleTest builds a new fixture for each test, so the step recorded above is the only one. A
  // step is a pair of name and number.
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0][0], "setup");
  EXPECT_TRUE(steps[0][1].is_number());
  EXPECT_TRUE(std::get<nlohmann::ordered_json>(call_json("process_start_ms")).is_number());
  EXPECT_GE(std::get<nlohmann::ordered_json>(call_json("process_uptime_ms")).get<double>(), 0.0);
  // With no launch files the answer is an empty array and not null.
  EXPECT_EQ(std::get<nlohmann::ordered_json>(call_json("launch_files")), nlohmann::ordered_json::array());
}

TEST_F(Commands, AHandlerThatThrowsAnswersOther) {
  // An exception that left a worker's thread function would end the process, so it has to become
  // an answer: the kind Other with the text of what().
  dispatcher_.add("explode", [](const CommandRequest&) -> CommandAnswer { throw std::runtime_error("boom"); });
  EXPECT_EQ(error_of(call_json("explode")), "Other|boom");
}

// Save answers in order; records what each dialog was shown and each question asked.
class RecordingDialogs : public FileDialogs {
 public:
  // Used up from the front, one for each Save dialog. A nullopt entry or an empty list means the
  // dialog was cancelled. These lists have no lock, so a test fills them before it sends a command
  // and reads them after the answer.
  std::vector<std::optional<std::string>> saves;
  // Answers to confirm_replace, in order. With none left the answer is no, so an unexpected
  // question cannot approve a replacement.
  std::vector<bool> replies;
  std::vector<std::string> shown_names, shown_folders, questions;
  // Set once, by the fixture's destructor, to let go the Open dialogs that still wait.
  std::promise<void> open_dialogs_close;
  // Shared because several dialogs can wait for the same event. It must be declared after the
  // promise, since its initialiser takes the future from it.
  std::shared_future<void> closed = open_dialogs_close.get_future().share();

  // Open dialogs wait for the fixture to end unless they have answers to give.
  std::vector<std::vector<std::string>> opens;
  std::vector<std::string> open_folders;
  std::vector<std::string> pick_files(const std::string&, const std::optional<std::string>& folder,
                                      const std::vector<FileFilter>&) override {
    // An entry answers at once, and an empty entry is a cancelled dialog. With no entry left the
    // call blocks its worker and records nothing.
    if (!opens.empty()) {
      open_folders.push_back(folder.value_or(""));
      auto next = opens.front();
      opens.erase(opens.begin());
      return next;
    }
    const auto until = closed;  // the fixture may be gone once it is released
    until.wait();
    return {};
  }
  std::optional<std::string> pick_save(const std::string&, const std::string& suggested,
                                       const std::optional<std::string>& folder, const std::vector<FileFilter>&) override {
    // Recorded before an answer is looked up, so cancelled dialogs are listed too; an empty folder
    // stands for none given.
    shown_names.push_back(suggested);
    shown_folders.push_back(folder.value_or(""));
    if (saves.empty()) return std::nullopt;
    auto next = saves.front();
    saves.erase(saves.begin());
    return next;
  }
  bool confirm_replace(const std::string& path) override {
    questions.push_back(path);
    if (replies.empty()) return false;
    const bool reply = replies.front();
    replies.erase(replies.begin());
    return reply;
  }
};

class DialogCommands : public Commands {
 protected:
  DialogCommands() { register_dialog_commands(dispatcher_, host_, dialogs_); }
  // Runs before dialogs_ and the base fixture's dispatcher are destroyed. Workers still blocked in
  // pick_files are released here; without this they would never come back to their pool.
  ~DialogCommands() override { dialogs_.open_dialogs_close.set_value(); }

  // near names a document that need not exist, because the dialog uses its folder alone.
  CommandAnswer save_as(const std::string& suggested) {
    return call_json("pick_save", {{"title", "Save"},
                                   {"suggested", suggested},
                                   {"near", dir_.file("doc.md")},
                                   {"filters", nlohmann::json::array()},
                                   {"purpose", "save"}});
  }

  RecordingDialogs dialogs_;
};

TEST_F(DialogCommands, AnAppendedExtensionThatNamesAnExistingFileAsksFirst) {
  const std::string existing = dir_.write("notes.md", "keep me");
  // Typed "notes": the host would save notes.md. The user keeps it, then types "fresh".
  dialogs_.saves = {dir_.file("notes"), dir_.file("fresh")};
  // The no sends the command back to the dialog, where it takes the second entry of saves.
  dialogs_.replies = {false};
  auto answer = save_as("doc.md");
  ASSERT_TRUE(std::holds_alternative<nlohmann::ordered_json>(answer)) << error_of(answer);
  // fresh.md does not exist, so the appended extension raises no second question, and the answer
  // is the completed path.
  EXPECT_EQ(std::get<nlohmann::ordered_json>(answer), dir_.file("fresh.md"));
  EXPECT_EQ(dialogs_.questions, std::vector<std::string>{existing});
  // The dialog came back in the same folder with the name the user had typed.
  EXPECT_EQ(dialogs_.shown_names, (std::vector<std::string>{"doc.md", "notes"}));
  EXPECT_EQ(dialogs_.shown_folders, (std::vector<std::string>{dir_.path(), dir_.path()}));
  // A file the user decided to keep must not become writable through the choice that was taken
  // back.
  EXPECT_FALSE(host_.known_files.check(existing).ok());

  dialogs_.saves = {dir_.file("notes")};
  dialogs_.replies = {true};
  EXPECT_EQ(std::get<nlohmann::ordered_json>(save_as("doc.md")), existing);
  EXPECT_TRUE(host_.known_files.check(existing).ok());

  // Names the dialog itself asked about, and new names, ask nothing more.
  dialogs_.questions.clear();
  // notes.md is given in full, so nothing is appended to it; "other" becomes other.md, which does
  // not exist.
  dialogs_.saves = {existing, dir_.file("other")};
  EXPECT_EQ(std::get<nlohmann::ordered_json>(save_as("doc.md")), existing);
  EXPECT_EQ(std::get<nlohmann::ordered_json>(save_as("doc.md")), dir_.file("other.md"));
  EXPECT_TRUE(dialogs_.questions.empty());
}

TEST_F(DialogCommands, AnExportIsNeverAnOpenDocument) {
  // Neither document is put on the known-files list. A link counts as known through its target, so
  // remembering notes.md would make link.html known and break the check on refused choices below.
  const std::string notes = dir_.write("notes.md", "# Notes");
  const std::string other = dir_.write("other.md", "# Other");
  dir_.write("page.html", "<p>");
  // Comparing path texts would miss both links. The symbolic link at least resolves to notes.md,
  // but the hard link is simply a second name for other.md, so finding it takes a comparison of
  // the files themselves.
  ASSERT_EQ(::symlink(notes.c_str(), dir_.file("link.html").c_str()), 0);
  ASSERT_EQ(::link(other.c_str(), dir_.file("hard.html").c_str()), 0);
  const auto pick_export = [&](const std::string& chosen, nlohmann::json keep) {
    dialogs_.saves = {chosen};
    return call_json("pick_save", {{"title", "Export"},
                                   {"suggested", "notes.html"},
                                   {"near", nullptr},
                                   {"filters", nlohmann::json::array()},
                                   {"purpose", "export"},
                                   {"keep", keep}});
  };
  const nlohmann::json open = {notes, other};
  // keep lists the open documents, and an empty error means that the choice is accepted.
  struct Case {
    std::string chosen;
    nlohmann::json keep;
    std::string error;
  } cases[] = {
      {"link.html", open, "NotAllowed|" + dir_.file("link.html") + " is the open document " + notes},
      {"hard.html", open, "NotAllowed|" + dir_.file("hard.html") + " is the open document " + other},
      {"page.html", open, ""},
      {"new.html", open, ""},
      {"link.html", {notes, 7}, "shell: invalid args `keep` for command `pick_save`: expected an array of strings or null"},
      {"link.html", nullptr, ""},
  };
  // The rows share one known-files list, so their order matters. The last row, where a null keep
  // lets link.html through, makes that path known; placed earlier, it would fail the rows that
  // expect link.html to stay unknown.
  for (const auto& c : cases) {
    const auto answer = pick_export(dir_.file(c.chosen), c.keep);
    EXPECT_EQ(error_of(answer), c.error.empty() ? "no error" : c.error) << c.chosen << " " << c.keep.dump();
    // A refused choice is not put on the known-files list, so nothing can write it.
    EXPECT_EQ(host_.known_files.check(dir_.file(c.chosen)).ok(), c.error.empty()) << c.chosen << " " << c.keep.dump();
  }
}

// Open and Save start where the user works: the folder of the document the page names, else
// the folder of the last file chosen in any dialog, else the dialog's own default.
TEST_F(DialogCommands, DialogsStartInTheDocumentsFolderThenTheLastOneUsed) {
  std::filesystem::create_directories(dir_.file("docs"));
  std::filesystem::create_directories(dir_.file("logs"));
  std::filesystem::create_directories(dir_.file("out"));
  const std::string doc = dir_.write("docs/notes.md", "# Notes");
  const std::string log = dir_.write("logs/app.log", "started");
  // near takes three forms: nullopt leaves the argument out, nullptr sends a JSON null, and a
  // string names a document. The first two both mean that there is no document.
  const auto open = [&](const std::optional<nlohmann::json>& near, std::vector<std::string> chosen) {
    // This makes one entry even if chosen is empty, which is a cancelled dialog. With no entry
    // pick_files would wait for the fixture to end, and call_json would never return.
    dialogs_.opens = {std::move(chosen)};
    nlohmann::json args = {{"title", "Open files"}, {"filters", nlohmann::json::array()}};
    if (near) args["near"] = *near;
    return call_json("pick_files", args);
  };
  const auto save = [&](const nlohmann::json& near, const std::string& chosen) {
    dialogs_.saves = {chosen};
    return call_json("pick_save", {{"title", "Save as"},
                                   {"suggested", "Untitled.md"},
                                   {"near", near},
                                   {"filters", nlohmann::json::array()},
                                   {"purpose", "save"}});
  };

  // Nothing chosen yet and no document: the dialog's own default.
  open(std::nullopt, {log});
  // The active document's folder comes first.
  open(doc, {});
  // No document: the folder of the last file chosen.
  open(nullptr, {});
  // A Save dialog starts there too, and what it chose is the last folder then.
  save(nullptr, dir_.file("out/new"));
  // The cancelled dialogs left the last folder at logs; the Save dialog has now moved it to out.
  open(nullptr, {});
  // A document whose folder has gone does not keep the dialog from the last folder used.
  open(dir_.file("gone/notes.md"), {});
  // A bare name has no folder of its own.
  open("notes.md", {});
  // remove() fails on a folder that is not empty. This one is, because pick_save chose a name in
  // it but created no file.
  std::filesystem::remove(dir_.file("out"));
  // The last folder used has gone too.
  open(nullptr, {});
  // One entry for each open() call, in order. The last is empty although logs still exists: one
  // last folder is remembered, not a history to fall back through.
  EXPECT_EQ(dialogs_.open_folders, (std::vector<std::string>{"", dir_.file("docs"), dir_.file("logs"), dir_.file("out"),
                                                             dir_.file("out"), dir_.file("out"), ""}));
  EXPECT_EQ(dialogs_.shown_folders, (std::vector<std::string>{dir_.file("logs")}));
}

TEST_F(DialogCommands, OpenDialogsNeverHoldTheWorkersOfFileCommands) {
  const std::string notes = dir_.write("notes.md", "still served");
  host_.known_files.remember({notes});
  // Six dialogs are more than the three workers of the fixture's two pools together. opens is
  // empty, so those that start stay blocked until the fixture ends.
  for (int i = 0; i < 6; ++i) {
    // An answer here can come after the test body has ended, so the callback captures nothing from
    // it.
    dispatcher_.dispatch(
        CommandRequest{
            "pick_files", nlohmann::json{{"title", "Open"}, {"filters", nlohmann::json::array()}}, std::nullopt, {}},
        [](CommandAnswer) {});
  }
  // call_json waits without a limit, so a starved read would hang the run instead of failing
  // below.
  std::promise<CommandAnswer> answered;
  dispatcher_.dispatch(CommandRequest{"read_launch_file", nlohmann::json{{"path", notes}}, std::nullopt, {}},
                       [&](CommandAnswer answer) { answered.set_value(std::move(answer)); });
  auto future = answered.get_future();
  // A generous bound: without a lane of their own the dialogs would hold it for ever.
  ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const auto answer = future.get();
  ASSERT_TRUE(std::holds_alternative<RawBytes>(answer)) << error_of(answer);
  EXPECT_TRUE(std::get<RawBytes>(answer).bytes.ends_with("still served"));
}

TEST(ProcessStartRecord, BeforeTheEpochIsNull) {
  ProcessStart start = ProcessStart::now();
  // Ten seconds before 1970 would be -10000 ms; wall_ms gives no value rather than a negative one.
  start.wall = std::chrono::system_clock::time_point(std::chrono::seconds(-10));
  EXPECT_FALSE(start.wall_ms().has_value());
}

// Keeps the calls in the order they came, so a test can compare the whole sequence or show that a
// refused command did not reach the watcher.
class RecordingWatcher : public FileWatching {
 public:
  void watch(const std::string& path) override { calls.push_back("watch " + path); }
  void unwatch(const std::string& path) override { calls.push_back("unwatch " + path); }
  std::vector<std::string> calls;
};

TEST_F(Commands, WatchingAndReadingFromAnOffsetNeedAKnownFile) {
  RecordingWatcher watcher;
  register_watch_commands(dispatcher_, host_, watcher);
  const std::string notes = dir_.write("notes.md", "hello world");
  std::filesystem::create_directory(dir_.file("folder.md"));
  // Remembering a folder and a file that does not exist gets both past the known-files check, on
  // to the errors behind it.
  host_.known_files.remember({notes, dir_.file("folder.md"), dir_.file("gone.md")});

  // A missing crc gives the same text as one of the wrong type. 4294967296 is one more than 32
  // bits can hold; it is still a whole number, so it passes the argument check and is refused
  // later, with BadRequest.
  struct Case {
    const char* command;
    nlohmann::json arguments;
    std::string error;
  } cases[] = {
      {"watch_file", {{"path", dir_.file("never.md")}}, "NotAllowed|" + dir_.file("never.md") + " wasn't opened in Nivra"},
      {"watch_file", {{"path", dir_.file("folder.md")}}, "NotAFile|" + dir_.file("folder.md") + " is not a file"},
      {"watch_file",
       {{"path", dir_.file("gone.md")}},
       "NotFound|" + dir_.file("gone.md") + ": No such file or directory (os error 2)"},
      {"unwatch_file", {{"path", dir_.file("never.md")}}, "NotAllowed|" + dir_.file("never.md") + " wasn't opened in Nivra"},
      {"read_file_from",
       {{"path", dir_.file("never.md")}, {"offset", 0}, {"crc", 0}},
       "NotAllowed|" + dir_.file("never.md") + " wasn't opened in Nivra"},
      {"read_file_from",
       {{"path", notes}, {"offset", -1}, {"crc", 0}},
       "shell: invalid args `offset` for command `read_file_from`: expected a whole number from 0"},
      {"read_file_from",
       {{"path", notes}, {"offset", 1.5}, {"crc", 0}},
       "shell: invalid args `offset` for command `read_file_from`: expected a whole number from 0"},
      {"read_file_from",
       {{"path", notes}, {"offset", 6}},
       "shell: invalid args `crc` for command `read_file_from`: expected a whole number from 0"},
      {"read_file_from", {{"path", notes}, {"offset", 6}, {"crc", 4294967296}}, "BadRequest|crc must be a 32-bit number"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(call_json(c.command, c.arguments)), c.error) << c.arguments.dump();
  EXPECT_TRUE(watcher.calls.empty());

  const auto watched = call_json("watch_file", {{"path", notes}});
  ASSERT_TRUE(std::holds_alternative<nlohmann::ordered_json>(watched));
  EXPECT_EQ(std::get<nlohmann::ordered_json>(watched), true);
  EXPECT_EQ(error_of(call_json("unwatch_file", {{"path", notes}})), "no error");
  EXPECT_EQ(watcher.calls, (std::vector<std::string>{"watch " + notes, "unwatch " + notes}));

  // The CRC-32 of "hello ".
  auto bytes = call_json("read_file_from", {{"path", notes}, {"offset", 6}, {"crc", 0xed81f9f6}});
  ASSERT_TRUE(std::holds_alternative<RawBytes>(bytes));
  EXPECT_EQ(std::get<RawBytes>(bytes).bytes, "world");
  // The checksum differs in its last digit and no longer matches the first 6 bytes. That is
  // answered with null and not with an error.
  const auto other = call_json("read_file_from", {{"path", notes}, {"offset", 6}, {"crc", 0xed81f9f7}});
  ASSERT_TRUE(std::holds_alternative<nlohmann::ordered_json>(other));
  EXPECT_EQ(std::get<nlohmann::ordered_json>(other), nullptr);
}

}  // namespace
}  // namespace nivra
