#include "kinematics/chunked_sweep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "kinematics/pin_position.h"
#include "tests/kinematics/mechanism.h"

namespace gudgeon {
namespace {

using testing_support::mechanism;

// A short rod: the rows from 30 to 150 degrees have no real position, so DOMAIN lines
// start and stop inside chunks. 1801 rows, or 18,001 for several chunks of 4096 rows.
Parameters short_rod(std::int64_t chunk_rows) {
  return mechanism(0.5, 1.0, chunk_rows < 1000 ? 0.1 : 0.01);
}

bool same_bits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same_row(const SweepRow& a, const SweepRow& b) {
  return same_bits(a.crank_angle, b.crank_angle) &&
         same_bits(a.position.gudgeon_x, b.position.gudgeon_x) &&
         same_bits(a.position.gudgeon_z, b.position.gudgeon_z) &&
         same_bits(a.sin_angle, b.sin_angle) && same_bits(a.cos_angle, b.cos_angle);
}

// The sequential sweep, row by row, with the DOMAIN lines said up to each row's end.
struct Sequential {
  std::vector<SweepRow> rows;
  std::vector<std::size_t> domain_lines_through;  // after rows[i]
  SweepState end;
};

Sequential sequential_sweep(const Parameters& parameters) {
  Sequential s;
  std::ostringstream err;
  run_sweep(parameters, s.end, err, [&](double angle, const PinPosition& at) {
    s.rows.push_back({angle, at, s.end.sin_angle, s.end.cos_angle});
    s.domain_lines_through.push_back(err.str().size() / domain_error_line.size());
  });
  return s;
}

// What a consumer was handed, chunk by chunk, and what the error stream held by then.
struct SeenChunk {
  std::int64_t first_row = 0;
  std::vector<SweepRow> before;
  std::vector<SweepRow> rows;
  std::int64_t rows_told = 0;
  std::size_t err_bytes_at_use = 0;
};

class Recorder final : public SweepConsumerOf<SeenChunk> {
 public:
  explicit Recorder(std::ostringstream& err) : err_(err) {}
  std::size_t bytes_per_row() const override { return 40; }
  std::vector<SeenChunk> seen;

 protected:
  SeenChunk make_result(const SweepChunkRows& chunk) const override {
    return {chunk.first_row,
            {chunk.before.begin(), chunk.before.end()},
            {chunk.rows.begin(), chunk.rows.end()},
            0,
            0};
  }
  void use_result(SeenChunk& chunk, std::int64_t rows) override {
    chunk.rows_told = rows;
    chunk.err_bytes_at_use = static_cast<std::size_t>(err_.tellp());
    seen.push_back(std::move(chunk));
  }

 private:
  std::ostringstream& err_;
};

// A second consumer of the same sweep, to see that each gets its own chunks.
class FirstRows final : public SweepConsumerOf<std::int64_t> {
 public:
  std::size_t bytes_per_row() const override { return 0; }
  std::vector<std::int64_t> seen;

 protected:
  std::int64_t make_result(const SweepChunkRows& chunk) const override { return -chunk.first_row; }
  void use_result(std::int64_t& first_row, std::int64_t) override { seen.push_back(-first_row); }
};

// Runs the chunked sweep and checks everything the consumers saw against the sequential
// sweep: each chunk's place, its rows and the rows before it, the DOMAIN lines out before
// it was used, and the state the sweep ends in.
void expect_sequential_sweep(const Parameters& parameters, const SweepThreads& threads,
                             std::int64_t chunk_rows) {
  const Sequential expected = sequential_sweep(parameters);
  std::ostringstream err;
  Recorder recorder(err);
  FirstRows first_rows;
  SweepConsumer* const consumers[] = {&recorder, &first_rows};
  SweepState sweep;
  const std::int64_t domain_errors = run_chunked_sweep(parameters, sweep, threads, consumers, &err);

  const auto total = static_cast<std::int64_t>(expected.rows.size());
  ASSERT_EQ(static_cast<std::int64_t>(recorder.seen.size()), (total + chunk_rows - 1) / chunk_rows);
  std::int64_t next_row = 0;
  std::vector<std::int64_t> first_rows_expected;
  for (const SeenChunk& chunk : recorder.seen) {
    SCOPED_TRACE("chunk from row " + std::to_string(chunk.first_row));
    ASSERT_EQ(chunk.first_row, next_row) << "chunks out of order";
    first_rows_expected.push_back(next_row);
    ASSERT_EQ(static_cast<std::int64_t>(chunk.rows.size()), std::min(chunk_rows, total - next_row));
    EXPECT_EQ(chunk.rows_told, static_cast<std::int64_t>(chunk.rows.size()));
    for (std::size_t i = 0; i < chunk.rows.size(); ++i) {
      const auto row = static_cast<std::size_t>(next_row) + i;
      ASSERT_TRUE(same_row(chunk.rows[i], expected.rows[row])) << "row " << row;
    }
    ASSERT_EQ(static_cast<std::int64_t>(chunk.before.size()), std::min<std::int64_t>(next_row, 2));
    for (std::size_t i = 0; i < chunk.before.size(); ++i) {
      const auto row = static_cast<std::size_t>(next_row) - chunk.before.size() + i;
      ASSERT_TRUE(same_row(chunk.before[i], expected.rows[row])) << "before row " << row;
    }
    next_row += static_cast<std::int64_t>(chunk.rows.size());
    const std::size_t lines = expected.domain_lines_through[static_cast<std::size_t>(next_row - 1)];
    ASSERT_EQ(chunk.err_bytes_at_use, lines * domain_error_line.size())
        << "DOMAIN lines out before the chunk was used";
  }
  std::string said;
  for (std::size_t i = 0; i < expected.domain_lines_through.back(); ++i)
    said += domain_error_line;
  EXPECT_EQ(err.str(), said);
  EXPECT_EQ(first_rows.seen, first_rows_expected);
  EXPECT_EQ(domain_errors, static_cast<std::int64_t>(expected.domain_lines_through.back()));
  EXPECT_TRUE(same_bits(sweep.crank_angle, expected.end.crank_angle));
  EXPECT_TRUE(same_bits(sweep.sin_angle, expected.end.sin_angle));
  EXPECT_TRUE(same_bits(sweep.cos_angle, expected.end.cos_angle));
}

class ChunkedSweep : public testing::TestWithParam<std::tuple<unsigned, std::int64_t>> {};

TEST_P(ChunkedSweep, ConsumersSeeTheSequentialSweep) {
  const auto [threads, chunk_rows] = GetParam();
  expect_sequential_sweep(short_rod(chunk_rows), SweepThreads{threads, chunk_rows}, chunk_rows);
}

INSTANTIATE_TEST_SUITE_P(ThreadsAndChunks, ChunkedSweep,
                         testing::Combine(testing::Values(1u, 2u, 3u, 8u),
                                          testing::Values(1, 2, 3, 4096)),
                         [](const testing::TestParamInfo<ChunkedSweep::ParamType>& info) {
                           return "threads" + std::to_string(std::get<0>(info.param)) + "_chunk" +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST(ChunkedSweepShape, OneRowAndShortSweepsEndAsTheSequentialSweep) {
  // A step past 180 gives one row; 37 rows in chunks of 36 leave a chunk of one.
  expect_sequential_sweep(mechanism(2.4, 0.6, 200.0), SweepThreads{8, 3}, 3);
  expect_sequential_sweep(mechanism(0.5, 1.0, 5.0), SweepThreads{3, 36}, 36);
}

// The system may refuse any worker thread (a process limit, the address space): the sweep
// then goes on with the workers it has, or on the calling thread alone, with the same rows.
TEST(ChunkedSweepThreads, RefusedThreadsLeaveTheSameSweep) {
  struct Case {
    const char* name;
    unsigned threads;
    unsigned refused_from;  // the first worker refused; threads: none refused
    unsigned starts_asked;
  };
  const Case cases[] = {
      {"every worker refused", 3, 0, 1},
      {"the second refused", 3, 1, 2},
      {"none refused", 3, 3, 3},
      {"one thread starts none", 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned asked = 0;
    SweepThreads threads{c.threads, 5};
    threads.before_thread_start = [&asked, &c](unsigned worker) {
      ++asked;
      if (worker >= c.refused_from)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    expect_sequential_sweep(mechanism(0.5, 1.0, 0.5), threads, 5);
    EXPECT_EQ(asked, c.starts_asked);
  }
}

TEST(ChunkedSweepThreads, TheMachinesCpusUpToEight) {
  const std::tuple<unsigned, unsigned> cases[] = {{0, 1}, {1, 1}, {2, 2}, {8, 8}, {64, 8}};
  for (const auto& [cpus, threads] : cases)
    EXPECT_EQ(sweep_threads(cpus), threads) << cpus << " CPUs";
}

TEST(ChunkedSweepThreads, ChunksStayNearAMebibyteOfOutputAndGiveEachThreadTwo) {
  // 1.8 M rows of the report and a CSV with speeds: about 180 bytes a row.
  EXPECT_LE(sweep_chunk_rows(0.0001, 8, 180) * 180, 1 << 20);
  EXPECT_EQ(sweep_chunk_rows(0.0001, 8, 29), (1 << 20) / 29);
  // 18,001 rows on 8 threads: 4096-row chunks, the fewest worth a task.
  EXPECT_EQ(sweep_chunk_rows(0.01, 8, 29), 4096);
  // 180,001 rows on 3 threads: six chunks of about 30,000.
  EXPECT_EQ(sweep_chunk_rows(0.001, 3, 29), 30'000);
}

}  // namespace
}  // namespace gudgeon
