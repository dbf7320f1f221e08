/*
 * Registers measurements with Google Benchmark and gathers their figures in tables, which are
 * printed after the last has run. A measurement does its timing through timeInTurn, directly or by
 * way of raceRatio, and the figure it answers is stored in the shared `tables` under its cell. A
 * table must be described before a measurement for it runs, since the figure is stored by looking
 * up the table's name.
 */
#include "measure.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <map>

namespace zokap::bench {
namespace {

// Rows and columns keep the order in which their first figures arrived. A pair without a figure is
// printed as a dash, as happens when a filter skips some cells.
class Table {
 public:
  Table(std::string name, std::string heading) : name_(std::move(name)), heading_(std::move(heading)) {}

  const std::string& name() const { return name_; }

  void set(const Cell& cell, double figure) {
    if (std::ranges::count(rows_, cell.row) == 0) rows_.push_back(cell.row);
    if (std::ranges::count(columns_, cell.column) == 0) columns_.push_back(cell.column);
    figures_[{cell.row, cell.column}] = figure;
  }

  void print() const {
    // A table whose measurements were all filtered out prints nothing, not even its heading.
    if (rows_.empty()) return;
    std::printf("\n%s\n%*s", heading_.c_str(), ROW_WIDTH, "");
    for (const std::string& column : columns_) std::printf("%*s", COLUMN_WIDTH, column.c_str());
    for (const std::string& row : rows_) {
      std::printf("\n%-*s", ROW_WIDTH, row.c_str());
      for (const std::string& column : columns_) printFigure(row, column);
    }
    std::printf("\n");
  }

 private:
  static constexpr int ROW_WIDTH = 28;
  static constexpr int COLUMN_WIDTH = 10;

  void printFigure(const std::string& row, const std::string& column) const {
    if (const auto found = figures_.find({row, column}); found != figures_.end()) {
      std::printf("%*.2f", COLUMN_WIDTH, found->second);
    } else {
      std::printf("%*s", COLUMN_WIDTH, "-");
    }
  }

  std::string name_;
  std::string heading_;
  std::vector<std::string> rows_;
  std::vector<std::string> columns_;
  std::map<std::pair<std::string, std::string>, double> figures_;
};

std::vector<Table> tables;

// The steady clock never goes back, so a change of the system time cannot spoil a measurement.
double secondsOf(const Work& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void describeTable(const std::string& table, const std::string& heading) { tables.emplace_back(table, heading); }

void addMeasurement(const Cell& cell, int rounds, std::function<double(benchmark::State&)> measure) {
  // The cell and the function are captured by value, because this is called long after
  // addMeasurement has returned.
  const auto run = [cell, measure = std::move(measure)](benchmark::State& state) {
    const double figure = measure(state);
    state.counters["figure"] = figure;
    std::ranges::find(tables, cell.table, &Table::name)->set(cell, figure);
  };
  // The number of rounds is fixed, so the library does not choose its own, and manual time makes
  // it report what timeInTurn passes to SetIterationTime.
  benchmark::RegisterBenchmark((cell.table + '/' + cell.row + '/' + cell.column).c_str(), run)
      ->Iterations(rounds)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

std::vector<double> timeInTurn(benchmark::State& state, const std::vector<Work>& works) {
  // Starting from infinity lets the first round's time replace it.
  std::vector<double> best(works.size(), std::numeric_limits<double>::infinity());
  while (state.KeepRunning()) {
    for (size_t i = 0; i < works.size(); ++i) {
      const double seconds = secondsOf(works[i]);
      best[i] = std::min(best[i], seconds);
      if (i == 0) state.SetIterationTime(seconds);
    }
  }
  return best;
}

// Needs at least two works. With times of 6, 8 and 12 ms the reference is 8 ms and the ratio 0.75.
double raceRatio(benchmark::State& state, double megapixels, const std::vector<Work>& works) {
  const std::vector<double> seconds = timeInTurn(state, works);
  const double reference = *std::min_element(seconds.begin() + 1, seconds.end());
  state.counters["Mpx/s"] = megapixels / seconds.front();
  state.counters["reference Mpx/s"] = megapixels / reference;
  return seconds.front() / reference;
}

void runMeasurements() {
  benchmark::RunSpecifiedBenchmarks();
  for (const Table& table : tables) table.print();
}

}  // namespace zokap::bench
