#include "kinematics/chunked_sweep.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

// A web build without thread support has the headers but no threads: it never starts one.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define GUDGEON_SWEEP_THREADS 0
#else
#define GUDGEON_SWEEP_THREADS 1
#endif

namespace gudgeon {
namespace {

// The angles of one chunk, as the calling thread generated them.
struct SweepChunk {
  std::int64_t first_row = 0;      // sweep index of angles[0]
  std::vector<double> angles;      // degrees
  std::array<double, 2> before{};  // degrees; the rows just before, the nearer last
  int before_count = 0;            // how many of `before` exist: 0 to 2
};

// What the consumers made of a chunk, with what the chunk's rows left behind.
struct ChunkOutput {
  std::vector<std::unique_ptr<SweepConsumer::Made>> made;  // one per consumer, in order
  std::int64_t rows = 0;
  std::int64_t domain_errors = 0;
  SweepState after;
};

SweepRow sweep_row(double crank_angle, const Parameters& parameters, SweepState& scratch,
                   std::int64_t& domain_errors) {
  SweepRow row;
  row.crank_angle = crank_angle;
  row.position = pin_position(crank_angle, parameters, scratch, domain_errors);
  row.sin_angle = scratch.sin_angle;
  row.cos_angle = scratch.cos_angle;
  return row;
}

ChunkOutput compute_chunk(const SweepChunk& chunk, const Parameters& parameters,
                          std::span<SweepConsumer* const> consumers) {
  ChunkOutput output;
  SweepState scratch;
  // The rows before belong to other chunks, and so do their DOMAIN lines.
  std::int64_t not_this_chunk = 0;
  std::array<SweepRow, 2> before;
  const auto before_count = static_cast<std::size_t>(chunk.before_count);
  for (std::size_t i = 0; i < before_count; ++i) {
    before[i] = sweep_row(chunk.before[2 - before_count + i], parameters, scratch, not_this_chunk);
  }
  std::vector<SweepRow> rows;
  rows.reserve(chunk.angles.size());
  for (const double angle : chunk.angles)
    rows.push_back(sweep_row(angle, parameters, scratch, output.domain_errors));
  output.rows = static_cast<std::int64_t>(rows.size());
  output.after = scratch;

  const SweepChunkRows view{chunk.first_row, std::span(before.data(), before_count), rows};
  output.made.reserve(consumers.size());
  for (const SweepConsumer* consumer : consumers)
    output.made.push_back(consumer->make(view));
  return output;
}

// A fixed set of threads running tasks in any order; joined when destroyed. Starts as
// many of the threads asked for as the system allows, perhaps none.
class SweepWorkers {
 public:
  SweepWorkers(unsigned threads, const std::function<void(unsigned)>& before_thread_start) {
#if GUDGEON_SWEEP_THREADS
    for (unsigned i = 0; i < threads; ++i) {
      try {
        if (before_thread_start)
          before_thread_start(i);
        threads_.emplace_back([this] { serve(); });
      } catch (const std::system_error&) {
        break;  // out of threads or of address space: the ones started will do
      }
    }
#else
    (void)threads;
    (void)before_thread_start;
#endif
  }
  ~SweepWorkers() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
      thread.join();
  }
  SweepWorkers(const SweepWorkers&) = delete;
  SweepWorkers& operator=(const SweepWorkers&) = delete;

  [[nodiscard]] std::size_t size() const {
    return threads_.size();
  }

  void submit(std::function<void()> task) {
    {
      const std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
  }

 private:
  void serve() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty())
          return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

unsigned sweep_threads(unsigned cpus) {
  return std::clamp(cpus, 1u, 8u);
}

std::int64_t sweep_chunk_rows(double angle_step, unsigned threads, std::size_t bytes_per_row) {
  constexpr double fewest = 4096;
  const double most =
      std::max(fewest, static_cast<double>(1 << 20) /
                           static_cast<double>(std::max<std::size_t>(bytes_per_row, 1)));
  const double rows = (sweep_end_deg - sweep_start_deg) / angle_step + 1;  // about
  return static_cast<std::int64_t>(std::clamp(rows / (2.0 * std::max(threads, 1u)), fewest, most));
}

std::int64_t run_chunked_sweep(const Parameters& parameters, SweepState& sweep,
                               const SweepThreads& threads,
                               std::span<SweepConsumer* const> consumers, std::ostream* err) {
  // The rows themselves count too: a worker holds them while the consumers make theirs.
  std::size_t bytes_per_row = sizeof(SweepRow);
  for (const SweepConsumer* consumer : consumers)
    bytes_per_row += consumer->bytes_per_row();
  const std::int64_t chunk_rows =
      threads.chunk_rows > 0
          ? threads.chunk_rows
          : sweep_chunk_rows(parameters.angle_step, threads.threads, bytes_per_row);

  std::int64_t domain_errors = 0;
  SweepState last;
  auto consume = [&](ChunkOutput& output) {
    if (err != nullptr)
      write_domain_errors(*err, output.domain_errors);
    domain_errors += output.domain_errors;
    for (std::size_t i = 0; i < consumers.size(); ++i)
      consumers[i]->use(*output.made[i], output.rows);
    last = output.after;
  };

  // Threads start only once a sweep has more than one chunk: short sweeps cost nothing.
  // Declared after everything their tasks use, so that those outlive the tasks.
  std::unique_ptr<SweepWorkers> workers;
  bool workers_tried = false;
  std::deque<std::future<ChunkOutput>> in_flight;
  auto dispatch = [&](SweepChunk chunk, bool more_to_come) {
    if (!workers_tried && threads.threads > 1 && more_to_come) {
      workers_tried = true;
      workers = std::make_unique<SweepWorkers>(threads.threads, threads.before_thread_start);
      if (workers->size() == 0)
        workers.reset();
    }
    if (!workers) {
      ChunkOutput output = compute_chunk(chunk, parameters, consumers);
      consume(output);
      return;
    }
    // The oldest chunk first: consumers see the sweep's order.
    if (in_flight.size() > workers->size()) {
      ChunkOutput output = in_flight.front().get();
      in_flight.pop_front();
      consume(output);
    }
    auto task = std::make_shared<std::packaged_task<ChunkOutput()>>(
        [&parameters, consumers, chunk = std::move(chunk)] {
          return compute_chunk(chunk, parameters, consumers);
        });
    in_flight.push_back(task->get_future());
    workers->submit([task] { (*task)(); });
  };

  SweepChunk chunk;
  std::array<double, 2> recent{};
  std::int64_t row = 0;
  double angle = sweep_start_deg;
  for (; angle <= sweep_end_deg; angle = advance_crank_angle(angle, parameters.angle_step)) {
    if (chunk.angles.empty()) {
      chunk.first_row = row;
      chunk.before_count = static_cast<int>(row < 2 ? row : 2);
      chunk.before = recent;
      chunk.angles.reserve(static_cast<std::size_t>(chunk_rows));
    }
    chunk.angles.push_back(angle);
    recent = {recent[1], angle};
    ++row;
    if (static_cast<std::int64_t>(chunk.angles.size()) == chunk_rows)
      dispatch(std::exchange(chunk, SweepChunk{}), true);
  }
  if (!chunk.angles.empty())
    dispatch(std::move(chunk), false);
  for (; !in_flight.empty(); in_flight.pop_front()) {
    ChunkOutput output = in_flight.front().get();
    consume(output);
  }
  sweep.crank_angle = angle;
  sweep.sin_angle = last.sin_angle;
  sweep.cos_angle = last.cos_angle;
  return domain_errors;
}

}  // namespace gudgeon
