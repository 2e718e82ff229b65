// Where formatted output goes: blocks of bytes handed over in order. The formatters of
// kinematics/ write to one of these and never to a file themselves, so that the file's
// safety (a temporary file, then rename) stays with the machine underneath.
#pragma once

#include <string>
#include <string_view>

namespace gudgeon {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // False when the bytes could not be written; the formatter then stops.
  [[nodiscard]] virtual bool write(std::string_view bytes) = 0;
};

// Collects everything in memory; for tests and small outputs.
class StringSink final : public ByteSink {
 public:
  bool write(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
  std::string text;
};

}  // namespace gudgeon
