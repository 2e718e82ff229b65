// Writes kinematics/trig/sin_cos_table.inc, the fast sine and cosine's table, from the
// slow path's exact evaluation: `sin-cos-table > kinematics/trig/sin_cos_table.inc`.
// The tests check that the committed table is what this prints.
#include <cstdio>

#include "kinematics/trig/sin_cos_exact.h"
#include "kinematics/trig/sin_cos_fast.h"

int main() {
  using namespace gudgeon::trig_detail;
  std::printf("// sin(j / %d) and cos(j / %d) as double-doubles: written by tools/sin_cos_table.\n",
              table_per_unit, table_per_unit);
  for (int j = 0; j < table_rows; ++j) {
    const ExactPair p = exact_sin_cos_pair(j / static_cast<double>(table_per_unit));
    std::printf("{{%a, %a}, {%a, %a}},\n", p.sine.hi, p.sine.lo, p.cosine.hi, p.cosine.lo);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
