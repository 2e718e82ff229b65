// A byte sink that writes into an atomic file, so the formatters of kinematics/ never see
// the file itself.
#pragma once

#include <string_view>

#include "kinematics/byte_sink.h"
#include "platform/file/atomic_file.h"

namespace gudgeon {

class AtomicFileSink final : public ByteSink {
 public:
  explicit AtomicFileSink(AtomicFile& file) : file_(file) {}
  bool write(std::string_view bytes) override { return file_.write(bytes); }

 private:
  AtomicFile& file_;
};

}  // namespace gudgeon
