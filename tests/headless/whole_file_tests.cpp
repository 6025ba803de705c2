// The snapshots' writer: a file is written whole, or the reason is given and nothing cut short stays.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "headless.hpp"

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder. bytes holds i * 7 truncated to a byte; for example, i = 37 gives
// 259, stored as 3.
class WholeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("grimwatch-whole-file-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Reads the whole file as raw bytes.
  static std::vector<unsigned char> contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir;
  std::vector<unsigned char> bytes = std::vector<unsigned char>(10000);
};

// The 20000-byte file must end up exactly 10000 bytes long, with no tail of x left over.
TEST_F(WholeFile, ReplacesALongerFileWithExactlyTheBytes) {
  const fs::path path = dir / "frame.png";
  std::ofstream(path) << std::string(20000, 'x');
  std::string error;
  ASSERT_TRUE(headless::write_whole_file(path.string(), bytes, error)) << error;
  EXPECT_EQ(contents(path), bytes);
}

// Each case returns false, and the error text equals the standard message for its errno. A failed
// write removes neither the device nor the folder.
TEST_F(WholeFile, AFileThatCannotBeWrittenGivesTheErrnoText) {
  fs::create_directories(dir / "a_folder");
  struct refused_case {
    fs::path path;
    int errno_value;
    const char* why;
  };
  const refused_case cases[] = {
      {"/dev/full", ENOSPC, "every write finds no space"},
      {dir / "missing" / "frame.png", ENOENT, "in a folder that is not there"},
      {dir / "a_folder", EISDIR, "a folder itself"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(headless::write_whole_file(c.path.string(), bytes, error)) << c.why;
    EXPECT_EQ(error, std::generic_category().message(c.errno_value)) << c.why;
  }
  EXPECT_TRUE(fs::is_character_file("/dev/full")) << "a device is not the writer's to remove";
  EXPECT_TRUE(fs::is_directory(dir / "a_folder"));
}

// A file size limit makes the first write come up short and the next one fail, as a disk
// that fills up part way through a snapshot does.
TEST_F(WholeFile, AWriteThatComesUpShortLeavesNoFileBehind) {
  // If the hard limit is below 1000, the soft limit cannot be set to 1000, so the test is skipped.
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  if (before.rlim_max != RLIM_INFINITY && before.rlim_max < 1000) GTEST_SKIP() << "file size already limited";
  rlimit small = before;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // With SIGXFSZ ignored, a write past the limit returns EFBIG instead of ending the process.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);  // EFBIG instead of the signal
  const fs::path path = dir / "frame.png";
  std::string error;
  const bool written = headless::write_whole_file(path.string(), bytes, error);
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, std::generic_category().message(EFBIG));
  EXPECT_FALSE(fs::exists(path)) << "the first 1000 bytes stayed as if they were a snapshot";
}

}  // namespace
