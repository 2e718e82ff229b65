#include <iostream>

#include "driver/program.h"
#include "platform/console/console_input.h"

int main() {
  gudgeon::ConsoleInput console(0);
  std::istream in(&console);
  return gudgeon::run_program(in, std::cout, std::cerr);
}
