#pragma once
// What the benchmark programs share: a clock, the order of the arms in each round, the spread of
// per-round figures, and the "bench.<name> <values>" lines that bench/report.sh reads.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace hemu::bench {

inline double now_ms() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The arms of a round in the order they run: rotated by one every round, so that each arm runs
// first, in the middle and last equally often over a multiple of the arm count.
inline std::vector<int> round_order(int arms, int round) {
  std::vector<int> order;
  for (int i = 0; i < arms; ++i)
    order.push_back((round + i) % arms);
  return order;
}

struct Spread {
  double min = 0, median = 0, max = 0;
};

inline Spread spread_of(std::vector<double> values) {
  Spread spread;
  if (values.empty())
    return spread;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  spread.min = values.front();
  spread.max = values.back();
  spread.median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  return spread;
}

// One figure per round of two arms measured in the same round: a / b.
inline std::vector<double> ratios(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> result;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    result.push_back(a[i] / b[i]);
  return result;
}

inline std::vector<double> differences(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> result;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    result.push_back(a[i] - b[i]);
  return result;
}

// "bench.<name> <min> <median> <max>", and every round's figure after "rounds.<name>".
inline void print_spread(const std::string& name, const std::vector<double>& values) {
  const Spread s = spread_of(values);
  std::printf("bench.%s %.4f %.4f %.4f\nrounds.%s", name.c_str(), s.min, s.median, s.max,
              name.c_str());
  for (double value : values)
    std::printf(" %.4f", value);
  std::printf("\n");
}

inline void print_value(const std::string& name, double value) {
  std::printf("bench.%s %.4f\n", name.c_str(), value);
}

inline std::string windows_folder() {
  char path[MAX_PATH] = "";
  const UINT length = GetWindowsDirectoryA(path, MAX_PATH);
  std::string folder(path, length < MAX_PATH ? length : 0);
  if (folder.empty() || folder.back() != '\\')
    folder += '\\';
  return folder;
}

// A host path (/work/...) as Wine's Z: drive sees it; a Windows path stays as it is.
inline std::string windows_path(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return !path.empty() && path[0] == '\\' ? "Z:" + path : path;
}

}  // namespace hemu::bench
