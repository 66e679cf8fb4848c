// Every (digest, compression) pair of the build, for tests that run against
// each compression the machine can execute and not only the one chosen at
// start-up; and a guard that forces one compression for a test's duration.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "hashes/Compression.h"
#include "hashes/DigestSet.h"

namespace testing_hashes {

struct PathCase {
  std::string algorithm;  // command-line name
  std::size_t path;       // index in the algorithm's list
  std::string pathName;
};

inline std::vector<PathCase> EveryPath() {
  std::vector<PathCase> cases;
  for (const auto& algorithm : hashes::DisplayOrder()) {
    for (std::size_t i = 0; i < algorithm.choice->Count(); ++i) {
      cases.push_back({std::string(algorithm.name), i, std::string(algorithm.choice->Name(i))});
    }
  }
  return cases;
}

// "sha256_sha_ni": a test name.
inline std::string PathCaseName(const PathCase& c) {
  std::string name = c.algorithm + "_" + c.pathName;
  for (auto& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

inline void PrintTo(const PathCase& c, std::ostream* os) {
  *os << PathCaseName(c);
}

// Sends one digest's blocks through one compression until the end of the scope.
class ForcedPath {
 public:
  ForcedPath(std::string_view algorithm, std::size_t path)
      : choice_(hashes::FindAlgorithm(algorithm) ? hashes::FindAlgorithm(algorithm)->choice
                                                 : nullptr) {
    used_ = choice_ && choice_->Use(path);
  }
  ~ForcedPath() {
    if (choice_) choice_->UseStartUpChoice();
  }
  ForcedPath(const ForcedPath&) = delete;
  ForcedPath& operator=(const ForcedPath&) = delete;
  // False when this CPU cannot run the path (the test then skips).
  bool Used() const { return used_; }

 private:
  hashes::CompressionChoice* choice_;
  bool used_ = false;
};

}  // namespace testing_hashes
