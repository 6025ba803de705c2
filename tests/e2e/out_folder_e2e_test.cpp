// The harness's --out folder: one it cannot make or write is refused before the first frame,
// with one line and status 2; one it can make is made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "harness.hpp"

namespace {

// Standard error and standard output together, in that order for a run refused at once.
run_result harness_with_out(const fs::path& out, const std::string& more) {
  return run_shell("'" GRIMWATCH_BIN_DIR "/grimwatch-headless' --assets '" + assets().string() + "' --out '" +
                   out.string() + "' --frames 2 --trace " + more + " 2>&1");
}

TEST(out_folder, one_that_cannot_be_made_or_written_is_refused_before_the_first_frame) {
  const fs::path dir = work / "out_folder";
  fs::create_directories(dir);
  std::ofstream(dir / "a_file") << "not a folder";
  struct refused_case {
    fs::path out;
    std::string more, why;
  };
  const refused_case cases[] = {
      {dir / "a_file" / "snaps", "--snap 1", "under a regular file"},
      {dir / "a_file" / "snaps", "", "under a regular file, no snapshots asked for"},
      {dir / "a_file", "--snap 1", "a regular file itself"},
      {"/proc", "--snap 1", "a folder nobody may write in, not even root"},
  };
  for (const auto& c : cases) {
    const run_result r = harness_with_out(c.out, c.more);
    ASSERT_TRUE(r.exited) << c.why;
    EXPECT_EQ(r.status, 2) << c.why;
    ASSERT_EQ(r.lines.size(), 1u) << c.why << ": " << (r.lines.empty() ? "" : r.lines.back());
    EXPECT_EQ(r.lines[0].rfind("grimwatch-headless: ", 0), 0u) << r.lines[0];
    EXPECT_NE(r.lines[0].find(c.out.string()), std::string::npos) << r.lines[0];
  }
}

TEST(out_folder, one_that_can_be_made_is_made_and_gets_the_snapshot) {
  const fs::path out = work / "out_folder_new" / "deeper";
  fs::remove_all(out.parent_path());
  const run_result r = harness_with_out(out, "--snap 2");
  EXPECT_EQ(r.status, 0);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.back(), "2 end frames");
  EXPECT_TRUE(fs::exists(out / "frame-000002.png"));
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator{}), 1) << "only the snapshot stays";
}

}  // namespace
