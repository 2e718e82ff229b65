#include "driver/program.h"

#include <ostream>

#include "display/display_setup.h"
#include "display/plot.h"
#include "display/text_screen.h"
#include "driver/click_dispatch.h"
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

}  // namespace

int run_program() {
  Machine& m = machine();
  save_text_screen();
  ask_parameters(m.in, m.out);
  init_display();
  draw_plot();
  show_menu();
  click_loop();

  text_mode();
  restore_text_screen();
  const ReportProgressLine progress_line = m.err_kind == StreamKind::terminal
                                               ? ReportProgressLine::on_error_stream
                                               : ReportProgressLine::hidden;
  if (write_report(m.out, m.err, progress_line) != ReportStatus::written)
    return 1;
  m.out << "\nYour data is on: " << report_name << '\n' << std::flush;
  return 0;
}

}  // namespace gudgeon
