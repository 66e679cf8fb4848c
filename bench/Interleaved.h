// The interleaved mode of the benchmarks, for bench/table.py: contenders of
// one algorithm timed one pass each in turn, round after round, so that a
// shared machine's changing clock moves them all alike. Sequential runs of one
// contender after another moved by some 10 % between rows here.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// One pass of a contender over the benchmark's whole message.
struct Contender {
  std::string who;
  std::function<void()> pass;
};
using Contenders = std::vector<std::pair<std::string, std::vector<Contender>>>;

// Reads algorithm names from standard input, one a line; for each, runs every
// contender of it one pass, starting one further along the list at each round,
// and writes one line "who seconds who seconds ..." (an empty line for an
// unknown name). Ends at the end of the input.
inline int Serve(const Contenders& all) {
  std::size_t round = 0;
  for (std::string name; std::getline(std::cin, name);) {
    std::string line;
    for (const auto& [algorithm, contenders] : all) {
      if (algorithm != name) continue;
      const std::size_t n = contenders.size();
      std::vector<double> seconds(n);
      for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (round + k) % n;
        const auto start = std::chrono::steady_clock::now();
        contenders[i].pass();
        seconds[i] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
      for (std::size_t i = 0; i < n; ++i) {
        if (!line.empty()) line += ' ';
        char text[32];
        std::snprintf(text, sizeof text, " %.9f", seconds[i]);
        line += contenders[i].who + text;
      }
    }
    ++round;
    std::cout << line << std::endl;
  }
  return 0;
}

}  // namespace bench
