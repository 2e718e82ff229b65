// The floor of the first-pixel figure: a program that does nothing but mark the moment it
// starts, built by the same emcc into one page the way the web edition is.
#include <emscripten.h>

// clang-format off
EM_JS(void, mark_started, (), { performance.mark('gudgeon-first-frame'); });
// clang-format on

int main() {
  mark_started();
}
