/*
 * Draws a percentage over itself on one terminal line and wipes it before other text passes
 * through ErasingBuffer, with shown_length_ telling both sides whether anything is there to wipe.
 */
#include "driver/report_progress.h"

#include <algorithm>
#include <utility>

namespace gudgeon {

ProgressLine::ProgressLine(std::ostream& terminal, std::string what, std::int64_t total_rows,
                           std::function<Clock::time_point()> now)
    : terminal_(terminal),
      what_(std::move(what)),
      total_rows_(std::max<std::int64_t>(total_rows, 1)),
      now_(std::move(now)),
      started_(now_()) {}

void ProgressLine::rows_written(std::int64_t rows) {
  // The wait counts from construction and is tested only while nothing is shown, so a line erased
  // after it has passed returns at the next update.
  if (shown_length_ == 0 && now_() - started_ < quiet_time)
    return;
  // The total may be an estimate, so the share is clamped: 50 rows of 361 give 13, and 370 of 361
  // give 100, not 102.
  const auto percent = static_cast<int>(std::clamp<std::int64_t>(100 * rows / total_rows_, 0, 100));
  if (shown_length_ != 0 && percent == shown_percent_)
    return;
  // The percentage only grows, so each text covers the one before.
  const std::string text = what_ + " " + std::to_string(percent) + "%";
  terminal_ << '\r' << text << std::flush;
  shown_length_ = text.size();
  shown_percent_ = percent;
}

void ProgressLine::erase() {
  if (shown_length_ == 0)
    return;
  terminal_ << '\r' << std::string(shown_length_, ' ') << '\r' << std::flush;
  shown_length_ = 0;
}

ErasingBuffer::int_type ErasingBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof()))
    return traits_type::not_eof(c);
  line_.erase();
  return target_.sputc(traits_type::to_char_type(c));
}

std::streamsize ErasingBuffer::xsputn(const char* text, std::streamsize count) {
  line_.erase();
  return target_.sputn(text, count);
}

}  // namespace gudgeon
