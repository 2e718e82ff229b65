// What shows the adapter's screen and brings in the user's input: a window on a desktop,
// nothing at all on a machine without a display, a script in the simulator. It is the
// mouse driver's host and hears of every video mode change.
#pragma once

#include <cstdint>

#include "platform/mousedrv/mouse_driver.h"

namespace gudgeon {

class Presenter : public MouseHost {
 public:
  // Graphics mode opens the view, text mode closes it.
  virtual void video_mode_changed(std::int16_t mode) = 0;
};

}  // namespace gudgeon
