#include "driver/program.h"

#include <ostream>

#include "display/display_setup.h"
#include "display/plot.h"
#include "display/text_screen.h"
#include "driver/click_dispatch.h"
#include "driver/output_files.h"
#include "driver/program_state.h"
#include "driver/report_file.h"
#include "driver/start_sequence.h"
#include "mouse/mouse.h"
#include "platform/machine.h"

namespace gudgeon {
namespace {

constexpr char bell = '\a';

// Waits for clicks and acts on them until one of them asks to leave.
void click_loop() {
  for (;;) {
    wait_click();
    switch (dispatch_click(state.click, state.menu)) {
      case ClickAction::show_read_out:
        show_read_out();
        break;
      case ClickAction::show_menu:
        show_menu();
        break;
      case ClickAction::hide_menu:
        hide_menu();
        break;
      case ClickAction::ring_bell:
        machine().out << bell << std::flush;
        break;
      case ClickAction::exit:
        return;
    }
  }
}

// The report, then the other files asked for: each is attempted, whatever became of the
// one before, so that no failure costs the data of another file.
int write_files(const Options& options, const ScreenCopy& screen) {
  Machine& m = machine();
  const bool quiet = options.verbosity == Verbosity::quiet;
  const ReportProgressLine progress_line = m.err_kind == StreamKind::terminal && !quiet
                                               ? ReportProgressLine::on_error_stream
                                               : ReportProgressLine::hidden;
  // A script reads standard output for the closing line and nothing else; no one hears
  // its bell.
  const FailureLine failure_line = options.mode == RunMode::batch || quiet
                                       ? FailureLine::error_stream
                                       : FailureLine::console_with_bell;
  const bool report_written = write_report(m.out, m.err, options.report_name, progress_line,
                                           failure_line) == ReportStatus::written;
  bool all_written = report_written;
  if (!options.csv_name.empty())
    all_written = write_csv_file(options.csv_name, options.rpm, m.err) && all_written;
  if (!options.png_name.empty())
    all_written = write_png_file(options.png_name, screen, m.err) && all_written;
  if (report_written && !quiet)
    m.out << "\nYour data is on: " << options.report_name << '\n' << std::flush;
  return all_written ? 0 : 1;
}

// No dialogue and no graphics phase; the screen is drawn off screen only for its PNG.
int run_batch(const Options& options) {
  take_parameters(options.given);
  ScreenCopy screen;
  if (!options.png_name.empty()) {
    init_display();
    draw_plot();
    show_menu();
    screen = copy_screen();
    text_mode();
  }
  return write_files(options, screen);
}

}  // namespace

int run_program(const Options& options) {
  if (options.mode == RunMode::batch)
    return run_batch(options);
  Machine& m = machine();
  save_text_screen();
  // Quiet, the questions are still read but not shown; a refused answer is said, as an
  // error, so that the one who answers learns why the next line is asked for again.
  std::ostream no_dialogue(nullptr);
  const bool quiet = options.verbosity == Verbosity::quiet;
  ask_parameters(m.in, quiet ? no_dialogue : m.out, quiet ? m.err : m.out, options.given);
  init_display();
  draw_plot();
  show_menu();
  click_loop();

  // The last screen shown, before text mode clears it.
  ScreenCopy screen;
  if (!options.png_name.empty())
    screen = copy_screen();
  text_mode();
  restore_text_screen();
  return write_files(options, screen);
}

}  // namespace gudgeon
