#include "platform/present/sdl/window_presenter.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <setjmp.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/console/keyboard.h"
#include "platform/present/sdl/window_input.h"
#include "platform/present/sdl/window_layout.h"
#include "platform/present/sdl/x11_picture.h"
#include "platform/present/window_module.h"
#include "platform/vga/vga.h"

namespace gudgeon {
namespace {

constexpr char window_title[] = "gudgeon";

// Without an X connection to wait on (Wayland), the wait sleeps in steps this short, so
// that neither events nor keys typed on standard input wait longer than this.
constexpr std::chrono::milliseconds longest_blind_wait{10};

bool is_set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Only the desktops that are there: an unreachable X display then fails plainly instead
// of falling through to a Wayland probe that complains on stderr, a console framebuffer
// driver that would take over the terminal, or the offscreen driver.
std::string desktop_video_drivers() {
  std::string drivers;
  if (is_set("DISPLAY"))
    drivers = "x11";
  if (is_set("WAYLAND_DISPLAY"))
    drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

// What the adapter's digital-to-analogue converter makes of a 6-bit palette component.
Uint8 widen(std::uint32_t six_bit) {
  const std::uint32_t c = six_bit & 0x3F;
  return static_cast<Uint8>(c << 2 | c >> 4);
}

SDL_Rect to_sdl(const SurfaceRect& r) {
  return {r.x, r.y, r.w, r.h};
}

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using WindowHandle = std::unique_ptr<SDL_Window, WindowDeleter>;
using SurfaceHandle = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Set by Xlib, from inside whatever call found the connection to the display broken (the
// server died or was killed, an ssh tunnel dropped). Xlib's own handling ends the process;
// here the call returns instead, and from then on nothing may use the connection again.
std::atomic<bool> display_lost{false};

// While SDL shuts down: where a broken connection goes back to. SDL's second connection
// has Xlib's own exit handler, which would end the process with exit code 1 after every
// file was written; that status must stay the run's.
sigjmp_buf quit_interrupted;
volatile sig_atomic_t quitting = 0;

extern "C" int on_x_io_error(Display*) {
  display_lost = true;
  // Only C frames (Xlib's, SDL's) lie between here and the jump's target, and SDL is not
  // called again after it.
  if (quitting)
    siglongjmp(quit_interrupted, 1);
  return 0;
}

// Returning from this, rather than exiting, is what lets the failed call return.
extern "C" void on_x_io_error_exit(Display*, void*) {}

// Declared first in the presenter so that SDL shuts down after everything made with it.
// Not after the display was lost: shutting down talks to the server on a second
// connection that Xlib would still end the process for.
struct VideoSubsystem {
  VideoSubsystem() = default;
  VideoSubsystem(const VideoSubsystem&) = delete;
  VideoSubsystem& operator=(const VideoSubsystem&) = delete;
  ~VideoSubsystem() {
    if (display_lost)
      return;
    // The server can die at any moment, during the shutdown too.
    if (sigsetjmp(quit_interrupted, 0) == 0) {
      quitting = 1;
      SDL_Quit();
    }
    quitting = 0;
  }
};

std::optional<MouseButton> button_of(Uint8 sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return MouseButton::left;
    case SDL_BUTTON_RIGHT:
      return MouseButton::right;
    case SDL_BUTTON_MIDDLE:
      return MouseButton::middle;
    default:
      return std::nullopt;
  }
}

class WindowPresenter final : public Presenter {
 public:
  WindowPresenter(Vga& vga, MouseDriver& mouse, ConsoleKeyboard& keyboard)
      : vga_(vga), keyboard_(keyboard), input_(mouse, keyboard) {}
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;
  ~WindowPresenter() override;

  // The window is made now, hidden, and only shown when graphics mode begins: the
  // graphics phase then starts without the cost of creating it, and the X connection is
  // known (and its loss handled) from the first moment a window could be on the screen.
  void prepare() { open_window(Visibility::hidden); }

  void video_mode_changed(std::int16_t mode) override {
    if (lost_)
      return;
    if (mode == video_mode_graphics)
      show_window();
    else if (mode == video_mode_text && window_)
      close_window();
    notice_loss();
  }

  void wait_for_input(std::chrono::milliseconds timeout) override;

  void cursor_visibility_changed(bool visible) override {
    cursor_visible_ = visible;
    if (lost_)
      return;
    if (SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE) < 0)
      report_failure("the pointer cannot be shown or hidden");
    notice_loss();
  }

  void cursor_moved(std::int16_t x_px, std::int16_t y_px) override {
    // Never pull the pointer out of another window the user is working in.
    if (lost_ || !window_ || SDL_GetMouseFocus() != window_.get())
      return;
    const WindowPoint at = to_window(input_.layout(), x_px, y_px);
    SDL_WarpMouseInWindow(window_.get(), at.x, at.y);
    notice_loss();
  }

 private:
  enum class Visibility { hidden, shown };
  void open_window(Visibility visibility);
  void show_window();
  void close_window();
  bool deliver_events();
  void wait_until_input(std::chrono::milliseconds timeout);
  SDL_Surface* relayout();
  bool make_converted(const SDL_Surface& surface);
  void present();
  bool present_through_server();
  void handle(const SDL_Event& event);
  bool exposure_needs_repaint() const;
  void notice_loss();
  void report_failure(std::string_view what);

  VideoSubsystem video_;
  Vga& vga_;
  ConsoleKeyboard& keyboard_;
  WindowInput input_;
  WindowHandle window_;
  SurfaceHandle indexed_;    // the framebuffer's indices with the palette, as SDL sees them
  SurfaceHandle converted_;  // the same in the window surface's format, not yet scaled
  // On a local X server, the image the server enlarges; SDL's window surface is never made.
  std::unique_ptr<X11Picture> picture_;
  std::optional<std::uint64_t> presented_generation_;
  // The window's X connection, on which a wait blocks together with standard input.
  Display* x11_display_ = nullptr;
  // The request number of the last present, and the number of the last request the server
  // had done when it sent the X event now being handled: damage reported before the
  // present was done is repaired by it already.
  std::optional<unsigned long> present_serial_;
  unsigned long event_serial_ = 0;
  bool event_serial_known_ = false;
  bool repaint_ = false;
  bool shown_ = false;
  bool cursor_visible_ = false;
  bool failure_told_ = false;
  // Set once the first wait or call after the display was lost saw it; SDL is not called again.
  bool lost_ = false;
  std::string open_failure_;  // why the window could not be made, told when it is wanted
};

WindowPresenter::~WindowPresenter() {
  if (lost_) {
    // The window cannot be destroyed without the server, and SDL keeps it listed; the
    // surfaces of the screen image are memory alone and go as usual.
    (void)window_.release();
    if (picture_)
      picture_->forget_display();
    // Said last, after the closing line, where a terminal still shows it.
    std::cerr << "gudgeon: the connection to display " << named_display()
              << " was lost; the run ended as if the window had been closed\n"
              << std::flush;
  }
}

void WindowPresenter::open_window(Visibility visibility) {
  SDL_ClearError();  // so that a failure reports its own reason, not an older one
  int scale = 1;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    scale = initial_window_scale(usable.w, usable.h);
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                       (visibility == Visibility::hidden ? SDL_WINDOW_HIDDEN : 0);
  window_.reset(SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 graphics_width_px * scale, graphics_height_px * scale, flags));
  if (!window_) {
    open_failure_ = SDL_GetError();
    return;
  }
  shown_ = visibility == Visibility::shown;
  SDL_SetWindowMinimumSize(window_.get(), graphics_width_px, graphics_height_px);
  SDL_SysWMinfo system{};
  SDL_VERSION(&system.version);
  if (SDL_GetWindowWMInfo(window_.get(), &system) == SDL_TRUE &&
      system.subsystem == SDL_SYSWM_X11) {
    x11_display_ = system.info.x11.display;
    XSetIOErrorExitHandler(x11_display_, on_x_io_error_exit, nullptr);
    picture_ = X11Picture::make(x11_display_, system.info.x11.window, graphics_width_px,
                                graphics_height_px);
  }
  if (!indexed_) {
    indexed_.reset(SDL_CreateRGBSurfaceWithFormat(0, graphics_width_px, graphics_height_px, 8,
                                                  SDL_PIXELFORMAT_INDEX8));
    if (!indexed_)
      report_failure("the screen image cannot be allocated");
  }
  if (SDL_ShowCursor(cursor_visible_ ? SDL_ENABLE : SDL_DISABLE) < 0)
    report_failure("the pointer cannot be shown or hidden");
  // The first writes into fresh images cost more than all later copies into them: paid
  // here, while the window is still hidden, not by the first picture.
  if (SDL_Surface* surface = relayout(); surface != nullptr && make_converted(*surface)) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_FillRect(converted_.get(), nullptr, 0);
  }
  presented_generation_.reset();
  present_serial_.reset();
}

void WindowPresenter::show_window() {
  if (!window_ && open_failure_.empty())
    open_window(Visibility::shown);
  if (!window_) {
    SDL_SetError("%s", open_failure_.c_str());
    report_failure("the window cannot be opened");
    // Nothing but the console can end the run now, so its end must count as Esc again.
    keyboard_.set_end_of_input(EndOfInput::escape);
    return;
  }
  if (!shown_) {
    // SDL waits for the window to be mapped with no way out, and on a connection that is
    // already gone it can wait for ever: ask the server first, so that a loss is known.
    if (x11_display_ != nullptr)
      XSync(x11_display_, False);
    if (display_lost)
      return;
    SDL_ShowWindow(window_.get());
    shown_ = true;
    relayout();
  }
}

void WindowPresenter::close_window() {
  x11_display_ = nullptr;
  picture_.reset();
  converted_.reset();
  window_.reset();
  shown_ = false;
  presented_generation_.reset();
  present_serial_.reset();
  repaint_ = false;
  // Whatever the closed window still had queued belongs to it, not to a later one.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// The display is gone: the window with it, so the run goes on as if it had been closed.
void WindowPresenter::notice_loss() {
  if (lost_ || !display_lost)
    return;
  lost_ = true;
  x11_display_ = nullptr;
  keyboard_.set_end_of_input(EndOfInput::escape);
  input_.close_requested();
}

// The layout for the window's size and, on SDL's way of drawing, the window surface, new
// after every resize (null on the server's way, or when there is none).
SDL_Surface* WindowPresenter::relayout() {
  int window_width = 0;
  int window_height = 0;
  SDL_GetWindowSize(window_.get(), &window_width, &window_height);
  if (picture_) {
    int width_px = 0;
    int height_px = 0;
    SDL_GetWindowSizeInPixels(window_.get(), &width_px, &height_px);
    input_.set_layout(layout_window(width_px, height_px, window_width, window_height));
    return nullptr;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (surface == nullptr) {
    report_failure("the window surface cannot be obtained");
    return nullptr;
  }
  input_.set_layout(layout_window(surface->w, surface->h, window_width, window_height));
  return surface;
}

// The image in the window surface's format, made again when that format changes.
bool WindowPresenter::make_converted(const SDL_Surface& surface) {
  if (converted_ && converted_->format->format == surface.format->format)
    return true;
  converted_.reset(SDL_CreateRGBSurfaceWithFormat(0, graphics_width_px, graphics_height_px,
                                                  surface.format->BitsPerPixel,
                                                  surface.format->format));
  if (!converted_ || SDL_SetSurfaceBlendMode(converted_.get(), SDL_BLENDMODE_NONE) != 0) {
    converted_.reset();
    report_failure("the screen image cannot be converted");
    return false;
  }
  return true;
}

void WindowPresenter::present() {
  presented_generation_ = vga_.generation();
  repaint_ = false;
  if (x11_display_ != nullptr)
    present_serial_ = NextRequest(x11_display_);
  SDL_ClearError();
  if (picture_) {
    if (present_through_server())
      return;
    // A scale beyond what the server can enlarge exactly: SDL's window surface from now on.
    picture_.reset();
  }
  SDL_Surface* surface = indexed_ ? relayout() : nullptr;
  if (surface == nullptr)
    return;

  std::array<SDL_Color, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::uint32_t bbggrr = vga_.palette()[i];
    colours[i] = {widen(bbggrr), widen(bbggrr >> 8), widen(bbggrr >> 16), SDL_ALPHA_OPAQUE};
  }
  if (SDL_SetPaletteColors(indexed_->format->palette, colours.data(), 0,
                           static_cast<int>(colours.size())) != 0) {
    report_failure("the palette cannot be set");
    return;
  }
  if (SDL_LockSurface(indexed_.get()) != 0) {
    report_failure("the screen image cannot be written");
    return;
  }
  const std::uint8_t* from = vga_.pixels().data();
  auto* to = static_cast<std::uint8_t*>(indexed_->pixels);
  for (int row = 0; row < graphics_height_px; ++row)
    std::memcpy(to + row * indexed_->pitch, from + row * graphics_width_px, graphics_width_px);
  SDL_UnlockSurface(indexed_.get());

  // SDL cannot convert from indices and scale in one blit, so it converts at 1x first and
  // then stretches within one format, which is an exact nearest-pixel copy.
  if (!make_converted(*surface))
    return;
  if (SDL_BlitSurface(indexed_.get(), nullptr, converted_.get(), nullptr) != 0) {
    report_failure("the screen image cannot be converted");
    return;
  }

  const WindowLayout& layout = input_.layout();
  std::vector<SDL_Rect> bars;
  for (const SurfaceRect& bar : letterbox_bars(layout))
    bars.push_back(to_sdl(bar));
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  SDL_Rect image = to_sdl(image_rect(layout));
  if ((!bars.empty() &&
       SDL_FillRects(surface, bars.data(), static_cast<int>(bars.size()), black) != 0) ||
      SDL_BlitScaled(converted_.get(), nullptr, surface, &image) != 0 ||
      SDL_UpdateWindowSurface(window_.get()) != 0) {
    report_failure("the window cannot be drawn");
  }
}

// The framebuffer through the palette into the server's image at 1x; the server scales it.
bool WindowPresenter::present_through_server() {
  relayout();
  if (!nearest_pixel_sampling(input_.layout().scale))
    return false;
  std::array<std::uint32_t, 256> pixel_of{};
  // As SDL's palette would show the indices beyond the sixteen colours.
  pixel_of.fill(picture_->pixel(0xFF, 0xFF, 0xFF));
  for (std::size_t i = 0; i < 16; ++i) {
    const std::uint32_t bbggrr = vga_.palette()[i];
    pixel_of[i] = picture_->pixel(widen(bbggrr), widen(bbggrr >> 8), widen(bbggrr >> 16));
  }
  const std::uint8_t* from = vga_.pixels().data();
  for (int y = 0; y < graphics_height_px; ++y) {
    const std::span<std::uint32_t> to = picture_->row(y);
    for (std::size_t x = 0; x < to.size(); ++x)
      to[x] = pixel_of[*from++];
  }
  return picture_->send(input_.layout());
}

void WindowPresenter::wait_for_input(std::chrono::milliseconds timeout) {
  if (lost_)
    return;
  // Events first, so that the exposure of a window just shown is known to be covered by
  // the present that follows and the first frame is sent once, not twice.
  bool delivered = deliver_events();
  // Only here: the program never waits half-way through changing the screen, so what is
  // shown is always a finished picture.
  if (!lost_ && window_ && shown_ && (repaint_ || presented_generation_ != vga_.generation()))
    present();
  notice_loss();
  if (!lost_ && !delivered && timeout.count() != 0) {
    wait_until_input(timeout);
    delivered = deliver_events();
    if (!lost_ && window_ && shown_ && repaint_)
      present();
    notice_loss();
  }
}

bool WindowPresenter::deliver_events() {
  bool delivered = false;
  SDL_Event event;
  while (!lost_ && SDL_PollEvent(&event) == 1) {
    delivered = true;
    handle(event);
    notice_loss();
  }
  notice_loss();
  return delivered;
}

// Not SDL_WaitEventTimeout: while it blocks with a window open, SDL 2.26 answers every
// event with a wake-up message to the window over a second X connection, and when the
// window is destroyed right after (a click that ends the run) that message can reach the
// server late and make Xlib end the process with a BadWindow error. Nor can SDL wake on
// standard input. So the wait is one poll on the X connection and standard input.
void WindowPresenter::wait_until_input(std::chrono::milliseconds timeout) {
  if (keyboard_.key_waiting())
    return;
  if (x11_display_ == nullptr) {
    const auto step =
        timeout.count() < 0 ? longest_blind_wait : std::min(timeout, longest_blind_wait);
    SDL_Delay(static_cast<Uint32>(step.count()));
    return;
  }
  // Requests still buffered go out first, and events Xlib has already read count too.
  if (XPending(x11_display_) > 0 || display_lost)
    return;
  // Without a time limit when asked: the X connection brings every pointer, button, key
  // and window event and reports the server's end; standard input brings the console's
  // keys; every signal the program handles does its work in its handler.
  std::array<pollfd, 2> sources{
      {{ConnectionNumber(x11_display_), POLLIN, 0}, {keyboard_.wait_descriptor(), POLLIN, 0}}};
  const nfds_t count = sources[1].fd >= 0 ? 2 : 1;
  const int timeout_ms = timeout.count() < 0 ? -1 : static_cast<int>(timeout.count());
  while (poll(sources.data(), count, timeout_ms) < 0 && errno == EINTR && timeout_ms < 0) {
  }
}

// Whether the window must be drawn again for a window event: not for the exposure that
// showing the window causes, when the present after it has replaced every pixel already.
bool WindowPresenter::exposure_needs_repaint() const {
  if (!present_serial_ || !event_serial_known_)
    return true;
  // Serials count up from the connection's start and are compared as the server's order.
  return static_cast<long>(event_serial_ - *present_serial_) >= 0;
}

void WindowPresenter::handle(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT && event.type != SDL_WINDOWEVENT)
    event_serial_known_ = false;
  switch (event.type) {
    case SDL_SYSWMEVENT:
      // SDL hands over each X event just before the events it makes of it.
      if (event.syswm.msg != nullptr && event.syswm.msg->subsystem == SDL_SYSWM_X11) {
        event_serial_ = event.syswm.msg->msg.x11.event.xany.serial;
        event_serial_known_ = true;
      }
      break;
    case SDL_MOUSEMOTION:
      input_.pointer_at(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (const std::optional<MouseButton> button = button_of(event.button.button)) {
        input_.button_changed(*button, event.type == SDL_MOUSEBUTTONDOWN, event.button.x,
                              event.button.y);
      }
      break;
    case SDL_KEYDOWN:
      input_.key_pressed(event.key.keysym.sym);
      break;
    case SDL_QUIT:
      input_.close_requested();
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          input_.close_requested();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // Pointer events later in this batch already need the new layout.
          if (window_)
            relayout();
          repaint_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          repaint_ = repaint_ || exposure_needs_repaint();
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void WindowPresenter::report_failure(std::string_view what) {
  if (failure_told_)
    return;
  failure_told_ = true;
  const std::string_view why = SDL_GetError();
  std::cerr << "gudgeon: " << what << (why.empty() ? "" : " (") << why << (why.empty() ? "" : ")")
            << "; the plot is drawn off screen, press Esc to end the run\n"
            << std::flush;
}

}  // namespace

std::unique_ptr<Presenter> open_window_presenter(Vga& vga, MouseDriver& mouse,
                                                 ConsoleKeyboard& keyboard, std::string& why_not) {
  // Before SDL connects: a broken connection is then never Xlib's reason to exit.
  XSetIOErrorHandler(on_x_io_error);
  // The program handles SIGINT, SIGTERM and SIGHUP itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window surface needs no OpenGL, whose loading would cost hundreds of milliseconds.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Closing the window is one request, not a window event and a quit event.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The window takes keys, never text, so it needs no compose sequences; without this, the
  // input method parses the locale's whole table of them, half the CPU of opening a window.
  setenv("XCOMPOSEFILE", "/dev/null", 1);
  // Without a session bus, SDL's D-Bus client would try to start one (dbus-launch, a fork and
  // exec from a process of dozens of libraries) for features a plot needs none of: an input
  // method and keeping the screen saver away. An address of no known kind fails at once.
  if (!is_set("DBUS_SESSION_BUS_ADDRESS"))
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  const std::string drivers = desktop_video_drivers();
  if (!drivers.empty())
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());

  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    why_not = SDL_GetError();
    SDL_Quit();
    // SDL only says the driver is not available; the connection itself says why.
    if (const char* display_name = std::getenv("DISPLAY")) {
      errno = 0;
      Display* probe = XOpenDisplay(display_name);
      if (probe != nullptr)
        XCloseDisplay(probe);
      else if (errno != 0)
        why_not = std::strerror(errno);
    }
    return nullptr;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string_view name = driver != nullptr ? driver : "";
  if (name.empty() || name == "offscreen" || name == "dummy") {
    why_not = name.empty() ? std::string("no video driver")
                           : "only the " + std::string(name) + " video driver";
    SDL_Quit();
    return nullptr;
  }
  // The serials of X events, to tell which exposures a present has repaired already.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  auto presenter = std::make_unique<WindowPresenter>(vga, mouse, keyboard);
  presenter->prepare();
  return presenter;
}

}  // namespace gudgeon
