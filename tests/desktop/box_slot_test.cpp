// The error box's hand-over: each request is shown once, and its answer reaches its own asker,
// however the showing and the asking interleave.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "error_box.hpp"

namespace {

using namespace std::chrono_literals;

// Shows every request it takes by noting its number, and answers "yes" for even numbers.
// `gap` widens the time between taking a request and answering it, where a box that is up
// could be taken for one still to show.
struct fake_shower {
  desktop::box_slot& slot;
  std::chrono::milliseconds gap;
  std::mutex mutex;
  std::vector<int> shown;
  std::atomic<int> left;
  std::thread thread;

  fake_shower(desktop::box_slot& s, std::chrono::milliseconds g, int requests)
      : slot(s), gap(g), left(requests), thread([this] { run(); }) {}
  ~fake_shower() { thread.join(); }

  void run() {
    while (left-- > 0) {
      desktop::box_request request;
      auto ticket = slot.take(request);
      std::this_thread::sleep_for(gap);
      {
        std::lock_guard lock(mutex);
        shown.push_back(request.number);
      }
      slot.answer(ticket, request.number % 2 == 0);
    }
  }
};

desktop::box_request numbered(int n) {
  desktop::box_request request;
  request.number = n;
  return request;
}

TEST(box_slot, requests_in_turn_are_each_shown_once_with_their_own_answers) {
  desktop::box_slot slot;
  std::vector<int> shown;
  {
    fake_shower shower(slot, 20ms, 5);
    for (int n = 1; n <= 5; ++n)
      EXPECT_EQ(slot.wait_answer(slot.submit(numbered(n))), n % 2 == 0) << "request " << n;
    std::lock_guard lock(shower.mutex);
    shown = shower.shown;
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(box_slot, askers_at_once_each_get_the_answer_to_their_own_request) {
  desktop::box_slot slot;
  constexpr int askers = 4;
  std::vector<int> shown;
  std::array<bool, askers> answers{};
  {
    fake_shower shower(slot, 10ms, askers);
    std::vector<std::thread> threads;
    for (int n = 0; n < askers; ++n)
      threads.emplace_back([&, n] { answers[static_cast<std::size_t>(n)] = slot.wait_answer(slot.submit(numbered(n))); });
    for (auto& t : threads) t.join();
    std::lock_guard lock(shower.mutex);
    shown = shower.shown;
  }
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3}));
  for (int n = 0; n < askers; ++n) EXPECT_EQ(answers[static_cast<std::size_t>(n)], n % 2 == 0) << "asker " << n;
}

// The window thread cannot wait: it looks for the answer between turns of its loop.
TEST(box_slot, an_asker_that_looks_sees_no_answer_until_its_box_is_answered) {
  desktop::box_slot slot;
  fake_shower shower(slot, 100ms, 2);
  auto ticket = slot.submit(numbered(2));
  bool yes = false;
  EXPECT_FALSE(slot.answered(ticket, yes));
  while (!slot.answered(ticket, yes)) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(yes);
  // Collected: the next request goes out and is answered as its own.
  EXPECT_FALSE(slot.wait_answer(slot.submit(numbered(3))));
}

}  // namespace
