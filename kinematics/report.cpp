#include "kinematics/report.h"

#include <cstdio>
#include <ostream>
#include <string>

#include "kinematics/pin_position.h"

namespace gudgeon {
namespace {

// Rows are gathered into blocks so that the sink sees few, large writes.
class BlockWriter {
 public:
  explicit BlockWriter(ByteSink& sink) : sink_(sink) { block_.reserve(block_bytes); }

  bool put(const char* text) {
    block_.append(text);
    return spill_if_full();
  }

  template <typename... Values>
  bool print(const char* format, Values... values) {
    char line[256];
    const int length = std::snprintf(line, sizeof line, format, values...);
    if (length < 0)
      return ok_ = false;
    if (static_cast<std::size_t>(length) < sizeof line) {
      block_.append(line, static_cast<std::size_t>(length));
    } else {  // only for values of hundreds of digits
      std::string wide(static_cast<std::size_t>(length) + 1, '\0');
      std::snprintf(wide.data(), wide.size(), format, values...);
      block_.append(wide.data(), static_cast<std::size_t>(length));
    }
    return spill_if_full();
  }

  bool finish() { return spill(); }

 private:
  static constexpr std::size_t block_bytes = 1 << 16;

  bool spill_if_full() { return block_.size() < block_bytes || spill(); }
  bool spill() {
    ok_ = ok_ && (block_.empty() || sink_.write(block_));
    block_.clear();
    return ok_;
  }

  ByteSink& sink_;
  std::string block_;
  bool ok_ = true;
};

}  // namespace

// Every line of the file ends in CR LF, as a DOS text-mode stream writes it.
bool format_report(ByteSink& sink, const Parameters& parameters, SweepState& sweep,
                   std::ostream& err) {
  BlockWriter out(sink);
  bool ok = out.put("Gudgeon Pin Position\r\n") &&
            out.print("Connecting rod length = %.4lf\r\n", parameters.rod_length) &&
            out.print("Crank throw = %.4lf\r\n", parameters.crank_radius) &&
            out.print("Angular increment = %.4lf deg\r\n\r\n", parameters.angle_step) &&
            out.put("A = crank angle (deg) (0=tdc,180=bdc)\r\n") &&
            out.put("X = gudgeon pin position (measured relative to crank center)\r\n") &&
            out.put("Z = gudgeon pin position (measured relative to tdc)\r\n\r\n") &&
            out.print("%9s%9s%9s\r\n\r\n", "A", "X", "Z");
  if (ok) {
    run_sweep(parameters, sweep, err, [&](double crank_angle, const PinPosition& position) {
      // After the first failure (a full disk) the remaining rows are not attempted.
      ok = ok &&
           out.print("%9.3lf%9.3lf%9.3lf\r\n", crank_angle, position.gudgeon_x, position.gudgeon_z);
    });
  }
  return out.finish() && ok;
}

}  // namespace gudgeon
