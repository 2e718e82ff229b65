#include "driver/launch.h"

int main() {
  return gudgeon::launch();
}
