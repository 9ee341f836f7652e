// Saves cut short by a power failure, as near as a test can get: a child process saves a
// 5 MB file and is killed with SIGKILL at a random moment of the save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "atomic_save.h"
#include "temp_dir.h"

namespace nivra {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

size_t temporaries_in(const std::string& folder) {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".nivra-") != std::string::npos) ++count;
  }
  return count;
}

pid_t start_save(const std::string& path, const std::string& bytes) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(atomic_save(path, bytes).ok() ? 0 : 1);
  return child;
}

TEST(PowerCut, AKilledSaveLeavesTheOldOrTheNewBytesAndNoLastingTemporary) {
  constexpr int kRuns = 200;
  constexpr auto kTimeLimit = std::chrono::minutes(3);
  testing::TempDir dir;
  const std::string path = dir.file("notes.md");
  // Different lengths and contents, so any mix or cut of the two is told apart.
  const std::string versions[2] = {std::string(5 << 20, 'o'), std::string((5 << 20) + 4099, 'n')};
  ASSERT_TRUE(atomic_save(path, versions[0]).ok());

  // How long one whole save takes here; the kills fall anywhere within it.
  const auto started = Clock::now();
  int status = -1;
  const pid_t calibration = start_save(path, versions[1]);
  ASSERT_EQ(::waitpid(calibration, &status, 0), calibration);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);

  std::mt19937 random(20250101);
  std::uniform_int_distribution<int64_t> moment(0, whole.count() + 1000);
  const auto deadline = Clock::now() + kTimeLimit;
  for (int run = 0; run < kRuns; ++run) {
    ASSERT_LT(Clock::now(), deadline) << "only " << run << " saves were cut within the time limit";
    const std::string now = testing::read_whole(path);
    const bool old = now == versions[0];
    ASSERT_TRUE(old || now == versions[1]) << "run " << run << ": the file holds " << now.size() << " mixed bytes";
    const pid_t child = start_save(path, versions[old ? 1 : 0]);
    ::usleep(static_cast<useconds_t>(moment(random)));
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    // The temporary of the save just cut may remain; the next save removes it.
    ASSERT_LE(temporaries_in(dir.path()), 1u) << "run " << run;
  }
  const std::string last = testing::read_whole(path);
  ASSERT_TRUE(last == versions[0] || last == versions[1]);
  ASSERT_TRUE(atomic_save(path, versions[0]).ok());
  EXPECT_EQ(temporaries_in(dir.path()), 0u);
}

}  // namespace
}  // namespace nivra
