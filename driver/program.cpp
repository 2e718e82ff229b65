#include "driver/program.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "display/display_setup.h"
#include "display/plot.h"
#include "display/text_screen.h"
#include "driver/click_dispatch.h"
#include "driver/output_files.h"
#include "driver/program_state.h"
#include "driver/report_file.h"
#include "driver/report_progress.h"
#include "driver/start_sequence.h"
#include "kinematics/chunked_sweep.h"
#include "kinematics/pin_position.h"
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
// one before, so that no failure costs the data of another file. The report, the CSV and,
// in a batch run, the plot (`plot`, then `after_plot`) take their rows from one sweep;
// what they say comes in their order all the same (the plot's lines, the report's, the
// CSV's, the PNG's), as if each had swept alone: the first to speak says its DOMAIN lines
// as the sweep runs, the others say theirs at their turn.
int write_files(const Options& options, const ScreenCopy& screen, PlotCurves* plot = nullptr,
                const std::function<void()>& after_plot = {}) {
  Machine& m = machine();
  const bool quiet = options.verbosity == Verbosity::quiet;
  // A script reads standard output for the closing line and nothing else; no one hears
  // its bell.
  const FailureLine failure_line = options.mode == RunMode::batch || quiet
                                       ? FailureLine::error_stream
                                       : FailureLine::console_with_bell;
  std::optional<ProgressLine> line;
  ReportFileRun report(
      options.report_name,
      [&line](std::int64_t written) {
        if (line)
          line->rows_written(written);
      },
      failure_line);
  std::optional<CsvFileRun> csv;
  if (!options.csv_name.empty())
    csv.emplace(options.csv_name, options.rpm);

  enum class Speaker { plot, report, csv, none };
  Speaker live = Speaker::none;
  bool report_said = false;
  bool csv_said = false;
  if (plot) {
    live = Speaker::plot;
  } else {
    report.say_opening(m.out, m.err);
    report_said = true;
    if (report.rows()) {
      live = Speaker::report;
    } else if (csv) {
      csv->say_opening(m.err);
      csv_said = true;
      if (csv->rows())
        live = Speaker::csv;
    }
  }
  if (report.rows() && m.err_kind == StreamKind::terminal && !quiet) {
    // The share needs no exact count: the step's rough number of rows is enough.
    const auto rows =
        static_cast<std::int64_t>((sweep_end_deg - sweep_start_deg) / state.parameters.angle_step) +
        1;
    line.emplace(m.err, "gudgeon: writing " + options.report_name, rows);
  }

  std::vector<SweepConsumer*> consumers;
  for (SweepConsumer* consumer :
       {static_cast<SweepConsumer*>(plot), report.rows(), csv ? csv->rows() : nullptr}) {
    if (consumer)
      consumers.push_back(consumer);
  }
  std::int64_t domain_errors = 0;
  if (!consumers.empty()) {
    const SweepThreads threads{sweep_threads(m.cpus)};
    if (line) {
      ErasingBuffer erasing(*m.err.rdbuf(), *line);
      std::ostream err_around_line(&erasing);
      domain_errors =
          run_chunked_sweep(state.parameters, state.sweep, threads, consumers, &err_around_line);
      line->erase();
    } else {
      domain_errors = run_chunked_sweep(state.parameters, state.sweep, threads, consumers,
                                        live == Speaker::none ? nullptr : &m.err);
    }
  }
  if (plot) {
    plot->finish(domain_errors);
    after_plot();
  }

  if (!report_said)
    report.say_opening(m.out, m.err);
  if (report.rows() && live != Speaker::report)
    write_domain_errors(m.err, domain_errors);
  const bool report_written = report.finish(m.out, m.err) == ReportStatus::written;
  bool all_written = report_written;
  if (csv) {
    if (!csv_said)
      csv->say_opening(m.err);
    if (csv->rows() && live != Speaker::csv)
      write_domain_errors(m.err, domain_errors);
    all_written = csv->finish(m.err) && all_written;
  }
  if (!options.png_name.empty())
    all_written = write_png_file(options.png_name, screen, m.err) && all_written;
  if (report_written && !quiet)
    m.out << "\nYour data is on: " << options.report_name << '\n' << std::flush;
  return all_written ? 0 : 1;
}

// No dialogue and no graphics phase; the screen is drawn off screen only for its PNG,
// from the sweep that writes the files.
int run_batch(const Options& options) {
  take_parameters(options.given);
  ScreenCopy screen;
  if (options.png_name.empty())
    return write_files(options, screen);
  init_display();
  PlotCurves plot;
  return write_files(options, screen, &plot, [&screen] {
    show_menu();
    screen = copy_screen();
    text_mode();
  });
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
