// digestsum's command line, parsed without touching the process: what to run,
// or why not; and the help that describes it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hashes/DigestSet.h"

namespace digestsum {

// Files hashed side by side unless -j says otherwise: measured with
// bench/road.sh on 16 files of 64 MiB (see the README).
inline constexpr unsigned kDefaultJobs = 4;
// The most that -j and --threads take.
inline constexpr unsigned kMaxCount = 4096;

struct Input {
  enum Kind { kFile, kText } kind;
  std::string value;  // a file name ("-": standard input), or a --message TEXT
};

struct Options {
  std::vector<const hashes::DigestAlgorithm*> algorithms;  // empty: all; no repeats
  bool utf8Messages = false;  // --encoding utf-8: a message's bytes as given
  bool tag = false;
  bool lower = false;
  bool check = false;
  bool ignoreMissing = false, quiet = false, status = false, strict = false, warn = false;
  unsigned jobs = kDefaultJobs;
  bool progress = false;
  unsigned threads = 0;       // --threads: at most this many workers per file (0: no cap)
  std::vector<Input> inputs;  // in the order given; standard input when none is
};

struct Parsed {
  enum Action { kRun, kHelp, kVersion, kUsage } action = kRun;
  std::string message;  // for kUsage: what is wrong
};

// Parses the arguments after the program name, in order: the first of --help,
// --version or a usage error decides. Options that take a value take it as
// "--opt=V", "--opt V", "-xV" or "-x V"; after "--", and for "-", every word is
// a file.
Parsed ParseArguments(std::span<const std::string_view> args, Options& options);

// The text of --help, with the family's names.
std::string HelpText();

}  // namespace digestsum
