// The report's content: the three parameters and one row per sweep step, with CR LF line
// ends on every platform, formatted chunk by chunk on the sweep's threads into a byte sink.
// driver/report_file.h puts it into the file.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "kinematics/byte_sink.h"
#include "kinematics/chunked_sweep.h"
#include "kinematics/sweep_state.h"

namespace gudgeon {

// Told, after each chunk has gone to the sink, how many rows are written so far.
using ReportProgress = std::function<void(std::int64_t rows_written)>;

// The report as one consumer of a sweep that others may share: the head goes to the sink
// when this is made, the rows chunk by chunk as the sweep hands them over.
class ReportRows final : public SweepConsumerOf<std::string> {
 public:
  ReportRows(ByteSink& sink, const Parameters& parameters, ReportProgress progress = {});
  // False once the sink has refused a block; nothing more is written then.
  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] std::size_t bytes_per_row() const override { return 29; }

 protected:
  std::string make_result(const SweepChunkRows& chunk) const override;
  void use_result(std::string& rows, std::int64_t row_count) override;

 private:
  ByteSink& sink_;
  ReportProgress progress_;
  bool ok_ = true;
  std::atomic<bool> refused_{false};  // ok_ for the workers
  std::int64_t rows_done_ = 0;
};

// Formats the whole report into `sink` from a sweep of its own, the DOMAIN lines to `err`;
// false as soon as the sink refuses a block.
[[nodiscard]] bool format_report(ByteSink& sink, const Parameters& parameters, SweepState& sweep,
                                 std::ostream& err, const ReportProgress& progress = {},
                                 const SweepThreads& threads = {});

}  // namespace gudgeon
