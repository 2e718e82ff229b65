// The number style of the prompt family's value texts: an engineering form replaces any
// text with an exponent (a mantissa from 1 up to 1000 and a power of ten that is a
// multiple of three, "15 E-6"), and the integer part is split by commas ("1,234.5").
#pragma once

#include <string>
#include <string_view>

namespace gudgeon {

// True when `text` holds an "e" or "E" anywhere, a suffix's letters included.
[[nodiscard]] bool has_exponent(std::string_view text);

// The mantissa with the fewest decimals that reproduce it, " E", the exponent, then
// `suffix`. The mantissa keeps the value's own precision. `value` must be finite; zero
// shows as "0 E0", having no power of ten of its own.
[[nodiscard]] std::string engineering_form(float value, std::string_view suffix);
[[nodiscard]] std::string engineering_form(double value, std::string_view suffix);

// The engineering form with a fixed number of decimals in the mantissa ("1.20 E30"), the
// mantissa rounded as printf rounds and moved to the next power when it rounds up to 1000;
// with `plus`, a positive value shows its "+" as "%+f" does. `value` must be finite.
enum class PlusSign { hidden, shown };
[[nodiscard]] std::string engineering_form_fixed(double value, int decimals, PlusSign plus);

// Inserts "," before every third digit, counted leftward from the anchor, of the digit
// run that ends there. The anchor is the last ".", else the place after the last digit;
// a text without digits is left alone. So "12345" becomes "12,345" and "602 E21" stays.
void group_digits(std::string& text);

}  // namespace gudgeon
