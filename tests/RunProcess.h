// Runs a program of ours as a child process, the way a script would: arguments,
// standard input, and what it printed and returned.
#pragma once

#include <string>
#include <vector>

namespace testing_process {

struct Result {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
};

// Runs `program` with `args` in `directory` (the current one when empty),
// feeding `input` to its standard input.
Result Run(const std::string& program, const std::vector<std::string>& args,
           const std::string& input = "", const std::string& directory = "");

#ifdef _WIN32
// Runs `program` with the rest of its command line given as it is typed in
// cmd.exe (`arguments` in UTF-8, quotes and all).
Result RunCommandLine(const std::string& program, const std::string& arguments,
                      const std::string& input = "", const std::string& directory = "");
#endif

// The path of a program built in this tree, e.g. Program("apps/digestsum/digestsum").
std::string Program(const std::string& relativePath);

}  // namespace testing_process
