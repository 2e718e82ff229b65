/*
 * Passes argc pointers to launch(), without argv's closing null, and returns its exit code.
 */
#include <cstddef>

#include "driver/launch.h"

int main(int argc, char** argv) {
  return gudgeon::launch({argv, static_cast<std::size_t>(argc)});
}
