// The headless backend and the harness's run.
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "headless.hpp"
#include "host.hpp"
#include "runtime.hpp"

namespace headless {
namespace {

// A refused allocation of the PNG encoder. stb_image_write writes through the null of a
// failed realloc, so its allocations never return null: they throw this out of its code.
struct png_no_memory {};

// Every block the PNG encoder holds, linked through a header in front of it, so that what it
// held when an allocation unwound it is given back. The header keeps malloc's alignment.
struct alignas(std::max_align_t) png_block {
  png_block* prev;
  png_block* next;
};

class png_arena {
 public:
  explicit png_arena(std::int64_t allowed) : allowed_(allowed) { head_.prev = head_.next = &head_; }
  png_arena(const png_arena&) = delete;
  png_arena& operator=(const png_arena&) = delete;
  ~png_arena() {
    while (head_.next != &head_) {
      png_block* b = head_.next;
      unlink(b);
      std::free(b);
    }
  }

  void* allocate(void* old, std::size_t size) {
    if (allowed_ >= 0 && granted_ >= allowed_) throw png_no_memory{};
    if (size > SIZE_MAX - sizeof(png_block)) throw png_no_memory{};
    png_block* b = old ? static_cast<png_block*>(old) - 1 : nullptr;
    if (b) unlink(b);
    auto* moved = static_cast<png_block*>(std::realloc(b, sizeof(png_block) + size));
    if (!moved) {
      if (b) link(b);  // realloc left it where it was, still the encoder's
      throw png_no_memory{};
    }
    ++granted_;
    link(moved);
    return moved + 1;
  }

  void release(void* p) {
    if (!p) return;
    png_block* b = static_cast<png_block*>(p) - 1;
    unlink(b);
    std::free(b);
  }

 private:
  void link(png_block* b) {
    b->prev = &head_;
    b->next = head_.next;
    head_.next->prev = b;
    head_.next = b;
  }
  static void unlink(png_block* b) {
    b->prev->next = b->next;
    b->next->prev = b->prev;
  }

  png_block head_{};
  std::int64_t allowed_;
  std::int64_t granted_ = 0;
};

// The encoding under way on this thread.
thread_local png_arena* png_current = nullptr;

void* png_malloc(std::size_t size) { return png_current->allocate(nullptr, size); }
void* png_realloc(void* p, std::size_t size) { return png_current->allocate(p, size); }
void png_free(void* p) { png_current->release(p); }

}  // namespace
}  // namespace headless

#define STBIW_MALLOC(size) headless::png_malloc(size)
#define STBIW_REALLOC(p, size) headless::png_realloc(p, size)
#define STBIW_FREE(p) headless::png_free(p)
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wfloat-conversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace headless {

namespace {
constexpr std::int64_t ns_per_second = 1'000'000'000;
constexpr std::int64_t ns_per_day = 86'400 * ns_per_second;
}  // namespace

virtual_clock::virtual_clock(double start_seconds)
    : now_(round_to<std::int64_t>(static_cast<long double>(start_seconds) * ns_per_second)) {}

double virtual_clock::seconds() const {
  std::int64_t of_day = now_ % ns_per_day;
  return static_cast<double>(of_day / ns_per_second) +
         static_cast<double>(of_day % ns_per_second) / static_cast<double>(ns_per_second);
}

std::int64_t virtual_clock::next_slot(std::int32_t per_second) {
  if (per_second <= 0) return 0;
  // Slot k starts at ceil(k / n seconds) in whole nanoseconds, always reckoned from k, so
  // thousands of slots add no rounding drift.
  __int128 n = per_second;
  __int128 k = static_cast<__int128>(now_) * n / ns_per_second + 1;
  auto next = static_cast<std::int64_t>((k * ns_per_second + n - 1) / n);
  std::int64_t moved = next - now_;
  now_ = next;
  return moved;
}

std::int64_t virtual_clock::delay(double seconds) {
  if (!(seconds > 0)) return 0;
  std::int64_t moved = round_to<std::int64_t>(static_cast<long double>(seconds) * ns_per_second);
  now_ += moved;
  return moved;
}

namespace {

// Thrown on the program thread by end_program and caught at the top of that thread.
struct program_ended {
  end_reason why;
};

const char* end_line(end_reason why) {
  switch (why) {
    case end_reason::escape: return "end escape";
    case end_reason::close: return "end close";
    case end_reason::error: return "end error";
    case end_reason::frames: return "end frames";
  }
  return "end escape";
}

class headless_backend final : public platform_backend {
 public:
  explicit headless_backend(const options& opts) : opts_(opts), clock_(opts.clock) {}

  // The events due before the program's first frame.
  void start() { after_frame(); }

  void set_title(const std::string&) override {}
  void fullscreen() override {}

  void present(const colour32* pixels, int width, int height) override {
    ++frames_;
    if (snapped(frames_)) write_snapshot(pixels, width, height);
    if (frames_ == opts_.frames) end_program(end_reason::frames);
    after_frame();
  }

  double clock_seconds() override { return clock_.seconds(); }
  void limit_rate(std::int32_t per_second) override {
    sound_advance_time(clock_.next_slot(per_second));
  }
  void delay_seconds(double seconds) override { sound_advance_time(clock_.delay(seconds)); }

  bool key_pop(std::string& key) override {
    if (keys_.empty()) return false;
    key = std::move(keys_.front());
    keys_.pop_front();
    return true;
  }
  bool key_held(std::int32_t code) override { return code == key_escape && escape_held_; }

  bool error_box(const error_report&) override { return opts_.answer_yes; }
  double seed_for(double) override { return opts_.seed; }
  const char* message_name() override { return harness_name; }

  // Written without allocating: the error line of error 7 must reach the trace.
  void trace(std::string_view event) override {
    if (!opts_.trace) return;
    char count[24];
    int length = std::snprintf(count, sizeof count, "%lld ", static_cast<long long>(frames_));
    std::string_view head(count, static_cast<std::size_t>(length));
    if (opts_.trace_sink) {
      try {
        std::string line(head);
        line.append(event);
        opts_.trace_sink(line);
      } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: no memory for the trace line \"%.*s%.*s\"\n", harness_name,
                     static_cast<int>(head.size()), head.data(), static_cast<int>(event.size()), event.data());
      }
    } else {
      std::fwrite(head.data(), 1, head.size(), stdout);
      std::fwrite(event.data(), 1, event.size(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    }
  }

  [[noreturn]] void end_program(end_reason why) override { throw program_ended{why}; }

  bool sound_in_virtual_time() override { return true; }

  std::int64_t frames() const { return frames_; }
  std::int64_t snapshots_failed() const { return snapshots_failed_; }

 private:
  // Right after presented frame frames_ (or at start): what the script gives frame + 1.
  void after_frame() {
    std::int64_t next = frames_ + 1;
    auto due = opts_.keys.find(next);
    if (due != opts_.keys.end()) keys_.insert(keys_.end(), due->second.begin(), due->second.end());
    if (opts_.hold_escape == next) escape_held_ = true;
    if (opts_.close == next) end_program(end_reason::close);
  }

  bool snapped(std::int64_t frame) const {
    for (const auto& r : opts_.snaps)
      if (frame >= r.first && frame <= r.last) return true;
    return false;
  }

  void write_snapshot(const colour32* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return;
    std::array<char, 32> name{};
    std::snprintf(name.data(), name.size(), "frame-%06lld.png", static_cast<long long>(frames_));
    const char* separator = opts_.out.empty() || opts_.out.back() == '/' ? "" : "/";
    // Named without allocating: short of memory, the name must still reach standard error.
    const char* why = "no memory to encode it";
    try {
      std::error_code ec;
      std::filesystem::create_directories(opts_.out, ec);
      // Encoded in memory first: stbi_write_png would not tell a full disk from a whole file.
      const std::vector<unsigned char> png = encode_png(pixels, width, height, opts_.png_allocations);
      if (!png.empty()) {
        why = "no memory to write it";
        std::string error;
        if (write_whole_file(opts_.out + separator + name.data(), png, error)) return;
        report_unwritten(separator, name.data(), error.c_str());
        return;
      }
    } catch (const std::bad_alloc&) {
    }
    report_unwritten(separator, name.data(), why);
  }

  void report_unwritten(const char* separator, const char* name, const char* why) {
    ++snapshots_failed_;
    std::fprintf(stderr, "%s: could not write \"%s%s%s\": %s\n", harness_name, opts_.out.c_str(), separator, name,
                 why);
  }

  const options& opts_;
  virtual_clock clock_;
  std::int64_t frames_ = 0;
  std::deque<std::string> keys_;
  bool escape_held_ = false;
  std::int64_t snapshots_failed_ = 0;
};

}  // namespace

std::vector<unsigned char> encode_png(const colour32* pixels, int width, int height, std::int64_t allowed) {
  try {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < rgba.size() / 4; ++i) {
      colour32 c = pixels[i];
      rgba[i * 4 + 0] = static_cast<unsigned char>(c >> 16);
      rgba[i * 4 + 1] = static_cast<unsigned char>(c >> 8);
      rgba[i * 4 + 2] = static_cast<unsigned char>(c);
      rgba[i * 4 + 3] = static_cast<unsigned char>(c >> 24);
    }
    png_arena arena(allowed);
    png_current = &arena;
    struct done_with_arena {
      ~done_with_arena() { png_current = nullptr; }
    } done;
    int size = 0;
    // The arena frees the PNG with whatever else is left once it is copied out.
    const unsigned char* png = stbi_write_png_to_mem(rgba.data(), width * 4, width, height, 4, &size);
    if (!png || size <= 0) return {};
    return std::vector<unsigned char>(png, png + size);
  } catch (const png_no_memory&) {
  } catch (const std::bad_alloc&) {
  }
  return {};
}

run_result run(const options& opts, const std::function<void()>& program) {
  headless_backend backend(opts);
  sound_shutdown();  // the sound device of whoever ran before knows nothing of virtual time
  platform_backend* previous = &platform();
  platform_install(&backend);

  run_result result;
  std::exception_ptr failure;
  try {
    std::thread program_thread([&] {
      num_setup_thread();
      try {
        backend.start();
        run_program(program);
        result.why = end_reason::escape;
      } catch (const program_ended& ended) {
        result.why = ended.why;
      } catch (...) {
        failure = std::current_exception();
      }
    });
    program_thread.join();
  } catch (const std::exception&) {
    // No memory for the program's thread (a system_error or a bad_alloc); the program's own
    // failures came back as `failure`.
    try {
      report_out_of_memory();
    } catch (const program_ended& ended) {
      result.why = ended.why;
    }
  }

  result.frames = backend.frames();
  result.snapshots_failed = backend.snapshots_failed();
  if (!failure) backend.trace(end_line(result.why));
  sound_shutdown();
  platform_install(previous);
  if (failure) std::rethrow_exception(failure);
  return result;
}

namespace {

// The snapshots' folder, made if need be, and proved writable by a file made and removed in it:
// a run whose snapshots cannot be written is refused before it starts.
bool out_folder_usable(const std::string& out, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    error = "cannot make the --out folder \"" + out + "\": " + ec.message();
    return false;
  }
  std::string probe = (std::filesystem::path(out) / ".grimwatch-headless-XXXXXX").string();
  int fd = mkstemp(probe.data());
  if (fd < 0) {
    error = "cannot write in the --out folder \"" + out + "\": " + std::generic_category().message(errno);
    return false;
  }
  close(fd);
  unlink(probe.c_str());
  return true;
}

int harness_entry(int argc, char** argv, void (*program)()) {
  options opts;
  std::string error;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!parse_options(args, opts, error)) {
    std::fprintf(stderr, "%s: %s\n%s", harness_name, error.c_str(), usage().c_str());
    return 2;
  }
  // Checked where --out is named or snapshots are asked for; otherwise nothing is written.
  if ((!opts.snaps.empty() || opts.out != options{}.out) && !out_folder_usable(opts.out, error)) {
    std::fprintf(stderr, "%s: %s\n", harness_name, error.c_str());
    return 2;
  }
  std::error_code ec;
  // Snapshots go where --out named from the folder we were started in.
  opts.out = std::filesystem::absolute(opts.out, ec).string();
  if (opts.assets.empty()) opts.assets = std::filesystem::path(executable_path()).parent_path().string();
  if (!opts.assets.empty() && chdir(opts.assets.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot use \"%s\" as the assets folder\n%s", harness_name,
                 opts.assets.c_str(), usage().c_str());
    return 2;
  }
  opts.assets.clear();  // already there
  const run_result result = run(opts, program);
  std::fflush(stdout);
  // The run still goes to its end, but one that lost a snapshot did not do what it was asked.
  return result.snapshots_failed > 0 ? 1 : 0;
}

// The game ended before it began: one line, and the status of every other end.
int out_of_memory_at_start() {
  std::fprintf(stderr, "%s: out of memory\n", harness_name);
  return 0;
}

}  // namespace

int main_entry(int argc, char** argv, void (*program)()) {
  standard_streams_open();
  return start_with_room([&] { return harness_entry(argc, argv, program); }, out_of_memory_at_start);
}

}  // namespace headless
