// The job scheduler on the pool: results in the order the jobs came whatever
// the order they end in, a bounded number held however long the list, jobs
// that ran out of a shared resource run again with fewer slots, streams on the
// adding thread in turn, and a pool without threads still gets through.
#include <atomic>
#include <future>
#include <new>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "road/OrderedJobs.h"

namespace {

using road::OrderedJobs;

OrderedJobs::Outcome Shows(std::vector<int>& shown, int i) {
  return {[&shown, i] { shown.push_back(i); }, {}, false};
}

TEST(OrderedJobs, ShowsInOrderWhateverOrderJobsEndIn) {
  std::mt19937 rng(21);
  for (const unsigned slots : {1u, 3u, 16u, 5u}) {
    road::WorkerPool pool(8);
    std::vector<int> shown;
    {
      // The last round shows in batches and hands out jobs in groups.
      OrderedJobs jobs(slots, slots == 5 ? 256 : 32, {}, &pool, slots == 5 ? 64 : 1);
      for (int i = 0; i < 2000; ++i) {
        if (rng() % 5 == 0) {
          jobs.AddDone([&shown, i] { shown.push_back(i); });
          continue;
        }
        const auto spin = static_cast<unsigned>(rng() % 2000);
        jobs.Add([&shown, i, spin](road::RoadSlot&, bool) {
          volatile unsigned sink = 0;
          for (unsigned k = 0; k < spin; ++k) sink = sink + k;
          return Shows(shown, i);
        });
      }
    }
    ASSERT_EQ(shown.size(), 2000u);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(shown[i], i) << slots << " slots";
  }
}

// A million list lines behind one slow job: the adding thread stops reading
// at the bound, and what it shows as soon as the job ends stays in order.
TEST(OrderedJobs, AMillionLinesAreHeldWithinTheBound) {
  road::WorkerPool pool(4);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> added{0};
  std::size_t count = 0, outOfOrder = 0;
  int expected = 0;
  const auto see = [&](int i) {
    outOfOrder += i != expected++;
    ++count;
  };
  std::thread releaser;
  {
    OrderedJobs jobs(4, 256, {}, &pool);
    jobs.Add([&](road::RoadSlot&, bool) -> OrderedJobs::Outcome {
      released.wait();
      return {[&] { see(0); }, {}, false};
    });
    releaser = std::thread([&] {
      while (added.load() < 200) std::this_thread::yield();
      release.set_value();
    });
    for (int i = 1; i < 1'000'000; ++i) {
      if (i % 1000 == 0) {
        jobs.Add([&, i](road::RoadSlot&, bool) -> OrderedJobs::Outcome {
          return {[&, i] { see(i); }, {}, false};
        });
      } else {
        jobs.AddDone([&, i] { see(i); });
      }
      added.store(i);
    }
    jobs.Drain();
    EXPECT_LE(jobs.MostHeld(), 256u);
    EXPECT_GE(jobs.MostHeld(), 200u);  // the slow job did hold the list back
  }
  releaser.join();
  EXPECT_EQ(count, 1'000'000u);
  EXPECT_EQ(outOfOrder, 0u);
}

// Jobs that each hold one of five "descriptors" and fail when none is left,
// as opens fail with EMFILE: they run again once another ends, the slots
// shrink, nothing is reported as failed, and the order holds.
TEST(OrderedJobs, JobsShortOfAResourceRunAgainWithFewerSlots) {
  road::WorkerPool pool(12);
  std::atomic<int> free{5};
  std::vector<int> shown;
  int reportedFailures = 0;
  unsigned slotsAtEnd = 0;
  {
    OrderedJobs jobs(12, 64, {}, &pool);
    for (int i = 0; i < 400; ++i) {
      jobs.Add([&, i](road::RoadSlot&, bool last) -> OrderedJobs::Outcome {
        if (free.fetch_sub(1) <= 0) {
          free.fetch_add(1);
          if (last) return {[&] { ++reportedFailures; }, {}, false};
          return {{}, {}, true};
        }
        std::this_thread::yield();
        free.fetch_add(1);
        return Shows(shown, i);
      });
    }
    jobs.Drain();
    slotsAtEnd = jobs.Slots();
  }
  EXPECT_EQ(reportedFailures, 0);
  ASSERT_EQ(shown.size(), 400u);
  for (int i = 0; i < 400; ++i) ASSERT_EQ(shown[i], i);
  EXPECT_LE(slotsAtEnd, 12u);
}

// With nothing else running, a retry cannot help: the job is told so and
// reports its failure.
TEST(OrderedJobs, AJobAloneIsToldToReport) {
  road::WorkerPool pool(2);
  std::vector<std::string> shown;
  {
    OrderedJobs jobs(2, 8, {}, &pool);
    jobs.Add([&](road::RoadSlot&, bool last) -> OrderedJobs::Outcome {
      if (!last) return {{}, {}, true};
      return {[&] { shown.push_back("reported"); }, {}, false};
    });
  }
  EXPECT_EQ(shown, std::vector<std::string>{"reported"});
}

// A job that runs out of memory (std::bad_alloc) is short of what others
// hold: it goes again, as a retry does, and every result comes in order. Its
// last chance's shortage reaches the adding thread in its turn, after the
// results before it. Before, the job's exception was kept in a Show, whose
// making needed memory too: std::terminate.
TEST(OrderedJobs, AJobOutOfMemoryRunsAgainAndItsLastShortageIsRethrownInTurn) {
  road::WorkerPool pool(8);
  std::atomic<int> free{3};
  std::vector<int> shown;
  {
    OrderedJobs jobs(8, 64, {}, &pool);
    for (int i = 0; i < 300; ++i) {
      jobs.Add([&, i](road::RoadSlot&, bool) -> OrderedJobs::Outcome {
        if (free.fetch_sub(1) <= 0) {
          free.fetch_add(1);
          throw std::bad_alloc();
        }
        std::this_thread::yield();
        free.fetch_add(1);
        return Shows(shown, i);
      });
    }
    jobs.Drain();
  }
  ASSERT_EQ(shown.size(), 300u);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(shown[i], i);

  shown.clear();
  bool thrown = false;
  {
    OrderedJobs jobs(4, 16, {}, &pool);
    // The shortage comes out in its turn: from Drain, or from the Add that
    // shows what is done by then, as the jobs happen to end.
    try {
      jobs.Add([&](road::RoadSlot&, bool) { return Shows(shown, 1); });
      jobs.Add([](road::RoadSlot&, bool) -> OrderedJobs::Outcome { throw std::bad_alloc(); });
      jobs.Add([&](road::RoadSlot&, bool) { return Shows(shown, 3); });
      jobs.Drain();
    } catch (const std::bad_alloc&) {
      thrown = true;
    }
    EXPECT_EQ(shown, std::vector<int>{1});
  }
  EXPECT_TRUE(thrown);
}

// Streams run on the adding thread, each once every result before it is
// shown; a pool that cannot start a thread leaves every job to that thread.
TEST(OrderedJobs, StreamsAndAPoolWithoutThreadsRunOnTheAddingThread) {
  const auto noThread = [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  for (const bool threads : {true, false}) {
    road::WorkerPool pool(4, threads ? road::WorkerPool::ThreadStarter{} : noThread);
    const auto adding = std::this_thread::get_id();
    std::vector<int> shown;
    int streamsElsewhere = 0;
    std::atomic<int> jobsElsewhere{0};
    {
      OrderedJobs jobs(4, 16, {}, &pool);
      for (int i = 0; i < 300; ++i) {
        jobs.Add([&, i](road::RoadSlot&, bool) -> OrderedJobs::Outcome {
          if (std::this_thread::get_id() != adding) ++jobsElsewhere;
          if (i % 10 != 3) return Shows(shown, i);
          return {{},
                  [&, i]() -> OrderedJobs::Show {
                    if (std::this_thread::get_id() != adding) ++streamsElsewhere;
                    if (shown.size() != std::size_t(i)) ++streamsElsewhere;
                    return [&, i] { shown.push_back(i); };
                  },
                  false};
        });
      }
    }
    EXPECT_EQ(streamsElsewhere, 0);
    if (!threads) {
      EXPECT_EQ(jobsElsewhere, 0);
    }
    ASSERT_EQ(shown.size(), 300u);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(shown[i], i);
  }
}

}  // namespace

namespace {

// A stop wakes the adding thread while it waits for a job that takes long:
// the hook (digestsum writes what it has shown) runs there, not on the waker.
// Flush then shows a result as soon as it is done, whatever the batch.
TEST(OrderedJobs, AWakeRunsTheHookOnTheAddingThreadWhileItWaits) {
  road::WorkerPool pool(4);
  std::promise<void> release, hookRan;
  std::shared_future<void> released = release.get_future().share();
  std::future<void> ran = hookRan.get_future();
  std::thread::id hookThread;
  std::vector<int> shown;
  {
    OrderedJobs jobs(2, 64, {}, &pool, 32);
    jobs.OnWake([&] {
      hookThread = std::this_thread::get_id();
      hookRan.set_value();
    });
    jobs.AddDone([&shown] { shown.push_back(0); });
    jobs.Add([&shown, released](road::RoadSlot&, bool) {
      released.wait();
      return Shows(shown, 1);
    });
    std::thread waker([&] {
      jobs.Wake();
      ran.wait();
      release.set_value();
    });
    jobs.Flush();
    waker.join();
    EXPECT_EQ(shown, (std::vector<int>{0, 1}));
  }
  EXPECT_EQ(hookThread, std::this_thread::get_id());
}

}  // namespace
