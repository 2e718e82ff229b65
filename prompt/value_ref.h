// Value kinds of the prompt family and type-safe references to the caller's variable.
// ValueRef lists one alternative per kind in kind-code order, so a reference's index is
// the code that cf gives its conversion. A TextBuffer holds a whole input line: 39
// characters and the terminating NUL.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <variant>

namespace gudgeon {

// Kind codes as cf returns them; negative codes mark an unusable conversion.
inline constexpr std::int8_t kind_character = 0;
inline constexpr std::int8_t kind_text = 1;
inline constexpr std::int8_t kind_int8 = 2;
inline constexpr std::int8_t kind_uint8 = 3;
inline constexpr std::int8_t kind_int16 = 4;
inline constexpr std::int8_t kind_uint16 = 5;
inline constexpr std::int8_t kind_int32 = 6;
inline constexpr std::int8_t kind_uint32 = 7;
inline constexpr std::int8_t kind_float = 8;
inline constexpr std::int8_t kind_double = 9;

using TextBuffer = std::array<char, 40>;

using ValueRef = std::variant<char*, TextBuffer*, std::int8_t*, std::uint8_t*, std::int16_t*,
                              std::uint16_t*, std::int32_t*, std::uint32_t*, float*, double*>;

using ConstValueRef =
    std::variant<const char*, const TextBuffer*, const std::int8_t*, const std::uint8_t*,
                 const std::int16_t*, const std::uint16_t*, const std::int32_t*,
                 const std::uint32_t*, const float*, const double*>;

static_assert(std::variant_size_v<ValueRef> == kind_double + 1);
static_assert(std::is_same_v<std::variant_alternative_t<kind_float, ValueRef>, float*>);
static_assert(
    std::is_same_v<std::variant_alternative_t<kind_text, ConstValueRef>, const TextBuffer*>);

// True when `ref` is non-null and is the alternative that kind code `kind` names.
template <typename Ref>
[[nodiscard]] bool refers_to_kind(const Ref& ref, std::int8_t kind) {
  const bool non_null = std::visit([](auto* pointer) { return pointer != nullptr; }, ref);
  return non_null && kind >= 0 && ref.index() == static_cast<std::size_t>(kind);
}

[[nodiscard]] inline ConstValueRef as_const(ValueRef ref) {
  return std::visit([](auto* pointer) -> ConstValueRef { return pointer; }, ref);
}

// The text up to its NUL; a buffer a caller left unterminated counts whole, never beyond.
[[nodiscard]] inline std::string_view text_of(const TextBuffer& buffer) {
  const auto end = std::find(buffer.begin(), buffer.end(), '\0');
  return {buffer.data(), static_cast<std::size_t>(end - buffer.begin())};
}

}  // namespace gudgeon
