// window_first_pixel: how long a program takes to put a picture on the X display, seen from
// outside as a user sees it: the time until the first pixel of a given colour is on the
// screen (the root window read back through shared memory, as often as the server answers).
// The same measure serves any program, ours and its peers alike.
//
//   window_first_pixel [--enter-after PROMPT] RRGGBB INPUT -- COMMAND [ARG]...
//
// COMMAND runs in a process group of its own with INPUT already waiting on its standard
// input (a pipe that stays open). Without --enter-after the clock starts at fork and the
// figure is "start_ms". With it, the command's standard output is read until PROMPT has been
// written, then a line end is written to its input and the clock starts: "enter_ms". Either
// way the process group is sent SIGTERM once the pixel is seen and is waited for. One line
// on stdout: "<figure> <milliseconds>".
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto give_up_after = std::chrono::seconds(30);

[[noreturn]] void fail(const char* what, const char* why) {
  std::fprintf(stderr, "window_first_pixel: %s: %s\n", what, why);
  std::exit(1);
}

void usage() {
  std::fprintf(
      stderr,
      "usage: window_first_pixel [--enter-after PROMPT] RRGGBB INPUT -- COMMAND [ARG]...\n");
  std::exit(2);
}

// The root window's pixels, read back whole on each look.
class ScreenReader {
 public:
  explicit ScreenReader(Display* display) : display_(display) {
    const int screen = DefaultScreen(display);
    root_ = RootWindow(display, screen);
    if (!XShmQueryExtension(display))
      fail(DisplayString(display), "no MIT-SHM extension");
    image_ = XShmCreateImage(display, DefaultVisual(display, screen),
                             static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr,
                             &segment_, static_cast<unsigned>(DisplayWidth(display, screen)),
                             static_cast<unsigned>(DisplayHeight(display, screen)));
    if (image_ == nullptr || image_->bits_per_pixel != 32)
      fail(DisplayString(display), "needs a 24-bit screen of 32-bit pixels");
    segment_.shmid = shmget(
        IPC_PRIVATE,
        static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(image_->height),
        IPC_CREAT | 0600);
    if (segment_.shmid < 0)
      fail("shmget", std::strerror(errno));
    segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    segment_.readOnly = False;
    if (!XShmAttach(display, &segment_))
      fail("XShmAttach", "refused");
    XSync(display, False);
    // Gone with the last detach, even if this process is killed.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
  }
  ~ScreenReader() {
    XShmDetach(display_, &segment_);
    XDestroyImage(image_);
    shmdt(segment_.shmaddr);
  }
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;

  bool shows(std::uint32_t rgb) {
    if (!XShmGetImage(display_, root_, image_, 0, 0, AllPlanes))
      fail("XShmGetImage", "failed");
    for (int y = 0; y < image_->height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          image_->data + static_cast<std::ptrdiff_t>(y) * image_->bytes_per_line);
      for (int x = 0; x < image_->width; ++x) {
        if ((row[x] & 0xffffffu) == rgb)
          return true;
      }
    }
    return false;
  }

 private:
  Display* display_;
  Window root_{};
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
};

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      fail("writing the command's input", std::strerror(errno));
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Reads `fd` until `text` has gone by.
void await_text(int fd, std::string_view text) {
  std::string tail;
  char buffer[4096];
  while (true) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      fail("waiting for the prompt", "the command's output ended");
    tail.append(buffer, static_cast<std::size_t>(n));
    if (tail.find(text) != std::string::npos)
      return;
    if (tail.size() > text.size())
      tail.erase(0, tail.size() - text.size());
  }
}

// Escapes in INPUT and PROMPT: "\n" is a line end, "\\" a backslash.
std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      ++i;
      out += text[i] == 'n' ? '\n' : text[i];
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  std::string prompt;
  const bool after_prompt = argc > arg && std::strcmp(argv[arg], "--enter-after") == 0;
  if (after_prompt) {
    if (argc <= arg + 1)
      usage();
    prompt = unescape(argv[arg + 1]);
    arg += 2;
  }
  if (argc < arg + 4 || std::strcmp(argv[arg + 2], "--") != 0)
    usage();
  char* end = nullptr;
  const auto rgb = static_cast<std::uint32_t>(std::strtoul(argv[arg], &end, 16));
  if (*end != '\0' || std::strlen(argv[arg]) != 6)
    usage();
  const std::string input = unescape(argv[arg + 1]);
  char** command = argv + arg + 3;

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    fail("cannot open display", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(unset)");
  ScreenReader screen(display);
  if (screen.shows(rgb))
    fail("the colour is on the screen already", argv[arg]);

  int to_child[2];
  int from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0)
    fail("pipe", std::strerror(errno));
  write_all(to_child[1], input);  // a pipe holds this much before anyone reads

  Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child < 0)
    fail("fork", std::strerror(errno));
  if (child == 0) {
    setpgid(0, 0);
    dup2(to_child[0], STDIN_FILENO);
    // Our standard output carries the figure alone.
    const int output = after_prompt ? from_child[1] : open("/dev/null", O_WRONLY);
    dup2(output, STDOUT_FILENO);
    close(to_child[0]);
    close(to_child[1]);
    close(from_child[0]);
    close(from_child[1]);
    execvp(command[0], command);
    std::fprintf(stderr, "window_first_pixel: %s: %s\n", command[0], std::strerror(errno));
    _exit(127);
  }
  setpgid(child, child);
  close(to_child[0]);
  close(from_child[1]);
  if (after_prompt) {
    await_text(from_child[0], prompt);
    start = Clock::now();
    write_all(to_child[1], "\n");
  }

  while (!screen.shows(rgb)) {
    if (Clock::now() - start > give_up_after) {
      kill(-child, SIGKILL);
      waitpid(child, nullptr, 0);
      fail(command[0], "the colour never appeared");
    }
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("%s %.2f\n", after_prompt ? "enter_ms" : "start_ms", ms);
  std::fflush(stdout);

  kill(-child, SIGTERM);
  close(to_child[1]);
  close(from_child[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return 0;  // the connection closes with the process, after the screen reader lets go
}
