// digestsum's parsing and help; see Arguments.h.
#include "apps/digestsum/Arguments.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

namespace digestsum {
namespace {

const char kHelp[] =
    "Usage: digestsum [OPTION]... [FILE]...\n"
    "  or:  digestsum -c [OPTION]... [SUMFILE]...\n"
    "Print or check message digests. With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  -a, --algorithm=ALGO[,ALGO...]  digests to compute: {names} (any case);\n"
    "                         all: every one, in that order; default: haval to tiger\n"
    "      --tag              BSD-style lines 'LABEL (NAME) = HEX' (the default with\n"
    "                         more than one algorithm)\n"
    "      --lower            lowercase hexadecimal (default: uppercase)\n"
    "  -m, --message=TEXT     digest TEXT, taken as its Windows-1251 bytes, as the\n"
    "                         Digestpad window hashes its input line\n"
    "      --encoding=ENC     the bytes of each --message TEXT: cp1251 (default), or\n"
    "                         utf-8 for TEXT's bytes as given\n"
    "  -b, --binary           binary mode: a line 'HEX  NAME' reads 'HEX *NAME'\n"
    "  -t, --text             text mode, the default (files are read as bytes in\n"
    "                         either mode)\n"
    "  -z, --zero             end each output line with NUL, not newline, and\n"
    "                         disable file name escaping\n"
    "      --hmac-key-file=FILE\n"
    "                         HMAC (RFC 2104) of each digest, keyed with the bytes\n"
    "                         of FILE (see SECURITY in the manual); with -c, check\n"
    "                         lists of them\n"
    "  -c, --check            read digests from the SUMFILEs and check them\n"
    "  -j, --jobs=N           hash up to N files side by side (default: one per CPU,\n"
    "                         at most 8, or every CPU with -c; 1: one at a time);\n"
    "                         the output keeps the order of the arguments\n"
    "  -r, --recursive        hash the files in the directories named, and in their\n"
    "                         subdirectories, in sorted order of names\n"
    "  -L, --follow           with -r, follow symbolic links to directories\n"
    "  -v, --verbose          with -r, name each file left out (FIFOs, devices,\n"
    "                         sockets, links to directories, loops)\n"
    "  -P, --progress         while a file is hashed, show how far it is on standard\n"
    "                         error, when that is a terminal\n"
    "\n"
    "Options for --check (of --quiet, --status and --warn the last one holds):\n"
    "      --ignore-missing   don't fail or report status for missing files\n"
    "      --quiet            don't print OK for each successfully verified file\n"
    "      --status           don't output anything, the exit status shows success\n"
    "      --strict           exit non-zero for improperly formatted checksum lines\n"
    "  -w, --warn             warn about improperly formatted checksum lines\n"
    "Blank lines and lines starting with '#' are skipped. An untagged line takes its\n"
    "algorithm from -a, the list's name (*.md4, SHA256SUMS...) or its length; a\n"
    "length that several digests share is checked against each of them.\n"
    "\n"
    "      --help             display this help and exit\n"
    "      --version          output version information and exit\n"
    "\n"
    "Exit status: 0 on success, 1 if a file could not be read, changed while it was\n"
    "read or a digest did not match, or the output could not be written, 2 for a\n"
    "usage error, 128 + the signal's number when SIGINT (130), SIGTERM (143) or\n"
    "SIGHUP (129) stopped it; the lines of the files finished before it are written.\n";

// Every option, as getopt_long would be told of it: its long name, its short
// letter (0: none) and whether it takes a value.
enum class Id {
  kAlgorithm,
  kBinary,
  kCheck,
  kEncoding,
  kFollow,
  kHelpOption,
  kHmacKeyFile,
  kIgnoreMissing,
  kJobs,
  kLower,
  kMessage,
  kProgress,
  kQuiet,
  kRecursive,
  kStatus,
  kStrict,
  kTag,
  kText,
  kThreads,
  kVerbose,
  kVersion,
  kWarn,
  kZero,
};
struct LongOption {
  const char* name;
  char letter;
  bool value;
  Id id;
};
constexpr LongOption kOptions[] = {
    {"algorithm", 'a', true, Id::kAlgorithm},
    {"binary", 'b', false, Id::kBinary},
    {"check", 'c', false, Id::kCheck},
    {"encoding", 0, true, Id::kEncoding},
    {"follow", 'L', false, Id::kFollow},
    {"help", 0, false, Id::kHelpOption},
    {"hmac-key-file", 0, true, Id::kHmacKeyFile},
    {"ignore-missing", 0, false, Id::kIgnoreMissing},
    {"jobs", 'j', true, Id::kJobs},
    {"lower", 0, false, Id::kLower},
    {"message", 'm', true, Id::kMessage},
    {"progress", 'P', false, Id::kProgress},
    {"quiet", 0, false, Id::kQuiet},
    {"recursive", 'r', false, Id::kRecursive},
    {"status", 0, false, Id::kStatus},
    {"strict", 0, false, Id::kStrict},
    {"tag", 0, false, Id::kTag},
    {"text", 't', false, Id::kText},
    {"threads", 0, true, Id::kThreads},
    {"verbose", 'v', false, Id::kVerbose},
    {"version", 0, false, Id::kVersion},
    {"warn", 'w', false, Id::kWarn},
    {"zero", 'z', false, Id::kZero},
};

// The long option that `word` (without "--" and "=VALUE") names: itself, or
// the one option it abbreviates; else the message, in getopt's words.
const LongOption* FindLong(std::string_view word, const std::string& arg, std::string& message) {
  std::vector<const LongOption*> found;
  for (const LongOption& option : kOptions) {
    if (word == option.name) return &option;
    if (std::string_view(option.name).starts_with(word)) found.push_back(&option);
  }
  if (found.size() == 1) return found[0];
  if (found.empty()) {
    message = "unrecognized option '" + arg + "'";
  } else {
    message = "option '--" + std::string(word) + "' is ambiguous; possibilities:";
    for (const LongOption* option : found) message += " '--" + std::string(option->name) + "'";
  }
  return nullptr;
}

Parsed Usage(std::string message) {
  return {Parsed::kUsage, std::move(message)};
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A count from 1 to kMaxCount, in decimal; nothing for any other text.
std::optional<unsigned> PositiveNumber(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const unsigned long n = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno || n == 0 || n > kMaxCount || text[0] == '-') {
    return std::nullopt;
  }
  return static_cast<unsigned>(n);
}

// Adds the algorithms of "NAME[,NAME...]" that are not chosen yet ("all": every
// one of the family); a message for a name that the family does not know.
std::optional<std::string> AddAlgorithms(Options& options, std::string_view list) {
  std::size_t start = 0;
  while (start <= list.size()) {
    const auto comma = std::min(list.find(',', start), list.size());
    const auto name = list.substr(start, comma - start);
    if (Lower(std::string(name)) == "all") {
      for (const auto& a : hashes::DisplayOrder()) {
        if (std::find(options.algorithms.begin(), options.algorithms.end(), &a) ==
            options.algorithms.end()) {
          options.algorithms.push_back(&a);
        }
      }
      start = comma + 1;
      continue;
    }
    const auto* algorithm = hashes::FindAlgorithm(name);
    if (!algorithm) {
      std::string known;
      for (const auto& a : hashes::DisplayOrder())
        known += (known.empty() ? "" : ", ") + std::string(a.name);
      return "unknown algorithm '" + std::string(name) + "' (known: " + known + ", all)";
    }
    if (std::find(options.algorithms.begin(), options.algorithms.end(), algorithm) ==
        options.algorithms.end()) {
      options.algorithms.push_back(algorithm);
    }
    start = comma + 1;
  }
  return std::nullopt;
}

}  // namespace

// kHelp with {names} replaced by the family's names, wrapped as the lines
// around them are: continuation lines indented to the descriptions' column.
std::string HelpText() {
  std::string help = kHelp;
  const auto at = help.find("{names}");
  const std::size_t lineStart = help.rfind('\n', at) + 1;
  std::size_t column = at - lineStart;
  std::string names;
  const auto algorithms = hashes::DisplayOrder();
  for (std::size_t i = 0; i < algorithms.size(); ++i) {
    std::string word(algorithms[i].name);
    // The last name carries " (any case);" on its line.
    const std::size_t width = word.size() + (i + 1 < algorithms.size() ? 1 : 12);
    if (i > 0 && column + 1 + width > 83) {
      names += "\n" + std::string(24, ' ');
      column = 24;
    }
    if (i > 0) {
      names += ' ';
      ++column;
    }
    names += word;
    if (i + 1 < algorithms.size()) names += ',';
    column += width;
  }
  return help.replace(at, 7, names);
}

// One option with its value (empty for a flag) into `options`; a message when
// the value is wrong.
std::optional<std::string> Apply(const LongOption& option, const std::string& value,
                                 Options& options, bool& modeGiven) {
  switch (option.id) {
    case Id::kAlgorithm:
      return AddAlgorithms(options, value);
    case Id::kJobs:
    case Id::kThreads:
      if (const auto n = PositiveNumber(value)) {
        (option.id == Id::kJobs ? options.jobs : options.threads) = *n;
        return std::nullopt;
      }
      return "invalid number '" + value + "' for --" + option.name;
    case Id::kMessage:
      options.inputs.push_back({Input::kText, value});
      return std::nullopt;
    case Id::kHmacKeyFile:
      options.hmacKeyFile = value;
      return std::nullopt;
    case Id::kEncoding: {
      const std::string name = Lower(value);
      if (name == "utf-8" || name == "utf8") {
        options.utf8Messages = true;
      } else if (name == "cp1251" || name == "windows-1251") {
        options.utf8Messages = false;
      } else {
        return "unknown encoding '" + value + "' (cp1251 or utf-8)";
      }
      return std::nullopt;
    }
    // As in coreutils: --tag means binary mode, and --text after it is refused.
    case Id::kBinary:
    case Id::kText:
      options.binary = option.id == Id::kBinary;
      modeGiven = true;
      return std::nullopt;
    case Id::kTag:
      options.tag = options.binary = true;
      return std::nullopt;
    // As in coreutils, the last of --status, --warn and --quiet wins.
    case Id::kStatus:
    case Id::kWarn:
    case Id::kQuiet:
      options.status = option.id == Id::kStatus;
      options.warn = option.id == Id::kWarn;
      options.quiet = option.id == Id::kQuiet;
      return std::nullopt;
    case Id::kCheck:
      options.check = true;
      break;
    case Id::kFollow:
      options.followLinks = true;
      break;
    case Id::kIgnoreMissing:
      options.ignoreMissing = true;
      break;
    case Id::kLower:
      options.lower = true;
      break;
    case Id::kProgress:
      options.progress = true;
      break;
    case Id::kRecursive:
      options.recursive = true;
      break;
    case Id::kStrict:
      options.strict = true;
      break;
    case Id::kVerbose:
      options.verbose = true;
      break;
    case Id::kZero:
      options.zero = true;
      break;
    case Id::kHelpOption:
    case Id::kVersion:
      break;
  }
  return std::nullopt;
}

Parsed ParseArguments(std::span<const std::string_view> args, Options& options) {
  bool endOfOptions = false, modeGiven = false;
  // An option that decides at once (help, version), or a usage error.
  const auto decide = [](const LongOption& option) -> std::optional<Parsed> {
    if (option.id == Id::kHelpOption) return Parsed{Parsed::kHelp, {}};
    if (option.id == Id::kVersion) return Parsed{Parsed::kVersion, {}};
    return std::nullopt;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string arg(args[i]);
    if (endOfOptions || arg == "-" || arg.size() < 2 || arg[0] != '-') {
      options.inputs.push_back({Input::kFile, arg});
      continue;
    }
    if (arg == "--") {
      endOfOptions = true;
      continue;
    }
    if (arg[1] == '-') {
      // --NAME, --NAME=VALUE, --NAME VALUE; NAME may be cut short while it
      // names one option alone.
      const std::size_t equals = arg.find('=');
      const std::string_view word = std::string_view(arg).substr(
          2, equals == std::string::npos ? std::string::npos : equals - 2);
      std::string message;
      const LongOption* option = FindLong(word, arg, message);
      if (!option) return Usage(message);
      const std::string full = "--" + std::string(option->name);
      std::string value;
      if (!option->value && equals != std::string::npos) {
        return Usage("option '" + full + "' doesn't allow an argument");
      }
      if (option->value) {
        if (equals != std::string::npos) {
          value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
          value = std::string(args[++i]);
        } else {
          return Usage("option '" + full + "' requires an argument");
        }
      }
      if (auto decided = decide(*option)) return *decided;
      if (auto error = Apply(*option, value, options, modeGiven)) return Usage(*error);
      continue;
    }
    // -xyz: letters grouped; one that takes a value takes the rest of the word,
    // or the next word.
    for (std::size_t at = 1; at < arg.size(); ++at) {
      const char letter = arg[at];
      const LongOption* option = nullptr;
      for (const LongOption& known : kOptions) {
        if (known.letter == letter) option = &known;
      }
      if (!option) return Usage(std::string("invalid option -- '") + letter + "'");
      std::string value;
      if (option->value) {
        if (at + 1 < arg.size()) {
          value = arg.substr(at + 1);
        } else if (i + 1 < args.size()) {
          value = std::string(args[++i]);
        } else {
          return Usage(std::string("option requires an argument -- '") + letter + "'");
        }
        at = arg.size();
      }
      if (auto error = Apply(*option, value, options, modeGiven)) return Usage(*error);
    }
  }
  if (options.tag && !options.binary) return Usage("--tag does not support --text mode");
  if (options.check) {
    for (const auto& input : options.inputs) {
      if (input.kind == Input::kText) return Usage("--message cannot be used with --check");
    }
    if (options.tag || options.lower) return Usage("--tag and --lower make no sense with --check");
    if (modeGiven) {
      return Usage("the --binary and --text options are meaningless when verifying checksums");
    }
    if (options.zero) return Usage("the --zero option is not supported when verifying checksums");
    if (options.recursive) return Usage("--recursive makes no sense with --check");
  } else if (options.ignoreMissing || options.quiet || options.status || options.strict ||
             options.warn) {
    return Usage("--ignore-missing, --quiet, --status, --strict and --warn go with --check");
  }
  if (options.inputs.empty()) options.inputs.push_back({Input::kFile, "-"});
  return {};
}

}  // namespace digestsum
