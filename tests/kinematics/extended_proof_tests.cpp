// The software extended type and the kinematics' arithmetic built on it, against the x87
// itself: every result bit for bit, over millions of random and adversarial operands.
// Built only where long double is the x87 format.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "kinematics/extended/soft_extended.h"
#include "kinematics/pin_motion_steps.h"
#include "kinematics/pin_position_steps.h"
#include "tests/kinematics/extended_cases.h"
#include "tests/kinematics/extended_table.h"

// Draws operands from a seeded generator, computes each result once in long double and once in
// SoftExtended, and compares the raw bits as integers; a fixed table is checked against long
// double as well. The checks climb from conversion and single operations to the templated position
// and motion steps, which are instantiated once for each number type on the same inputs. Each
// random run counts its mismatches, prints the first ten and expects a final count of zero. The
// seed and the run length are read from the environment anew by each test, so no state passes
// between tests.
static_assert(LDBL_MANT_DIG == 64, "these tests compare with the x87 format");

namespace gudgeon {
namespace {

using testing_support::ExtendedCases;

// The bits of an extended value without the padding that long double has in memory. Equality works
// on the integers, so +0 and -0 differ and a NaN equals itself when its payload matches, which ==
// on floating types would not give.
struct Bits80 {
  std::uint16_t sign_exponent;
  std::uint64_t significand;
  friend bool operator==(const Bits80&, const Bits80&) = default;
};

std::ostream& operator<<(std::ostream& out, const Bits80& b) {
  char text[40];
  std::snprintf(text, sizeof text, "%04x:%016llx", b.sign_exponent,
                static_cast<unsigned long long>(b.significand));
  return out << text;
}

// The significand lies in the first 8 bytes and the sign and exponent in the next 2. The remaining
// bytes of a long double are padding with no fixed content, so they are left out of the
// comparison.
Bits80 bits_of(long double value) {
  Bits80 b{};
  std::memcpy(&b.significand, &value, 8);
  std::memcpy(&b.sign_exponent, reinterpret_cast<const char*>(&value) + 8, 2);
  return b;
}

Bits80 bits_of(SoftExtended value) {
  return {value.sign_exponent(), value.significand()};
}

// The inverse of bits_of. The bytes are copied in because a detour through double would round the
// 64-bit significand to 53 bits and lose most of the exponent range.
long double hardware(SoftExtended value) {
  long double result = 0;
  const std::uint64_t significand = value.significand();
  const std::uint16_t sign_exponent = value.sign_exponent();
  std::memcpy(&result, &significand, 8);
  std::memcpy(reinterpret_cast<char*>(&result) + 8, &sign_exponent, 2);
  return result;
}

std::uint64_t double_bits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

std::uint64_t seed() {
  // GUDGEON_SEED=random: a fresh one.
  const char* text = std::getenv("GUDGEON_SEED");
  // Base 0 lets the variable hold decimal, 0x-prefixed hexadecimal or octal text. The value is
  // printed below so that a failing run, even a random one, can be repeated by setting it.
  const std::uint64_t value = text == nullptr                    ? 20261222
                              : std::strcmp(text, "random") == 0 ? std::random_device{}()
                                                                 : std::strtoull(text, nullptr, 0);
  std::cout << "seed " << value << " (GUDGEON_SEED)\n";
  return value;
}

// Millions by default; GUDGEON_PROOF_COUNT scales a run up or down.
long count(long fallback) {
  const char* text = std::getenv("GUDGEON_PROOF_COUNT");
  // The variable replaces the default instead of multiplying it: with 1000, a test of two million
  // and one of one million both run 1000 cases.
  return text != nullptr ? std::strtol(text, nullptr, 10) : fallback;
}

// A canonical extended value: any exponent, with the extremes, subnormals and the special
// values over-represented.
SoftExtended any_extended(ExtendedCases& cases, int centre) {
  const std::uint16_t sign = cases.coin() ? 0x8000 : 0;
  // Every exponent from 1 up needs the integer bit set to be canonical. Exponent 0 needs it clear,
  // so the subnormal and zero cases below replace this significand.
  std::uint64_t significand = cases.bits() | SoftExtended::integer_bit;
  int exponent;
  switch (cases.below(7)) {
    case 0:
      exponent = 1 + static_cast<int>(cases.below(0x7ffe));
      break;
    // Biased exponents 1 to 70, close enough to the bottom for results to slip into the
    // subnormals.
    case 1:
      exponent = 1 + static_cast<int>(cases.below(70));
      break;
    case 2:
      exponent = 0x7ffe - static_cast<int>(cases.below(70));
      break;
    case 3:  // subnormal
      exponent = 0;
      // The random shift varies the number of leading zeros, so tiny subnormals come up as often
      // as large ones. Clearing the integer bit keeps the encoding canonical at exponent 0.
      significand = (cases.bits() >> cases.below(64)) & ~SoftExtended::integer_bit;
      break;
    case 4: {
      const std::uint64_t kind = cases.below(4);
      exponent = kind == 0 ? 0 : 0x7fff;
      // Kinds 0 to 3 are zero, infinity, a quiet NaN and a signalling NaN. The last adds 1 to its
      // payload because a payload of zero would encode infinity, and stays under quiet_bit so that
      // it remains signalling.
      significand = kind == 0   ? 0
                    : kind == 1 ? SoftExtended::integer_bit
                    : kind == 2
                        ? (cases.bits() | SoftExtended::integer_bit | SoftExtended::quiet_bit)
                        : ((1 + cases.below(SoftExtended::quiet_bit - 1)) |
                           SoftExtended::integer_bit);  // signalling
      break;
    }
    default:  // near the other operand, so that alignment and ties matter
      // Offsets run from -70 to 69, wider than the 64-bit significand, so the smaller operand may
      // overlap the larger one or be shifted wholly past its last bit.
      exponent = centre + static_cast<int>(cases.below(140)) - 70;
      // Callers may pass a centre outside the range, and the sum is then often no valid exponent.
      // Falling back to 16383, the exponent of 1.0, keeps the value finite and normal.
      if (exponent < 1 || exponent > 0x7ffe)
        exponent = 16383;
      // Half of these values have at most three bits set, which makes exact halfway results far
      // more frequent than full random significands do.
      if (cases.coin())
        significand = SoftExtended::integer_bit | (std::uint64_t{1} << cases.below(63)) |
                      (std::uint64_t{1} << cases.below(63));
      break;
  }
  return SoftExtended::from_bits(static_cast<std::uint16_t>(sign | exponent), significand);
}

// Tests both orders of nothing but the given one: a is always the left operand, and only a is
// rooted and narrowed to double. The failures counter belongs to the caller, so the limit of ten
// messages spans its whole loop.
void expect_same_arithmetic(SoftExtended a, SoftExtended b, long& failures) {
  const long double x = hardware(a);
  const long double y = hardware(b);
  const struct {
    const char* name;
    Bits80 hardware;
    Bits80 software;
  } results[] = {{"+", bits_of(x + y), bits_of(a + b)},
                 {"-", bits_of(x - y), bits_of(a - b)},
                 {"*", bits_of(x * y), bits_of(a * b)},
                 {"/", bits_of(x / y), bits_of(a / b)},
                 {"sqrt of the first,", bits_of(std::sqrt(x)), bits_of(sqrt(a))}};
  for (const auto& r : results) {
    // The && steps the counter only on a mismatch, and it goes on counting after the messages
    // stop.
    if (r.hardware != r.software && ++failures <= 10)
      ADD_FAILURE() << bits_of(a) << ' ' << r.name << ' ' << bits_of(b) << ": x87 " << r.hardware
                    << ", software " << r.software;
  }
  // Narrowing rounds a second time, from 64 to 53 bits, so it is checked apart from the
  // arithmetic.
  if (double_bits(static_cast<double>(x)) != double_bits(static_cast<double>(a)) &&
      ++failures <= 10)
    ADD_FAILURE() << bits_of(a) << " to double: x87 " << static_cast<double>(x) << ", software "
                  << static_cast<double>(a);
}

// The committed table, which the software path is held to on machines without the x87,
// must still be what the x87 answers.
TEST(SoftExtendedAgainstX87, TheTableOfResultsIsTheX87s) {
  using testing_support::Op;
  for (const testing_support::ArithmeticCase& c : testing_support::arithmetic_cases) {
    const long double a = hardware(c.a);
    const long double b = hardware(c.b);
    const long double result = testing_support::apply(c.op, a, b);
    EXPECT_EQ(bits_of(result), (Bits80{c.sign_exponent, c.significand})) << c.name;
    const double stored = static_cast<double>(result);
    // For a NaN only its being one and its sign are compared, not the payload of the stored
    // double.
    if (std::isnan(c.as_double)) {
      EXPECT_TRUE(std::isnan(stored)) << c.name;
      EXPECT_EQ(std::signbit(stored), std::signbit(c.as_double)) << c.name;
    } else {
      EXPECT_EQ(double_bits(stored), double_bits(c.as_double)) << c.name;
    }
  }
}

TEST(SoftExtendedAgainstX87, EveryKindOfDoubleConvertsToTheSameBits) {
  ExtendedCases cases(seed());
  long failures = 0;
  for (long i = 0; i < count(2'000'000); ++i) {
    const double value = cases.any(static_cast<int>(cases.below(2047)));
    const Bits80 expected = bits_of(static_cast<long double>(value));
    const Bits80 got = bits_of(SoftExtended(value));
    if (expected != got && ++failures <= 10)
      ADD_FAILURE() << std::hex << double_bits(value) << ": x87 " << expected << ", software "
                    << got;
  }
  EXPECT_EQ(failures, 0);
}

TEST(SoftExtendedAgainstX87, ArithmeticOnWidenedDoublesRoundsAlike) {
  ExtendedCases cases(seed());
  long failures = 0;
  for (long i = 0; i < count(2'000'000); ++i) {
    const double a = cases.any(static_cast<int>(cases.below(2047)));
    // Half the pairs aim at ties. For a = 1.0 (exponent 1023) the partner's exponent is 959 to
    // 961; at 960 with only the top fraction bit set it is 2^-63 + 2^-64, and 2^-64 is exactly
    // half the last place of 1.0 in extended precision.
    const double b = cases.coin() ? cases.tie_partner_of_sum(a) : cases.any(1023);
    expect_same_arithmetic(a, b, failures);
  }
  EXPECT_EQ(failures, 0);
}

// Two million pairs in streams of their own, which ctest runs side by side: as one stream, a
// sanitizer build took 11 to 24 seconds over them.
constexpr int any_extended_streams = 4;
class AnyExtendedValues : public testing::TestWithParam<int> {};

TEST_P(AnyExtendedValues, ArithmeticRoundsAlike) {
  // Adding the stream number gives each stream its own sequence while a fixed seed still repeats
  // all of them.
  ExtendedCases cases(seed() + static_cast<std::uint64_t>(GetParam()));
  long failures = 0;
  for (long i = 0; i < count(2'000'000) / any_extended_streams; ++i) {
    const SoftExtended a = any_extended(cases, 16383);
    const SoftExtended b = any_extended(cases, a.sign_exponent() & 0x7fff);
    // Products whose exponents meet at the edges of the range.
    const SoftExtended c = any_extended(cases, 0x7fff + 16383 - (a.sign_exponent() & 0x7fff));
    expect_same_arithmetic(a, b, failures);
    // A product's biased exponent is the sum of both less 16383. For a at 20000, c is centred on
    // 29150, and 20000 + 29150 - 16383 = 32767, where overflow begins. Only the default branch of
    // any_extended uses that centre.
    expect_same_arithmetic(a, c, failures);
  }
  EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Streams, AnyExtendedValues, testing::Range(0, any_extended_streams));

// Quotients whose exponents meet at the edges of the range: overflow, and underflow into
// the subnormals, where a quotient can tie.
TEST(SoftExtendedAgainstX87, ArithmeticWithQuotientsAtTheEdgesOfTheRangeRoundsAlike) {
  ExtendedCases cases(seed());
  long failures = 0;
  for (long i = 0; i < count(2'000'000); ++i) {
    const SoftExtended a = any_extended(cases, 16383);
    const int a_exponent = a.sign_exponent() & 0x7fff;
    // A quotient's biased exponent is a's less d's plus 16383. For a at 16383, d is centred on
    // 32766 or 0, which puts the quotient near 0 or near 32766.
    const SoftExtended d =
        any_extended(cases, cases.coin() ? a_exponent + 16383 : a_exponent - 16383);
    expect_same_arithmetic(a, d, failures);
  }
  EXPECT_EQ(failures, 0);
}

struct Outcome {
  std::uint64_t x, z, sin_angle, cos_angle, next_angle;
  bool negative_radicand;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Runs one tuple through the steps in the given type. Everything is kept as the bits of the final
// doubles, so two types agree here when the stored results do, even if intermediate values
// differed.
template <typename Extended>
Outcome outcome(const ExtendedCases::Tuple& t) {
  double sin_angle = 0.0;
  double cos_angle = 0.0;
  bool negative = false;
  const PinPosition p = pin_position_steps<Extended>(t.angle, t.rod, t.radius, sin_angle, cos_angle,
                                                     [&] { negative = true; });
  return {double_bits(p.gudgeon_x),
          double_bits(p.gudgeon_z),
          double_bits(sin_angle),
          double_bits(cos_angle),
          double_bits(advance_crank_angle_steps<Extended>(t.angle, t.step)),
          negative};
}

TEST(PinPositionProof, SoftwareMatchesTheX87OverRandomAndAdversarialTuples) {
  ExtendedCases cases(seed());
  long failures = 0;
  long negative_radicands = 0;
  long unlike_double = 0;
  long unlike_quad = 0;
  const long tuples = count(2'000'000);
  for (long i = 0; i < tuples; ++i) {
    const ExtendedCases::Tuple t = cases.mechanism();
    const Outcome expected = outcome<long double>(t);
    const Outcome got = outcome<SoftExtended>(t);
    negative_radicands += expected.negative_radicand ? 1 : 0;
    unlike_double += expected != outcome<double>(t) ? 1 : 0;
#ifdef __SIZEOF_FLOAT128__
    // What aarch64's long double would print without the software path.
    unlike_quad += expected != outcome<__float128>(t) ? 1 : 0;
#endif
    if (expected != got && ++failures <= 10)
      ADD_FAILURE() << std::hexfloat << "L=" << t.rod << " r=" << t.radius << " a=" << t.angle
                    << " step=" << t.step << ": X " << std::bit_cast<double>(expected.x) << "/"
                    << std::bit_cast<double>(got.x) << ", Z " << std::bit_cast<double>(expected.z)
                    << "/" << std::bit_cast<double>(got.z) << ", next "
                    << std::bit_cast<double>(expected.next_angle) << "/"
                    << std::bit_cast<double>(got.next_angle) << ", domain "
                    << expected.negative_radicand << "/" << got.negative_radicand;
  }
  EXPECT_EQ(failures, 0);
  std::cout << tuples << " tuples, " << negative_radicands << " with a negative radicand, "
            << unlike_double << " where plain double arithmetic differs, " << unlike_quad
            << " where IEEE quad does\n";
  // The tuples must reach the DOMAIN path and the cases where the format matters, or the
  // comparison proves little.
  EXPECT_GT(negative_radicands, tuples / 50);
  // The floors scale with the run: two million tuples must give more than 40,000 negative
  // radicands and 100,000 differences from double. They are strict, so a run of zero tuples fails.
  EXPECT_GT(unlike_double, tuples / 20);
#ifdef __SIZEOF_FLOAT128__
  EXPECT_GT(unlike_quad, tuples / 100);
#endif
}

// The marker makes two empty fields equal and an empty field unlike any number, so a disagreement
// over whether a value exists counts as a mismatch.
std::uint64_t field_bits(const std::optional<double>& value) {
  return value ? double_bits(*value) : 0x7ff4'0000'0000'0000u;  // a NaN no field can hold
}

// The CSV's derived columns: the crank's sine and cosine of the tuple's angle, or random
// ones, for every kind of length.
TEST(PinMotionProof, SoftwareMatchesTheX87OverRandomAndAdversarialTuples) {
  ExtendedCases cases(seed());
  long failures = 0;
  long empty = 0;
  long unlike_double = 0;
  const long tuples = count(1'000'000);
  // All three types get the same double arcsine, so a difference can only come from the arithmetic
  // around it.
  const auto arcsine = [](double x) { return std::asin(x); };
  for (long i = 0; i < tuples; ++i) {
    const ExtendedCases::Tuple t = cases.mechanism();
    double s = 0.0;
    double c = 0.0;
    // Called only for the sine and cosine it writes to s and c; the position is dropped and the
    // callback does nothing.
    pin_position_steps<long double>(t.angle, t.rod, t.radius, s, c, [] {});
    // About a quarter of the tuples get unrelated values instead, including infinities, NaNs and
    // pairs that no angle could give.
    if (cases.below(4) == 0) {
      s = cases.any();
      c = cases.any();
    }
    const PinMotion expected = pin_motion_steps<long double>(t.rod, t.radius, s, c, arcsine);
    const PinMotion got = pin_motion_steps<SoftExtended>(t.rod, t.radius, s, c, arcsine);
    const PinMotion plain = pin_motion_steps<double>(t.rod, t.radius, s, c, arcsine);
    const auto all = [](const PinMotion& m) {
      return std::array{field_bits(m.dz_dtheta), field_bits(m.d2z_dtheta2),
                        field_bits(m.rod_angle_deg)};
    };
    empty += expected.d2z_dtheta2 ? 0 : 1;
    unlike_double += all(expected) != all(plain) ? 1 : 0;
    // In the message an empty field prints as -1.
    if (all(expected) != all(got) && ++failures <= 10)
      ADD_FAILURE() << std::hexfloat << "L=" << t.rod << " r=" << t.radius << " sin=" << s
                    << " cos=" << c << ": dz " << expected.dz_dtheta.value_or(-1) << "/"
                    << got.dz_dtheta.value_or(-1) << ", d2z " << expected.d2z_dtheta2.value_or(-1)
                    << "/" << got.d2z_dtheta2.value_or(-1) << ", rod "
                    << expected.rod_angle_deg.value_or(-1) << "/" << got.rod_angle_deg.value_or(-1);
  }
  EXPECT_EQ(failures, 0);
  std::cout << tuples << " tuples, " << empty << " without a second derivative, " << unlike_double
            << " where plain double arithmetic differs\n";
  EXPECT_GT(empty, tuples / 50);
  EXPECT_GT(unlike_double, tuples / 10);
}

}  // namespace
}  // namespace gudgeon
