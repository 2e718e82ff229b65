/*
 * Keeps a pointer to the current machine; nested installations restore it like a stack, so they
 * must end in reverse order.
 */
#include "platform/machine.h"

#include <cassert>

namespace gudgeon {
namespace {

Machine* installed = nullptr;

}  // namespace

Machine& machine() {
  assert(installed != nullptr && "no machine installed");
  return *installed;
}

InstalledMachine::InstalledMachine(Machine& machine) : previous_(installed) {
  installed = &machine;
}

InstalledMachine::~InstalledMachine() {
  installed = previous_;
}

}  // namespace gudgeon
