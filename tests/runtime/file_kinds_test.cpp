// Asset names that are not regular files (a named pipe, a device, a folder) fail at once,
// as a missing file does, and raise nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "runtime_fixture.hpp"

namespace {

namespace fs = std::filesystem;

class file_kinds : public runtime_fixture {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("grimwatch_file_kinds_" + std::to_string(::getpid()));
    fs::create_directories(dir / "folder.jpg");
    ASSERT_EQ(mkfifo((dir / "pipe.jpg").c_str(), 0600), 0);
    new_screen(8, 8);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// Were any of them opened for reading as a file, the pipe would wait for a writer for ever
// and the device would never end.
TEST_F(file_kinds, pictures_and_sounds_that_are_no_regular_files_fail_like_missing_ones) {
  for (const std::string& name : {(dir / "pipe.jpg").string(), (dir / "folder.jpg").string(),
                                 std::string("/dev/zero"), std::string("/dev/null"),
                                 (dir / "missing.jpg").string()}) {
    backend.traces.clear();
    EXPECT_EQ(image_load(name), -1) << name;
    EXPECT_EQ(sound_open(name), 0) << name;
    EXPECT_EQ(backend.traces, (std::vector<std::string>{"picture \"" + name + "\" failed",
                                                        "sound \"" + name + "\" failed"}));
  }
  EXPECT_TRUE(backend.boxes.empty());
}

}  // namespace
