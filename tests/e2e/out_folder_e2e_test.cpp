// The harness's --out folder: one it cannot make or write is refused before the first frame,
// with one line and status 2; one it can make is made; one that fills up has each snapshot
// it could not write named, and status 1.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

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

// A tmpfs of `size` on a folder of its own, unmounted and removed however the test ends.
struct small_tmpfs {
  explicit small_tmpfs(const std::string& size) {
    std::string name = (fs::temp_directory_path() / "grimwatch_full_disk_XXXXXX").string();
    if (!::mkdtemp(name.data())) {
      refused = errno;
      return;
    }
    dir = name;
    if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, ("size=" + size).c_str()) == 0)
      mounted = true;
    else
      refused = errno;
  }
  ~small_tmpfs() {
    // Detached if still busy, so that the folder can go all the same.
    if (mounted && ::umount2(dir.c_str(), 0) != 0) ::umount2(dir.c_str(), MNT_DETACH);
    std::error_code ec;
    if (!dir.empty()) fs::remove(dir, ec);
  }
  small_tmpfs(const small_tmpfs&) = delete;
  small_tmpfs& operator=(const small_tmpfs&) = delete;

  fs::path dir;
  bool mounted = false;
  int refused = 0;
};

TEST(out_folder, one_that_fills_up_has_each_snapshot_it_could_not_write_named_and_status_1) {
  const small_tmpfs disk("64k");
  if (!disk.mounted) {
    if (disk.refused == EPERM || disk.refused == EACCES || disk.refused == ENODEV)
      GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(disk.refused);
    FAIL() << "mounting a small tmpfs: " << std::strerror(disk.refused);
  }
  const fs::path errors = work / "full_disk.err";
  fs::create_directories(work);
  run_result r = run_shell("'" GRIMWATCH_BIN_DIR "/grimwatch-headless' --trace --assets '" + assets().string() +
                           "' --out '" + disk.dir.string() + "' --snap 1-30 --frames 30 2>'" + errors.string() + "'");
  r.out = disk.dir;
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.status, 1);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.back(), "30 end frames") << "the run goes on to its last frame";

  auto frame_file = [&](int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", frame);
    return disk.dir / name;
  };
  std::set<int> named;
  std::ifstream in(errors);
  for (std::string line; std::getline(in, line);) {
    bool known = false;
    for (int frame = 1; frame <= 30 && !known; ++frame)
      if (line == "grimwatch-headless: could not write \"" + frame_file(frame).string() +
                      "\": " + std::generic_category().message(ENOSPC)) {
        known = named.insert(frame).second;
      }
    EXPECT_TRUE(known) << "not one line for one frame's file: " << line;
  }
  ASSERT_FALSE(named.empty()) << "every snapshot fitted: the disk needs to be smaller";
  // Each snapshot is either named or whole: none cut short stays to pass for a frame.
  for (int frame = 1; frame <= 30; ++frame) {
    if (named.count(frame)) {
      EXPECT_FALSE(fs::exists(frame_file(frame))) << frame;
    } else {
      const snapshot s = load(r, frame);
      EXPECT_EQ(s.w, 960) << "frame " << frame << " neither named nor whole";
      EXPECT_EQ(s.h, 480) << frame;
    }
  }
}

}  // namespace
