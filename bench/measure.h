// Every measurement is one cell of a table and yields one figure, as a rule a ratio of two times.
// The tables are printed when all have run.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace zokap::bench {

struct Cell {
  std::string table;  // A short name to filter by.
  std::string row;
  std::string column;
};

// Gives a table its heading. Tables appear in the order of these calls.
void describeTable(const std::string& table, const std::string& heading);

// `measure` runs the state's rounds and answers the cell's figure.
void addMeasurement(const Cell& cell, int rounds, std::function<double(benchmark::State&)> measure);

using Work = std::function<void()>;

// Runs all the works in turn, once a round, so that they meet the same conditions, and answers the best time of each in
// seconds. The first one's times are the ones that the benchmark reports.
std::vector<double> timeInTurn(benchmark::State& state, const std::vector<Work>& works);

// The first work's time over that of the quickest of the others. Its speed is reported as well.
double raceRatio(benchmark::State& state, double megapixels, const std::vector<Work>& works);

// Runs what the command line selects and prints the tables.
void runMeasurements();

}  // namespace zokap::bench
