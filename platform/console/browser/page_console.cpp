/*
 * Carries the program's streams and keys between C++ and the page's gudgeonConsole object. Output
 * collects in a put area or, for an unbuffered stream, goes straight to the page; input comes back
 * through calls that suspend the program until the page answers. Output flushes and both input
 * waits share one clock, which decides when a flush must also give the browser its thread.
 */
#include "platform/console/browser/page_console.h"

#include <emscripten.h>

// The JavaScript halves live in console.js, which the page loads before the program.
// clang-format off
EM_JS(void, page_console_write, (const char* bytes, int count), {
  gudgeonConsole.write(HEAPU8.subarray(bytes, bytes + count));
});
EM_ASYNC_JS(int, page_console_read_line, (char* into, int room), {
  return await gudgeonConsole.readTyped(HEAPU8.subarray(into, into + room));
});
EM_JS(int, page_console_take_key, (), { return gudgeonConsole.takeKey(); });
EM_JS(int, page_console_key_count, (), { return gudgeonConsole.keys.length; });
EM_JS(void, page_console_key_mode, (int on), { gudgeonConsole.setKeyMode(on !== 0); });
EM_JS(void, page_console_reset, (), { gudgeonConsole.reset(); });
EM_ASYNC_JS(void, page_console_wait, (int timeout_ms), {
  await gudgeonConsole.waitForInput(timeout_ms);
});
EM_ASYNC_JS(void, page_console_yield, (), {
  await new Promise((resolve) => setTimeout(resolve, 0));
});
// clang-format on

namespace gudgeon {
namespace {

// Long enough that yielding costs a long sweep nothing measurable, short enough that the
// progress line moves smoothly and a click on the page is answered at once.
constexpr double yield_after_ms = 50;
// Shared by all PageOutput streams and updated by the input waits too, since the browser has had
// its thread during those.
double last_yield_ms = 0;

}  // namespace

void PageOutput::drain() {
  const auto count = static_cast<int>(pptr() - pbase());
  if (count > 0)
    page_console_write(pbase(), count);
  // An unbuffered stream has a null put area and must keep it: setting one here would make it
  // buffered from its first flush on.
  if (pbase() != nullptr)
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

PageOutput::int_type PageOutput::overflow(int_type c) {
  drain();
  if (traits_type::eq_int_type(c, traits_type::eof()))
    return traits_type::not_eof(c);
  if (pbase() == nullptr) {
    const char byte = traits_type::to_char_type(c);
    page_console_write(&byte, 1);
  } else {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return c;
}

// Text that doesn't fit goes to the page directly, after the held bytes so that order is kept.
// With 4000 bytes held, 96 are free: a 200-byte write sends the 4000, then the 200.
std::streamsize PageOutput::xsputn(const char* bytes, std::streamsize count) {
  if (pbase() != nullptr && count <= epptr() - pptr())
    return std::streambuf::xsputn(bytes, count);
  drain();
  page_console_write(bytes, static_cast<int>(count));
  return count;
}

int PageOutput::sync() {
  drain();
  const double now_ms = emscripten_get_now();
  if (now_ms - last_yield_ms >= yield_after_ms) {
    page_console_yield();
    // Read again after the pause, so that time spent in the browser doesn't count towards the next
    // 50 ms.
    last_yield_ms = emscripten_get_now();
  }
  return 0;
}

PageLineInput::int_type PageLineInput::underflow() {
  if (gptr() < egptr())
    return traits_type::to_int_type(*gptr());
  const int count = page_console_read_line(buffer_.data(), static_cast<int>(buffer_.size()));
  last_yield_ms = emscripten_get_now();
  // No end is remembered: a later read asks the page again.
  if (count <= 0)
    return traits_type::eof();
  setg(buffer_.data(), buffer_.data(), buffer_.data() + count);
  return traits_type::to_int_type(*gptr());
}

bool PageKeyboard::key_waiting() {
  return page_console_key_count() > 0;
}

int PageKeyboard::read_key() {
  return page_console_take_key();
}

void set_page_key_mode(bool on) {
  page_console_key_mode(on ? 1 : 0);
}

void reset_page_console() {
  page_console_reset();
}

void wait_for_page_input(std::chrono::milliseconds timeout) {
  page_console_wait(static_cast<int>(timeout.count()));
  last_yield_ms = emscripten_get_now();
}

}  // namespace gudgeon
