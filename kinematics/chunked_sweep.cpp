#include "kinematics/chunked_sweep.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace gudgeon {

struct SweepWorkers::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> tasks;
  bool stopping = false;
  std::vector<std::thread> threads;

  void serve() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return stopping || !tasks.empty(); });
        if (tasks.empty())
          return;
        task = std::move(tasks.front());
        tasks.pop_front();
      }
      task();
    }
  }
};

SweepWorkers::SweepWorkers(unsigned threads) : shared_(std::make_unique<Shared>()) {
  for (unsigned i = 0; i < threads; ++i)
    shared_->threads.emplace_back([shared = shared_.get()] { shared->serve(); });
}

SweepWorkers::~SweepWorkers() {
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
  }
  shared_->wake.notify_all();
  for (std::thread& thread : shared_->threads)
    thread.join();
}

void SweepWorkers::submit(std::function<void()> task) {
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->tasks.push_back(std::move(task));
  }
  shared_->wake.notify_one();
}

std::int64_t sweep_chunk_rows(double angle_step, unsigned threads) {
  constexpr double fewest = 4096;
  constexpr double most = 36'000;  // 29-byte rows: just under 1 MiB
  const double rows = (sweep_end_deg - sweep_start_deg) / angle_step + 1;  // about
  return static_cast<std::int64_t>(std::clamp(rows / (2.0 * std::max(threads, 1u)), fewest, most));
}

unsigned sweep_threads() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

}  // namespace gudgeon
