// digestsum: the digests of Digestpad for files, standard input and texts, in
// the GNU and BSD checksum formats, and the checking of such lists.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "apps/digestsum/SumFile.h"
#include "hashes/Compression.h"
#include "hashes/DigestSet.h"
#include "platform/Cp1251.h"

namespace {

constexpr const char* kProgram = "digestsum";
// Files are read in blocks this large, each block going to every algorithm.
constexpr std::size_t kReadBlock = 64 * 1024;

const char kHelp[] =
    "Usage: digestsum [OPTION]... [FILE]...\n"
    "  or:  digestsum -c [OPTION]... [SUMFILE]...\n"
    "Print or check message digests. With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  -a, --algorithm=ALGO[,ALGO...]  digests to compute: {names} (any case);\n"
    "                         default: all, in that order\n"
    "      --tag              BSD-style lines 'LABEL (NAME) = HEX' (the default with\n"
    "                         more than one algorithm)\n"
    "      --lower            lowercase hexadecimal (default: uppercase)\n"
    "      --text=TEXT        digest TEXT, taken as its Windows-1251 bytes, as the\n"
    "                         Digestpad window hashes its input line\n"
    "  -c, --check            read digests from the SUMFILEs and check them\n"
    "\n"
    "Options for --check:\n"
    "      --ignore-missing   don't fail or report status for missing files\n"
    "      --quiet            don't print OK for each successfully verified file\n"
    "      --status           don't output anything, the exit status shows success\n"
    "      --strict           exit non-zero for improperly formatted checksum lines\n"
    "  -w, --warn             warn about improperly formatted checksum lines\n"
    "\n"
    "      --help             display this help and exit\n"
    "      --version          output version information and exit\n"
    "\n"
    "Exit status: 0 on success, 1 if a file could not be read or a digest did not\n"
    "match, 2 for a usage error.\n";

// kHelp with {names} replaced by the family's names, wrapped as the lines
// around them are: continuation lines indented to the descriptions' column.
std::string Help() {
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

struct Input {
  enum Kind { kFile, kText } kind;
  std::string value;
};

struct Options {
  std::vector<const hashes::DigestAlgorithm*> algorithms;  // empty: all
  bool tag = false;
  bool lower = false;
  bool check = false;
  bool ignoreMissing = false, quiet = false, status = false, strict = false, warn = false;
  std::vector<Input> inputs;
};

[[noreturn]] void UsageError(const std::string& message) {
  std::cerr << kProgram << ": " << message << "\nTry 'digestsum --help' for more information.\n";
  std::exit(2);
}

void Error(const std::string& name, const std::string& reason) {
  std::cerr << kProgram << ": " << name << ": " << reason << '\n';
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void AddAlgorithms(Options& options, std::string_view list) {
  std::size_t start = 0;
  while (start <= list.size()) {
    const auto comma = std::min(list.find(',', start), list.size());
    const auto name = list.substr(start, comma - start);
    const auto* algorithm = hashes::FindAlgorithm(name);
    if (!algorithm) {
      std::string known;
      for (const auto& a : hashes::DisplayOrder())
        known += (known.empty() ? "" : ", ") + std::string(a.name);
      UsageError("unknown algorithm '" + std::string(name) + "' (known: " + known + ")");
    }
    if (std::find(options.algorithms.begin(), options.algorithms.end(), algorithm) ==
        options.algorithms.end()) {
      options.algorithms.push_back(algorithm);
    }
    start = comma + 1;
  }
}

Options ParseArguments(int argc, char** argv) {
  Options options;
  bool endOfOptions = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (endOfOptions || arg == "-" || arg.empty() || arg[0] != '-') {
      options.inputs.push_back({Input::kFile, arg});
      continue;
    }
    // The value of an option that takes one: "--opt=V", "--opt V", "-aV" or "-a V".
    auto value = [&](const std::string& longName,
                     const char* shortName) -> std::optional<std::string> {
      if (arg.rfind(longName + "=", 0) == 0) return arg.substr(longName.size() + 1);
      if (arg == longName || (shortName && arg == shortName)) {
        if (i + 1 >= argc) UsageError("option '" + arg + "' requires an argument");
        return std::string(argv[++i]);
      }
      if (shortName && arg.size() > 2 && arg.rfind(shortName, 0) == 0) return arg.substr(2);
      return std::nullopt;
    };
    if (arg == "--") {
      endOfOptions = true;
    } else if (auto list = value("--algorithm", "-a")) {
      AddAlgorithms(options, *list);
    } else if (auto text = value("--text", nullptr)) {
      options.inputs.push_back({Input::kText, *text});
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
      std::cout << Help();
      std::exit(0);
    } else if (arg == "--version") {
      std::cout << "digestsum (Digestpad) " DIGESTPAD_VERSION "\n"
                << "compressions: " << hashes::ChosenPathsText() << "\n";
      std::exit(0);
    } else {
      UsageError("unknown option '" + arg + "'");
    }
  }
  if (options.check) {
    for (const auto& input : options.inputs) {
      if (input.kind == Input::kText) UsageError("--text cannot be used with --check");
    }
    if (options.tag || options.lower) UsageError("--tag and --lower make no sense with --check");
  } else if (options.ignoreMissing || options.quiet || options.status || options.strict ||
             options.warn) {
    UsageError("--ignore-missing, --quiet, --status, --strict and --warn go with --check");
  }
  if (options.inputs.empty()) options.inputs.push_back({Input::kFile, "-"});
  return options;
}

// Runs every chosen algorithm over one input in a single pass.
std::error_code DigestInput(const Input& input,
                            std::span<const hashes::DigestAlgorithm* const> algorithms,
                            std::vector<hashes::Digest>& digests) {
  std::vector<hashes::OwnedHash> owned;
  std::vector<hashes::HashRef> refs;
  for (const auto* algorithm : algorithms) {
    owned.push_back(algorithm->create());
    refs.push_back(owned.back().ref);
  }
  if (input.value == "-") {
    auto in = platform::InputFile::StandardInput();
    return hashes::DigestSource(*in, refs, digests, kReadBlock);
  }
  return hashes::DigestFile(input.value, refs, digests, kReadBlock);
}

int Digest(const Options& options) {
  std::vector<const hashes::DigestAlgorithm*> algorithms = options.algorithms;
  if (algorithms.empty()) {
    for (const auto& algorithm : hashes::DisplayOrder()) algorithms.push_back(&algorithm);
  }
  const bool tagged = options.tag || algorithms.size() > 1;
  int status = 0;
  for (const auto& input : options.inputs) {
    std::vector<hashes::Digest> digests;
    std::string name = input.value;
    if (input.kind == Input::kText) {
      platform::Cp1251Error why;
      const auto bytes = platform::Utf8ToCp1251(input.value, &why);
      if (!bytes) {
        Error("--text", why.Message());
        status = 1;
        continue;
      }
      for (const auto* algorithm : algorithms) {
        auto hash = algorithm->create();
        hash.ref.Init();
        hash.ref.Update(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                        static_cast<std::uint32_t>(bytes->size()));
        digests.emplace_back(algorithm->digestSize);
        hash.ref.Final(digests.back().data());
      }
      name = '"' + input.value + '"';
    } else if (const auto error = DigestInput(input, algorithms, digests)) {
      Error(input.value, error.message());
      status = 1;
      continue;
    }
    for (std::size_t i = 0; i < algorithms.size(); ++i) {
      std::string hex = hashes::DigestToHex(digests[i]);
      if (options.lower) hex = Lower(hex);
      std::cout << digestsum::FormatLine(*algorithms[i], hex, name, tagged) << '\n';
    }
  }
  return status;
}

// Words for the closing warnings: "1 line is", "2 lines are".
std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

int CheckList(const Options& options, const std::string& sumFile) {
  const std::string shownFile = sumFile == "-" ? "standard input" : sumFile;
  std::ifstream file;
  std::istream* in = &std::cin;
  if (sumFile != "-") {
    file.open(sumFile, std::ios::binary);
    if (!file) {
      Error(sumFile, std::strerror(errno));
      return 1;
    }
    in = &file;
  }
  std::size_t improper = 0, unreadable = 0, mismatched = 0, verified = 0, lineNumber = 0;
  bool anyValid = false;
  std::string line;
  while (std::getline(*in, line)) {
    ++lineNumber;
    const auto entry = digestsum::ParseCheckLine(line, options.algorithms);
    if (!entry) {
      ++improper;
      if (options.warn) {
        Error(shownFile, std::to_string(lineNumber) + ": improperly formatted checksum line");
      }
      continue;
    }
    anyValid = true;
    const std::string shown = digestsum::ShownName(entry->name);
    std::vector<hashes::Digest> digests;
    const hashes::DigestAlgorithm* const algorithm[] = {entry->algorithm};
    if (const auto error = DigestInput({Input::kFile, entry->name}, algorithm, digests)) {
      if (options.ignoreMissing && error == std::errc::no_such_file_or_directory) continue;
      Error(shown, error.message());
      ++unreadable;
      if (!options.status) std::cout << shown << ": FAILED open or read\n";
      continue;
    }
    ++verified;
    const bool ok = hashes::DigestToHex(digests[0]) == entry->digestHex;
    if (!ok) ++mismatched;
    if (!options.status && (!ok || !options.quiet)) {
      std::cout << shown << (ok ? ": OK\n" : ": FAILED\n");
    }
  }
  if (in->bad()) {
    Error(shownFile, "read error");
    return 1;
  }
  if (!anyValid) {
    Error(shownFile, "no properly formatted checksum lines found");
    return 1;
  }
  if (!options.status) {
    std::cout.flush();
    if (improper) {
      std::cerr << kProgram << ": WARNING: " << Count(improper, "line is", "lines are")
                << " improperly formatted\n";
    }
    if (unreadable) {
      std::cerr << kProgram << ": WARNING: " << Count(unreadable, "listed file", "listed files")
                << " could not be read\n";
    }
    if (mismatched) {
      std::cerr << kProgram
                << ": WARNING: " << Count(mismatched, "computed checksum", "computed checksums")
                << " did NOT match\n";
    }
  }
  if (options.ignoreMissing && verified == 0 && unreadable == 0 && mismatched == 0) {
    Error(shownFile, "no file was verified");
    return 1;
  }
  return (unreadable || mismatched || (options.strict && improper)) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const Options options = ParseArguments(argc, argv);
  int status = 0;
  if (options.check) {
    for (const auto& input : options.inputs) status |= CheckList(options, input.value);
  } else {
    status = Digest(options);
  }
  std::cout.flush();
  if (!std::cout) {
    Error("write error", std::strerror(errno));
    return 1;
  }
  return status;
}
