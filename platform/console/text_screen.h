// The console screen around the graphics phase: saved before the first prompt, given
// back, with the cursor where it stood, before the closing line.
#pragma once

namespace gudgeon {

class TextScreen {
 public:
  virtual ~TextScreen() = default;
  virtual void save() = 0;
  virtual void restore() = 0;
};

// Output that is not a terminal has no screen to keep: nothing is saved and nothing is
// written, so piped output carries no control sequences.
class DetachedTextScreen final : public TextScreen {
 public:
  void save() override {}
  void restore() override {}
};

}  // namespace gudgeon
