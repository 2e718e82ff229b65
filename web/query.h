// The page's address as the command line: each query parameter NAME=VALUE becomes the
// option --NAME=VALUE, a bare NAME becomes --NAME, so that the one parser of the command
// line checks them all and a bad one gets its usage message. `batch` is a switch: 1 or no
// value turns it on, 0 leaves it off, anything else is passed on for the parser to refuse.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gudgeon {

// `query` with or without its leading '?'; values are percent-decoded, '+' is a space.
// The arguments come after the program's name, in the order of the parameters.
std::vector<std::string> query_arguments(std::string_view query);

}  // namespace gudgeon
