// digestsum's command line, parsed without touching the process: what to run,
// or why not; and the help that describes it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hashes/DigestSet.h"

namespace digestsum {

// Files hashed side by side unless -j says otherwise: 0, one job slot per CPU
// this process may use, at most kMostDefaultJobs. Measured with
// bench/road-sizes.sh on 15 CPUs (10 000 files of 1 KiB, 5 000 of 64 KiB, 500
// of 4 MiB): 8 slots were the fastest or within 7 % of it in each; big files
// share the pool's threads whatever the count. With -c every CPU: the slots
// open and close in descriptor tables of their own (road/WorkerPool.h), and
// 100 000 entries of 64 B took 112 ms with 8 and 72 ms with 15.
inline constexpr unsigned kDefaultJobs = 0;
inline constexpr unsigned kMostDefaultJobs = 8;
// The most that -j and --threads take.
inline constexpr unsigned kMaxCount = 4096;

struct Input {
  enum Kind { kFile, kText } kind;
  std::string value;  // a file name ("-": standard input), or a --message TEXT
};

struct Options {
  std::vector<const hashes::DigestAlgorithm*> algorithms;  // empty: the default set; no repeats
  bool utf8Messages = false;  // --encoding utf-8: a message's bytes as given
  bool tag = false;
  bool lower = false;
  bool binary = false;  // -b (and --tag): a GNU line marks its name with '*'
  bool zero = false;    // -z: lines end in NUL, names not escaped
  bool check = false;
  bool ignoreMissing = false, quiet = false, status = false, strict = false, warn = false;
  unsigned jobs = kDefaultJobs;  // 0: the usable CPUs
  bool recursive = false;        // -r: directories named are walked
  bool followLinks = false;      // -L: and links to directories in them followed
  bool verbose = false;          // -v: a note for each file a walk leaves out
  bool progress = false;
  unsigned threads = 0;  // --threads: at most this many workers per file (0: no cap)
  std::optional<std::string> hmacKeyFile;  // --hmac-key-file: every digest an HMAC with its key
  std::vector<Input> inputs;               // in the order given; standard input when none is
};

struct Parsed {
  enum Action { kRun, kHelp, kVersion, kUsage } action = kRun;
  std::string message;  // for kUsage: what is wrong
};

// Parses the arguments after the program name, in order, as getopt_long takes
// them: the first of --help, --version or a usage error decides. Short options
// group ("-cw"); a long one may be cut short while it names one option alone
// ("--che"); options that take a value take it as "--opt=V", "--opt V", "-xV"
// or "-x V"; after "--", and for "-", every word is a file. Of --status,
// --warn and --quiet the last one given holds, as in coreutils.
Parsed ParseArguments(std::span<const std::string_view> args, Options& options);

// The text of --help, with the family's names.
std::string HelpText();

}  // namespace digestsum
