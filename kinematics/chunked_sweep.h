// The sweep cut into chunks of consecutive rows that worker threads compute while the
// calling thread consumes the finished ones in sweep order. The angles still come from
// one run of repeated additions, every row from pin_position, the DOMAIN lines of each
// chunk reach the error stream in order before the chunk is consumed, and the sweep state
// ends as after one sequential sweep: what a consumer sees is the sequential sweep's.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kinematics/pin_position.h"
#include "kinematics/sweep_state.h"

namespace gudgeon {

struct SweepChunk {
  std::int64_t first_row = 0;      // sweep index of angles[0]
  std::vector<double> angles;      // degrees; the chunk's rows in order
  std::array<double, 2> before{};  // degrees; the rows just before, the nearer last
  int before_count = 0;            // how many of `before` exist: 0 to 2
};

// A fixed set of threads running tasks in any order; joined when destroyed.
class SweepWorkers {
 public:
  explicit SweepWorkers(unsigned threads);
  ~SweepWorkers();
  SweepWorkers(const SweepWorkers&) = delete;
  SweepWorkers& operator=(const SweepWorkers&) = delete;
  void submit(std::function<void()> task);

 private:
  struct Shared;
  std::unique_ptr<Shared> shared_;
};

// Threads worth using for sweeps on this machine: its cores, at most 8, at least 1.
unsigned sweep_threads();

// Rows per chunk: at most about 1 MiB of report text, so that memory stays a few MiB
// whatever the sweep's length, and small enough that a sweep of a few chunks' length
// still gives every thread two.
std::int64_t sweep_chunk_rows(double angle_step, unsigned threads);

// make(chunk, scratch, chunk_err) -> Result runs on a worker with its own sweep state and
// error stream; use(result, err_text) runs on the calling thread in sweep order, after
// err_text has gone to `err`. With threads <= 1 everything runs on the calling thread.
template <typename Result, typename Make, typename Use>
void run_sweep_in_chunks(const Parameters& parameters, SweepState& sweep, std::ostream& err,
                         unsigned threads, std::int64_t chunk_rows, Make&& make, Use&& use) {
  struct Output {
    Result result;
    std::string err_text;
    SweepState after;
  };
  auto compute = [&make](const SweepChunk& chunk) {
    Output output;
    std::ostringstream chunk_err;
    output.result = make(chunk, output.after, static_cast<std::ostream&>(chunk_err));
    output.err_text = std::move(chunk_err).str();
    return output;
  };
  SweepState last;
  auto consume = [&](Output& output) {
    if (!output.err_text.empty())
      err << output.err_text;
    use(output.result, std::string_view(output.err_text));
    last = output.after;
  };

  // Threads start only once a sweep has more than one chunk: short sweeps cost nothing.
  std::unique_ptr<SweepWorkers> workers;
  const std::size_t max_in_flight = static_cast<std::size_t>(threads) + 1;
  std::deque<std::future<Output>> in_flight;
  auto dispatch = [&](SweepChunk chunk, bool more_to_come) {
    if (!workers && threads > 1 && more_to_come)
      workers = std::make_unique<SweepWorkers>(threads);
    if (!workers) {
      Output output = compute(chunk);
      consume(output);
      return;
    }
    if (in_flight.size() >= max_in_flight) {
      Output output = in_flight.front().get();
      in_flight.pop_front();
      consume(output);
    }
    auto task = std::make_shared<std::packaged_task<Output()>>(
        [&compute, chunk = std::move(chunk)] { return compute(chunk); });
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
    Output output = in_flight.front().get();
    consume(output);
  }
  sweep.crank_angle = angle;
  sweep.sin_angle = last.sin_angle;
  sweep.cos_angle = last.cos_angle;
}

}  // namespace gudgeon
