// digestsum's parsing and help; see Arguments.h.
#include "apps/digestsum/Arguments.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>

namespace digestsum {
namespace {

const char kHelp[] =
    "Usage: digestsum [OPTION]... [FILE]...\n"
    "  or:  digestsum -c [OPTION]... [SUMFILE]...\n"
    "Print or check message digests. With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  -a, --algorithm=ALGO[,ALGO...]  digests to compute: {names} (any case);\n"
    "                         all: every one, in that order; default: the first ten\n"
    "      --tag              BSD-style lines 'LABEL (NAME) = HEX' (the default with\n"
    "                         more than one algorithm)\n"
    "      --lower            lowercase hexadecimal (default: uppercase)\n"
    "  -m, --message=TEXT     digest TEXT, taken as its Windows-1251 bytes, as the\n"
    "                         Digestpad window hashes its input line\n"
    "      --encoding=ENC     the bytes of each --message TEXT: cp1251 (default), or\n"
    "                         utf-8 for TEXT's bytes as given\n"
    "  -b, --binary, -t, --text\n"
    "                         accepted as in coreutils; files are always read as bytes\n"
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
    "Options for --check:\n"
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

// The options that take a value ("--message=TEXT", "-m TEXT"...).
const char* const kValueOptions[] = {"-a",        "--algorithm", "-j",        "--jobs",
                                     "--threads", "-m",          "--message", "--encoding"};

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

Parsed ParseArguments(std::span<const std::string_view> args, Options& options) {
  bool endOfOptions = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string arg(args[i]);
    if (endOfOptions || arg == "-" || arg.empty() || arg[0] != '-') {
      options.inputs.push_back({Input::kFile, arg});
      continue;
    }
    // The options that take a value, and the value: "--opt=V", "--opt V", "-aV" or "-a V".
    for (const char* name : kValueOptions) {
      if (arg == name && i + 1 >= args.size()) {
        return Usage("option '" + arg + "' requires an argument");
      }
    }
    auto value = [&](const std::string& longName,
                     const char* shortName) -> std::optional<std::string> {
      if (arg.rfind(longName + "=", 0) == 0) return arg.substr(longName.size() + 1);
      if (arg == longName || (shortName && arg == shortName)) return std::string(args[++i]);
      if (shortName && arg.size() > 2 && arg.rfind(shortName, 0) == 0) return arg.substr(2);
      return std::nullopt;
    };
    std::optional<std::string> error;
    if (arg == "--") {
      endOfOptions = true;
    } else if (auto list = value("--algorithm", "-a")) {
      error = AddAlgorithms(options, *list);
    } else if (auto jobs = value("--jobs", "-j")) {
      if (const auto n = PositiveNumber(*jobs)) {
        options.jobs = *n;
      } else {
        error = "invalid number '" + *jobs + "' for --jobs";
      }
    } else if (auto threads = value("--threads", nullptr)) {
      if (const auto n = PositiveNumber(*threads)) {
        options.threads = *n;
      } else {
        error = "invalid number '" + *threads + "' for --threads";
      }
    } else if (arg == "-P" || arg == "--progress") {
      options.progress = true;
    } else if (arg == "-r" || arg == "--recursive") {
      options.recursive = true;
    } else if (arg == "-L" || arg == "--follow") {
      options.followLinks = true;
    } else if (arg == "-v" || arg == "--verbose") {
      options.verbose = true;
    } else if (auto text = value("--message", "-m")) {
      options.inputs.push_back({Input::kText, *text});
    } else if (auto encoding = value("--encoding", nullptr)) {
      const std::string name = Lower(*encoding);
      if (name == "utf-8" || name == "utf8") {
        options.utf8Messages = true;
      } else if (name == "cp1251" || name == "windows-1251") {
        options.utf8Messages = false;
      } else {
        error = "unknown encoding '" + *encoding + "' (cp1251 or utf-8)";
      }
    } else if (arg == "-t" || arg == "--text" || arg == "-b" || arg == "--binary") {
      // As in coreutils on this platform: text and binary reads are the same.
    } else if (arg == "--tag") {
      options.tag = true;
    } else if (arg == "--lower") {
      options.lower = true;
    } else if (arg == "-c" || arg == "--check") {
      options.check = true;
    } else if (arg == "--ignore-missing") {
      options.ignoreMissing = true;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--status") {
      options.status = true;
    } else if (arg == "--strict") {
      options.strict = true;
    } else if (arg == "-w" || arg == "--warn") {
      options.warn = true;
    } else if (arg == "--help") {
      return {Parsed::kHelp, {}};
    } else if (arg == "--version") {
      return {Parsed::kVersion, {}};
    } else {
      error = "unknown option '" + arg + "'";
    }
    if (error) return Usage(std::move(*error));
  }
  if (options.check) {
    for (const auto& input : options.inputs) {
      if (input.kind == Input::kText) return Usage("--message cannot be used with --check");
    }
    if (options.tag || options.lower) return Usage("--tag and --lower make no sense with --check");
    if (options.recursive) return Usage("--recursive makes no sense with --check");
  } else if (options.ignoreMissing || options.quiet || options.status || options.strict ||
             options.warn) {
    return Usage("--ignore-missing, --quiet, --status, --strict and --warn go with --check");
  }
  if (options.inputs.empty()) options.inputs.push_back({Input::kFile, "-"});
  return {};
}

}  // namespace digestsum
