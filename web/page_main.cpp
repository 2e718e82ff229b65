// The web edition's launcher: builds the machine of the page (the canvas presenter, the
// page console, the keys of the page) and runs the same program as the terminal does, on
// the command line that the page's query makes. Exported to the page as gudgeon_run, which
// the page calls for the first run and again for each "Run again"; the files of a run stay
// in the in-memory file system and are offered to the page for download when it ends.
#include <emscripten.h>
#include <sys/stat.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/output_names.h"
#include "driver/program.h"
#include "driver/program_state.h"
#include "driver/version.h"
#include "platform/console/browser/page_console.h"
#include "platform/console/text_screen.h"
#include "platform/machine.h"
#include "platform/mousedrv/mouse_driver.h"
#include "platform/present/browser/page_presenter.h"
#include "platform/vga/vga.h"
#include "web/query.h"

// clang-format off
// The bytes straight from the in-memory file system: a long report is tens of megabytes.
EM_JS(void, page_offer_file, (const char* name), {
  const path = UTF8ToString(name);
  gudgeonPage.offer(path, FS.readFile(path));
});
// clang-format on

namespace gudgeon {
namespace {

// What the query asked to be written, and was: offered with its exact bytes.
void offer_files(const Options& options) {
  for (const std::string& name : {options.report_name, options.csv_name, options.png_name}) {
    if (name.empty())
      continue;
    if (std::ifstream(name).is_open())
      page_offer_file(name.c_str());
  }
}

int run(const Options& options, std::ostream& out, std::ostream& err) {
  state = ProgramState{};  // a second run in the same page starts as the first did
  std::istream in(nullptr);
  PageLineInput typed;
  in.rdbuf(&typed);
  Vga vga;
  MouseDriver mouse;
  PageKeyboard keyboard;
  DetachedTextScreen text_screen;  // the dialogue stays on the page, as on a terminal
  PagePresenter presenter(vga, mouse,
                          options.mode == RunMode::batch ? PageView::hidden : PageView::shown);
  mouse.set_host(&presenter);
  vga.set_mode_observer([&](std::int16_t mode) { presenter.video_mode_changed(mode); });
  Machine machine{vga, mouse, keyboard, text_screen, in, out, err, StreamKind::terminal};
  const InstalledMachine installed(machine);
  const int code = run_program(options);
  out.flush();
  err.flush();
  offer_files(options);
  return code;
}

}  // namespace
}  // namespace gudgeon

extern "C" EMSCRIPTEN_KEEPALIVE int gudgeon_run(const char* query) {
  using namespace gudgeon;
  // The runtime starts with every permission bit masked, so new files could not even be
  // read back; a shell's usual mask instead.
  umask(022);
  reset_page_console();
  PageOutput out_buffer(Buffering::buffered);
  PageOutput err_buffer(Buffering::unbuffered);
  std::ostream out(&out_buffer);
  std::ostream err(&err_buffer);

  std::vector<std::string> arguments{"gudgeon"};
  for (std::string& argument : query_arguments(query))
    arguments.push_back(std::move(argument));
  std::vector<const char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(argument.c_str());

  const ParsedOptions parsed = parse_options(argv);
  switch (parsed.outcome) {
    case ParseOutcome::help:
      out << usage_text << std::flush;
      return 0;
    case ParseOutcome::version:
      out << "gudgeon " << gudgeon_version << '\n' << std::flush;
      return 0;
    case ParseOutcome::usage_error:
      // The page has no --help to point to: the usage comes with the complaint.
      err << "gudgeon: " << parsed.error << "\n\n" << usage_text << std::flush;
      return 2;
    case ParseOutcome::run:
      break;
  }
  // The same names refused as on the command line (two names of one file), and standard
  // output too: the page has none, only files to download.
  const OutputCheck outputs = check_outputs(parsed.options);
  const std::string refused = !outputs.error.empty() ? outputs.error
                              : outputs.standard_output_taken
                                  ? "standard output: the page has none; name a file instead"
                                  : "";
  if (!refused.empty()) {
    err << "gudgeon: " << refused << "\n\n" << usage_text << std::flush;
    return 2;
  }
  return run(parsed.options, out, err);
}
