/*
 * Turns script text into a Script in one pass over its lines and stops at the first error.
 * parse_script skips blank lines and comments, handles answers itself and gives the other lines to
 * parse_line, which splits them at "+" and appends their batches. parse_line returns an empty
 * string for success or a message, to which parse_script adds the line number. The pieces are
 * views into the current line, so names and answers are copied into strings before the next line
 * is read.
 */
#include "tools/sim/script.h"

#include <charconv>
#include <sstream>

namespace gudgeon::sim {
namespace {

// The carriage return is in the set because getline leaves it on lines that end in CR LF. Text of
// nothing but white space gives an empty view.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos)
    return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// A run of spaces and tabs counts as one separator, so no word is empty. The views point into s
// and are valid only as long as its text.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < s.size()) {
    const auto begin = s.find_first_not_of(" \t", at);
    if (begin == std::string_view::npos)
      break;
    auto end = s.find_first_of(" \t", begin);
    if (end == std::string_view::npos)
      end = s.size();
    out.push_back(s.substr(begin, end - begin));
    at = end;
  }
  return out;
}

// The whole word must be a number that fits an int: "12x", "+5" and an empty word fail, while "-5"
// is accepted. The value may have been changed even when the result is false, as "12x" stores 12.
bool to_int(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

bool to_button(std::string_view name, MouseButton& button) {
  if (name == "left")
    button = MouseButton::left;
  else if (name == "right")
    button = MouseButton::right;
  else if (name == "middle")
    button = MouseButton::middle;
  else
    return false;
  return true;
}

// The order of the tests matters. A single character stands for itself before numbers are tried,
// so "7" is the character 7, code 55, while "27" is code 27, the same as "esc". "300" is refused.
bool to_key(std::string_view name, std::uint8_t& key) {
  int code = 0;
  if (name == "esc")
    key = 27;
  else if (name == "space")
    key = ' ';
  else if (name == "enter")
    key = '\r';
  else if (name.size() == 1)
    key = static_cast<std::uint8_t>(name[0]);
  else if (to_int(name, code) && code >= 0 && code <= 255)
    key = static_cast<std::uint8_t>(code);
  else
    return false;
  return true;
}

// Appends the batches of one line: a click expands into two, press and release.
std::string parse_line(std::string_view line, std::vector<Batch>& batches) {
  // Releases are collected apart, so that they arrive one wait later than the rest of the line.
  // "click left + key a" gives the batch press, key and then the batch release.
  Batch batch;
  Batch release;
  std::size_t at = 0;
  // The test is <= so that a trailing "+" gets one more round. For "wait+", at becomes 5, the
  // length of the line, and the empty rest is reported as an empty step. Without a trailing "+",
  // at ends one past the length and the loop stops.
  while (at <= line.size()) {
    auto plus = line.find('+', at);
    if (plus == std::string_view::npos)
      plus = line.size();
    // The line is split before its words are read, so "+" cannot be written as a key or inside a
    // PNG name. The plus key has to be given by its code, 43.
    const std::vector<std::string_view> w = words(line.substr(at, plus - at));
    at = plus + 1;
    if (w.empty())
      return "empty step";
    const std::string_view verb = w[0];
    MouseButton button{};
    // Each branch also checks the number of words, so a known verb with too many or too few falls
    // through to the last branch and is refused.
    if (verb == "move" && w.size() == 3) {
      MoveStep move{};
      if (!to_int(w[1], move.x_px) || !to_int(w[2], move.y_px))
        return "move needs two integers";
      batch.emplace_back(std::in_place_type<MoveStep>, move);
    } else if ((verb == "press" || verb == "release") && w.size() == 2 && to_button(w[1], button)) {
      batch.emplace_back(std::in_place_type<ButtonStep>, ButtonStep{button, verb == "press"});
    } else if (verb == "click" && (w.size() == 2 || w.size() == 4) && to_button(w[1], button)) {
      if (w.size() == 4) {
        MoveStep move{};
        if (!to_int(w[2], move.x_px) || !to_int(w[3], move.y_px))
          return "click needs two integers";
        batch.emplace_back(std::in_place_type<MoveStep>, move);
      }
      batch.emplace_back(std::in_place_type<ButtonStep>, ButtonStep{button, true});
      release.emplace_back(std::in_place_type<ButtonStep>, ButtonStep{button, false});
    } else if (verb == "key" && w.size() == 2) {
      KeyStep key{};
      if (!to_key(w[1], key.key))
        return "unknown key '" + std::string(w[1]) + "'";
      batch.emplace_back(std::in_place_type<KeyStep>, key);
    } else if (verb == "png" && w.size() == 2) {
      batch.emplace_back(std::in_place_type<PngStep>, PngStep{std::string(w[1])});
    } else if (verb == "close" && w.size() == 1) {
      batch.emplace_back(std::in_place_type<WindowCloseStep>);
    } else if (verb == "wait" && w.size() == 1) {
      // an idle wait with nothing new
    } else {
      return "cannot read step '" + std::string(trim(line)) + "'";
    }
  }
  // Reached only when the whole line was good, so a failed line adds nothing. A line with just
  // "wait" adds an empty batch, which is what uses up one wait.
  batches.push_back(std::move(batch));
  if (!release.empty())
    batches.push_back(std::move(release));
  return {};
}

}  // namespace

std::variant<Script, ParseError> parse_script(std::string_view text) {
  Script script;
  std::istringstream lines{std::string(text)};
  std::string raw;
  int number = 0;
  while (std::getline(lines, raw)) {
    ++number;
    const std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#')
      continue;
    if (line == "answer" || line.starts_with("answer ")) {
      // Any earlier event line counts here, even "wait", as it too has added a batch.
      if (!script.batches.empty())
        return ParseError{number, "answers come before the first event"};
      // Everything after "answer " is typed, white space included.
      const std::string_view untrimmed(raw);
      // The word is searched for because the line may be indented. In "  answer 3 " it starts at
      // 2, so start is 8 and the text from 9 on, "3 ", is typed. For a bare "answer", start is the
      // length of the line and the answer is empty.
      const auto start = untrimmed.find("answer") + 6;
      std::string typed(start < untrimmed.size() ? untrimmed.substr(start + 1)
                                                 : std::string_view{});
      // In a file with CR LF endings the carriage return would otherwise be typed as part of the
      // answer.
      if (!typed.empty() && typed.back() == '\r')
        typed.pop_back();
      script.answers.push_back(std::move(typed));
      continue;
    }
    if (std::string error = parse_line(line, script.batches); !error.empty()) {
      return ParseError{number, error};
    }
  }
  return script;
}

// Nothing ties this text to parse_line and to_key, so a new verb or key name has to be added here
// as well.
std::string_view script_help() {
  return R"(Script format: one step per line, or several joined by "+" to arrive together
(between two reads of the mouse driver). Blank lines and lines starting with # are ignored.

  answer TEXT        a line typed at the next prompt ("answer" alone: an empty line);
                     answers come first, and prompts beyond them see the end of input
  move X Y           the pointer to pixel (X, Y)
  press BUTTON       hold BUTTON (left, right or middle) down where the pointer is
  release BUTTON     let BUTTON go where the pointer is; a click is complete, and seen
                     by the program, once every held button has been let go
  click BUTTON [X Y] move to (X, Y) if given and press BUTTON; its release follows as
                     the next step, so one line is a whole click
  key KEY            a console key: esc, space, enter, a single character, or a code 0-255
  png NAME           write the screen as it is now to NAME in the output directory
  close              close the window (acts as Esc)
  wait               let one wait pass with nothing new

Each line is delivered when the program next waits for input. When the script is used up,
held buttons are released and the end of input counts as Esc, so every script ends.
)";
}

}  // namespace gudgeon::sim
