/*
 * Writes the CSV and PNG files through AtomicFile, committing after success and discarding after a
 * failure. For the CSV, CsvFileRun opens the file when constructed, a sweep feeds rows(), and
 * finish() settles the outcome; write_csv_file() runs these steps with a sweep of its own. The PNG
 * is encoded from a ScreenCopy taken earlier, so the display may have changed since.
 */
#include "driver/output_files.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "driver/program_state.h"
#include "kinematics/chunked_sweep.h"
#include "platform/machine.h"
#include "platform/png/png.h"
#include "platform/vga/vga.h"

namespace gudgeon {
namespace {

// Null means that the failure has already been said, so the caller only has to return false.
std::unique_ptr<AtomicFile> create(const std::string& name, std::ostream& err) {
  FileProblem problem;
  std::vector<std::string> removed;
  std::unique_ptr<AtomicFile> file = AtomicFile::open(name, problem, &removed);
  say_removed(err, removed);
  if (!file)
    say_file_problem(err, name, "cannot create", problem);
  else
    say_how_opened(err, *file);
  return file;
}

// Commits what was written; a file that failed on the way is discarded, never renamed.
bool finish(AtomicFile& file, bool written, std::ostream& err) {
  // The commit is not even tried after a failed write.
  if (written && file.commit())
    return true;
  file.discard();
  say_file_problem(err, file.target(), "cannot write", file.error_number());
  return false;
}

}  // namespace

ScreenCopy copy_screen() {
  const Vga& vga = machine().vga;
  ScreenCopy copy;
  copy.pixels.assign(vga.pixels().begin(), vga.pixels().end());
  copy.palette_values = vga.palette();
  return copy;
}

// open() fills open_problem_ and removed_ while file_ is being initialised, so both must stay
// declared before file_ in the class.
CsvFileRun::CsvFileRun(const std::string& name, std::optional<double> rpm)
    : name_(name), file_(AtomicFile::open(name, open_problem_, &removed_)) {
  if (!file_)
    return;
  // Rows go to the sink and from there to the file; the members are declared in the opposite
  // order, so that the file is destroyed last.
  sink_ = std::make_unique<AtomicFileSink>(*file_);
  rows_ = std::make_unique<CsvRows>(*sink_, state.parameters, rpm);
}

CsvFileRun::~CsvFileRun() = default;

void CsvFileRun::say_opening(std::ostream& err) const {
  say_removed(err, removed_);
  if (!file_)
    say_file_problem(err, name_, "cannot create", open_problem_);
  else
    say_how_opened(err, *file_);
}

bool CsvFileRun::finish(std::ostream& err) {
  // Without a file this is false and silent, as say_opening() reports that failure. The qualified
  // name is needed because the member hides the free function.
  return file_ && gudgeon::finish(*file_, rows_->ok(), err);
}

bool write_csv_file(const std::string& name, std::optional<double> rpm, std::ostream& err,
                    const SweepThreads& threads) {
  CsvFileRun csv(name, rpm);
  csv.say_opening(err);
  // No sweep is run when the file could not be created.
  if (SweepConsumer* rows = csv.rows()) {
    SweepConsumer* const consumers[] = {rows};
    run_chunked_sweep(state.parameters, state.sweep, threads, consumers, &err);
  }
  return csv.finish(err);
}

bool write_png_file(const std::string& name, const ScreenCopy& screen, std::ostream& err) {
  const std::unique_ptr<AtomicFile> file = create(name, err);
  if (!file)
    return false;
  const PngStatus status = encode_screen_png(
      screen.pixels, screen.palette_values, [&](std::span<const std::uint8_t> bytes) {
        return file->write(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      });
  // With no error number from the file, the encoder itself failed and gets its own message; a
  // write error goes on to finish(), which reports its number.
  if (status != PngStatus::ok && file->error_number() == 0) {
    file->discard();
    say_file_problem(err, name, "cannot encode the screen as PNG", 0);
    return false;
  }
  return finish(*file, status == PngStatus::ok, err);
}

}  // namespace gudgeon
