// One sweep, many consumers: the sweep cut into chunks of consecutive rows that worker
// threads compute once, each consumer making its own output of a chunk on the same worker,
// while the calling thread hands the finished chunks to the consumers in sweep order. The
// angles come from one run of repeated additions on the calling thread, every row from
// pin_position, and the sweep state ends as after one sequential sweep: what a consumer
// sees is the sequential sweep's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "kinematics/pin_position.h"
#include "kinematics/sweep_state.h"

namespace gudgeon {

// One sweep step as pin_position left it.
struct SweepRow {
  double crank_angle = 0.0;  // degrees
  PinPosition position;
  double sin_angle = 0.0;
  double cos_angle = 0.0;
};

struct SweepChunkRows {
  std::int64_t first_row = 0;        // sweep index of rows[0]
  std::span<const SweepRow> before;  // the rows just before (0 to 2), the nearer last
  std::span<const SweepRow> rows;
};

class SweepConsumer {
 public:
  // What a consumer makes of one chunk.
  struct Made {
    virtual ~Made() = default;
  };
  virtual ~SweepConsumer() = default;
  // On a worker thread, for chunks in any order and at the same time as other chunks:
  // must change nothing it shares.
  [[nodiscard]] virtual std::unique_ptr<Made> make(const SweepChunkRows& chunk) const = 0;
  // On the calling thread, in sweep order, once every DOMAIN line of the chunk is out.
  virtual void use(Made& made, std::int64_t rows) = 0;
  // About how many bytes a row of its output takes, so that chunks stay near 1 MiB.
  [[nodiscard]] virtual std::size_t bytes_per_row() const = 0;
};

// A consumer whose chunks are values of one type.
template <typename Result>
class SweepConsumerOf : public SweepConsumer {
 public:
  std::unique_ptr<Made> make(const SweepChunkRows& chunk) const final {
    return std::make_unique<Holder>(make_result(chunk));
  }
  void use(Made& made, std::int64_t rows) final {
    use_result(static_cast<Holder&>(made).result, rows);
  }

 protected:
  [[nodiscard]] virtual Result make_result(const SweepChunkRows& chunk) const = 0;
  virtual void use_result(Result& result, std::int64_t rows) = 0;

 private:
  struct Holder final : Made {
    explicit Holder(Result r) : result(std::move(r)) {}
    Result result;
  };
};

// How a sweep is spread over threads.
struct SweepThreads {
  unsigned threads = 1;         // workers; 1 computes everything on the calling thread
  std::int64_t chunk_rows = 0;  // rows per chunk; 0 picks by the step and the consumers
  // Called before each worker thread is started; a test makes it throw std::system_error
  // to see the sweep go on without that thread, as when the system refuses one.
  std::function<void(unsigned worker)> before_thread_start = {};
};

// Threads worth using for sweeps on a machine with `cpus` usable CPUs: all, at most 8.
[[nodiscard]] unsigned sweep_threads(unsigned cpus);

// Rows per chunk: at most about 1 MiB of output (`bytes_per_row`), so that memory stays a
// few MiB whatever the sweep's length, and small enough that a sweep of a few chunks'
// length still gives every thread two.
[[nodiscard]] std::int64_t sweep_chunk_rows(double angle_step, unsigned threads,
                                            std::size_t bytes_per_row);

// Runs one sweep for all `consumers`. Before a chunk is used, its DOMAIN lines go to
// `err` when it is given; returns how many there were in the whole sweep, so that a
// consumer with lines of its own to say can say them later. With one thread, or when no
// worker thread can be started, everything runs on the calling thread, with the same
// result.
std::int64_t run_chunked_sweep(const Parameters& parameters, SweepState& sweep,
                               const SweepThreads& threads,
                               std::span<SweepConsumer* const> consumers, std::ostream* err);

}  // namespace gudgeon
