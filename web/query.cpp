/*
 * Turns a URL query into command-line arguments. The text is cut at each '&' and at a parameter's
 * first '=' before any decoding, so an encoded %26 or %3D ends up inside a name or value instead
 * of splitting it. Names and values are passed on unchecked, apart from the batch switch.
 */
#include "web/query.h"

namespace gudgeon {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// As a browser's URLSearchParams decodes: a '%' not followed by two hex digits stays.
std::string decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
               hex_digit(text[i + 2]) >= 0) {
      // "%2B" gives 2 * 16 + 11 = 43, a '+', which is appended directly and so does not become a
      // space.
      out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> query_arguments(std::string_view query) {
  if (query.starts_with('?'))
    query.remove_prefix(1);
  std::vector<std::string> arguments;
  while (!query.empty()) {
    const std::size_t end = query.find('&');
    const std::string_view parameter = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
    // Doubled separators, as in "a&&b", leave an empty piece that must not become a bare "--".
    if (parameter.empty())
      continue;
    const std::size_t equals = parameter.find('=');
    const std::string name = decoded(parameter.substr(0, equals));
    if (equals == std::string_view::npos) {
      arguments.push_back("--" + name);
      continue;
    }
    const std::string value = decoded(parameter.substr(equals + 1));
    // batch=0 matches neither branch, so it adds no argument.
    if (name == "batch" && (value == "1" || value.empty()))
      arguments.push_back("--batch");
    else if (name != "batch" || value != "0")
      arguments.push_back("--" + name + "=" + value);
  }
  return arguments;
}

}  // namespace gudgeon
