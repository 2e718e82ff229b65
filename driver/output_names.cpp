#include "driver/output_names.h"

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/file/output_name.h"

namespace gudgeon {
namespace {

struct Output {
  std::string_view option;  // as the usage error names it
  std::string_view role;    // "the report file"
  const std::string& name;
  std::optional<ResolvedName> resolved;  // none when the name cannot be followed now
};

std::string join(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (const std::string_view part : parts)
    joined.append(part);
  return joined;
}

// A name that cannot be followed now (a folder not there) fails when it is written; until
// then only its spelling can tell that it is another output's.
bool same(const Output& a, const Output& b) {
  if (a.resolved && b.resolved)
    return same_file(*a.resolved, *b.resolved);
  return std::filesystem::path(a.name).lexically_normal() ==
         std::filesystem::path(b.name).lexically_normal();
}

bool is_standard_output(const Output& output) {
  return output.resolved && output.resolved->kind == NameKind::standard_output;
}

}  // namespace

OutputCheck check_outputs(const Options& options) {
  std::vector<Output> outputs{{"-o", "the report file", options.report_name, std::nullopt}};
  if (!options.csv_name.empty())
    outputs.push_back({"--csv", "the CSV file", options.csv_name, std::nullopt});
  if (!options.png_name.empty())
    outputs.push_back({"--png", "the PNG file", options.png_name, std::nullopt});
  for (Output& output : outputs) {
    ResolvedName resolved;
    FileProblem ignored;
    if (resolve_output_name(output.name, resolved, ignored))
      output.resolved = resolved;
  }
  OutputCheck check;
  for (std::size_t later = 0; later < outputs.size(); ++later) {
    const Output& b = outputs[later];
    check.standard_output_taken = check.standard_output_taken || is_standard_output(b);
    for (std::size_t earlier = 0; earlier < later; ++earlier) {
      const Output& a = outputs[earlier];
      if (is_standard_output(a) && is_standard_output(b)) {
        check.error = join({b.option, ": '", b.name, "' is standard output, and so is ", a.role,
                            "; only one output can be"});
        return check;
      }
      if (same(a, b)) {
        check.error = join({b.option, ": '", b.name, "' is also ", a.role});
        return check;
      }
    }
  }
  return check;
}

}  // namespace gudgeon
