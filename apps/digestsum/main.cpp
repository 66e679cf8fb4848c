// digestsum: the digests of Digestpad for files, standard input and texts, in
// the GNU and BSD checksum formats, and the checking of such lists.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "apps/digestsum/SumFile.h"
#include "hashes/Compression.h"
#include "road/DigestRoad.h"
#include "hashes/DigestSet.h"
#include "platform/Cp1251.h"
#include "platform/QuoteName.h"

namespace {

constexpr const char* kProgram = "digestsum";
// Files hashed side by side unless -j says otherwise: measured with
// bench/road.sh on 16 files of 64 MiB (see the README).
constexpr unsigned kDefaultJobs = 4;
// The exit status after an interrupt (Ctrl-C), as shells report a SIGINT.
constexpr int kInterruptedStatus = 130;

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
    "  -m, --message=TEXT     digest TEXT, taken as its Windows-1251 bytes, as the\n"
    "                         Digestpad window hashes its input line\n"
    "      --encoding=ENC     the bytes of each --message TEXT: cp1251 (default), or\n"
    "                         utf-8 for TEXT's bytes as given\n"
    "  -b, --binary, -t, --text\n"
    "                         accepted as in coreutils; files are always read as bytes\n"
    "  -c, --check            read digests from the SUMFILEs and check them\n"
    "  -j, --jobs=N           hash up to N files side by side (default 4; 1: one at a\n"
    "                         time); the output keeps the order of the arguments\n"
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
    "usage error, 130 when interrupted.\n";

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
  bool utf8Messages = false;  // --encoding utf-8: a message's bytes as given
  bool tag = false;
  bool lower = false;
  bool check = false;
  bool ignoreMissing = false, quiet = false, status = false, strict = false, warn = false;
  unsigned jobs = kDefaultJobs;
  bool progress = false;
  unsigned threads = 0;  // --threads: at most this many workers per file (0: no cap)
  std::vector<Input> inputs;
};

[[noreturn]] void UsageError(const std::string& message) {
  std::cerr << kProgram << ": " << message << "\nTry 'digestsum --help' for more information.\n";
  std::exit(2);
}

// A name with control characters is quoted, as coreutils quotes it, so that
// it cannot rewrite the terminal or pass for another message.
void Error(const std::string& name, const std::string& reason) {
  std::cerr << kProgram << ": " << platform::QuoteName(name) << ": " << reason << '\n';
}

// Standard output through write(2), keeping the error of the first write that
// fails: by the time std::cout reports a failure, errno may hold another one.
class StdoutBuffer final : public std::streambuf {
 public:
  StdoutBuffer() : original_(std::cout.rdbuf(this)) { setp(buffer_, buffer_ + sizeof buffer_); }
  ~StdoutBuffer() override {
    Flush();
    std::cout.rdbuf(original_);
  }
  std::error_code error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (Flush() != 0) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Flush(); }

 private:
  int Flush() {
    const char* p = pbase();
    auto left = static_cast<std::size_t>(pptr() - pbase());
    while (left > 0 && !error_) {
      const ssize_t n = ::write(STDOUT_FILENO, p, left);
      if (n < 0) {
        if (errno != EINTR) error_.assign(errno, std::generic_category());
        continue;
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return error_ ? -1 : 0;
  }

  std::streambuf* original_;
  char buffer_[64 * 1024];
  std::error_code error_;
};

StdoutBuffer* gStdout = nullptr;

// The exit status once everything is written: 1 with the cause when standard
// output could not take it all.
int Finish(int status) {
  std::cout.flush();
  if (gStdout && gStdout->error()) {
    Error("write error", gStdout->error().message());
    return 1;
  }
  if (!std::cout) {
    Error("write error", "standard output failed");
    return 1;
  }
  return status;
}

unsigned PositiveNumber(const std::string& option, const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const unsigned long n = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno || n == 0 || n > 4096 || text[0] == '-') {
    UsageError("invalid number '" + text + "' for " + option);
  }
  return static_cast<unsigned>(n);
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
    } else if (auto jobs = value("--jobs", "-j")) {
      options.jobs = PositiveNumber("--jobs", *jobs);
    } else if (auto threads = value("--threads", nullptr)) {
      options.threads = PositiveNumber("--threads", *threads);
    } else if (arg == "-P" || arg == "--progress") {
      options.progress = true;
    } else if (auto text = value("--message", "-m")) {
      options.inputs.push_back({Input::kText, *text});
    } else if (auto encoding = value("--encoding", nullptr)) {
      const std::string name = Lower(*encoding);
      if (name == "utf-8" || name == "utf8") {
        options.utf8Messages = true;
      } else if (name == "cp1251" || name == "windows-1251") {
        options.utf8Messages = false;
      } else {
        UsageError("unknown encoding '" + *encoding + "' (cp1251 or utf-8)");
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
      std::cout << Help();
      std::exit(Finish(0));
    } else if (arg == "--version") {
      std::cout << "digestsum (Digestpad) " DIGESTPAD_VERSION "\n"
                << "compressions: " << hashes::ChosenPathsText() << "\n";
      std::exit(Finish(0));
    } else {
      UsageError("unknown option '" + arg + "'");
    }
  }
  if (options.check) {
    for (const auto& input : options.inputs) {
      if (input.kind == Input::kText) UsageError("--message cannot be used with --check");
    }
    if (options.tag || options.lower) UsageError("--tag and --lower make no sense with --check");
  } else if (options.ignoreMissing || options.quiet || options.status || options.strict ||
             options.warn) {
    UsageError("--ignore-missing, --quiet, --status, --strict and --warn go with --check");
  }
  if (options.inputs.empty()) options.inputs.push_back({Input::kFile, "-"});
  return options;
}

// Ctrl-C: SIGINT is blocked in every thread and taken by one watching thread,
// which stops every road at once (a stop source is no async-signal-safe thing
// to touch from a handler).
class InterruptWatch {
 public:
  InterruptWatch() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set_, nullptr);  // before any other thread starts
    thread_ = std::thread([this] {
      for (int signal = 0; sigwait(&set_, &signal) == 0 && !quitting_;) {
        interrupted_ = true;
        stop_.request_stop();
      }
    });
  }
  ~InterruptWatch() {
    quitting_ = true;
    pthread_kill(thread_.native_handle(), SIGINT);
    thread_.join();
  }
  bool Interrupted() const { return interrupted_; }
  std::stop_token Token() const { return stop_.get_token(); }

 private:
  sigset_t set_;
  std::atomic<bool> quitting_ = false, interrupted_ = false;
  std::stop_source stop_;
  std::thread thread_;
};

InterruptWatch* gInterrupt = nullptr;

bool Interrupted() {
  return gInterrupt && gInterrupt->Interrupted();
}

// -P: one line on standard error, rewritten in place, for the earliest of the
// files being hashed: "NAME  42%  1.2 GiB  850.0 MiB/s  0:03 left".
class ProgressLine {
 public:
  struct File {
    std::string name;
    std::chrono::steady_clock::time_point start;
    road::RoadProgress progress;
  };

  explicit ProgressLine(bool enabled) : enabled_(enabled && isatty(STDERR_FILENO)) {}
  bool Enabled() const { return enabled_; }

  std::uint64_t Begin(const std::string& name) {
    std::lock_guard lock(mutex_);
    files_.push_back({next_, {name, std::chrono::steady_clock::now(), {}}});
    return next_++;
  }
  void Update(std::uint64_t id, const road::RoadProgress& progress) {
    std::lock_guard lock(mutex_);
    for (auto& [fileId, file] : files_) {
      if (fileId == id) file.progress = progress;
    }
    const auto now = std::chrono::steady_clock::now();
    if (files_.empty() || now < nextDraw_) return;
    nextDraw_ = now + std::chrono::milliseconds(100);
    Draw(files_.front().second, now);
  }
  void End(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    std::erase_if(files_, [&](const auto& entry) { return entry.first == id; });
  }
  // Writes something else with the line out of the way: no line is drawn meanwhile.
  void Around(const std::function<void()>& write) {
    std::lock_guard lock(mutex_);
    ClearLocked();
    write();
    if (enabled_) std::cout.flush();
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    ClearLocked();
  }

 private:
  void ClearLocked() {
    if (!shown_) return;
    std::fputs("\r\x1b[K", stderr);
    shown_ = false;
  }
  static std::string Size(double bytes) {
    static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    for (; bytes >= 1024 && unit < 4; ++unit) bytes /= 1024;
    char text[32];
    std::snprintf(text, sizeof text, unit ? "%.1f %s" : "%.0f %s", bytes, kUnits[unit]);
    return text;
  }
  void Draw(const File& file, std::chrono::steady_clock::time_point now) {
    const double seconds = std::chrono::duration<double>(now - file.start).count();
    const double done = static_cast<double>(file.progress.done);
    const double speed = seconds > 0 ? done / seconds : 0;
    std::string name = file.name;
    if (name.size() > 40) name = "..." + name.substr(name.size() - 37);
    std::string line = "\r" + name;
    if (file.progress.total) {
      const double total = static_cast<double>(*file.progress.total);
      line += "  " + std::to_string(total > 0 ? static_cast<int>(100 * done / total) : 100) + "%";
    }
    line += "  " + Size(done) + "  " + Size(speed) + "/s";
    if (file.progress.total && speed > 0) {
      const auto left =
          static_cast<long>((static_cast<double>(*file.progress.total) - done) / speed);
      char eta[32];
      std::snprintf(eta, sizeof eta, "  %ld:%02ld left", left / 60, left % 60);
      line += eta;
    }
    line += "\x1b[K";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    shown_ = true;
  }

  const bool enabled_;
  std::mutex mutex_;
  std::uint64_t next_ = 0;
  std::deque<std::pair<std::uint64_t, File>> files_;  // in the order they began
  std::chrono::steady_clock::time_point nextDraw_;
  bool shown_ = false;
};

ProgressLine* gProgress = nullptr;

// Work done side by side whose results are shown in the order it was given: each
// job returns what it has to show, which runs on the main thread in turn.
class InOrder {
 public:
  using Show = std::function<void()>;
  explicit InOrder(unsigned jobs) : jobs_(jobs) {}
  ~InOrder() { Drain(); }

  // `alone`: no other job runs meanwhile (a read of standard input).
  void Add(std::function<Show()> job, bool alone = false) {
    if (alone) Drain();
    if (jobs_ <= 1 || alone) return Present(job());
    while (pending_.size() >= jobs_) ShowOldest();
    pending_.push_back(std::async(std::launch::async, std::move(job)));
  }
  // A result known at once, shown after those before it.
  void AddDone(Show show) {
    if (pending_.empty()) return Present(std::move(show));
    std::promise<Show> ready;
    ready.set_value(std::move(show));
    pending_.push_back(ready.get_future());
  }
  void Drain() {
    while (!pending_.empty()) ShowOldest();
  }

 private:
  void ShowOldest() {
    Show show = pending_.front().get();
    pending_.pop_front();
    Present(std::move(show));
  }
  static void Present(Show show) {
    if (Interrupted()) return;  // nothing more once Ctrl-C came
    if (gProgress) {
      gProgress->Around(show);
    } else {
      show();
    }
  }

  unsigned jobs_;
  std::deque<std::future<Show>> pending_;
};

// Runs every chosen algorithm over one input (a file, or standard input for
// "-") in a single parallel pass.
std::error_code DigestInput(const Options& options, const Input& input,
                            std::span<const hashes::DigestAlgorithm* const> algorithms,
                            std::vector<hashes::Digest>& digests) {
  std::vector<hashes::OwnedHash> owned;
  std::vector<hashes::HashRef> refs;
  for (const auto* algorithm : algorithms) {
    owned.push_back(algorithm->create());
    refs.push_back(owned.back().ref);
  }
  road::RoadOptions road;
  road.costs = road::RelativeCosts(algorithms);
  road.maxWorkers = options.threads;
  std::optional<std::uint64_t> shown;
  if (gProgress && gProgress->Enabled()) {
    shown = gProgress->Begin(input.value == "-" ? "standard input" : input.value);
    road.progress = [id = *shown](const road::RoadProgress& p) { gProgress->Update(id, p); };
  }
  const auto error = road::DigestFileOnRoad(input.value, refs, digests, road,
                                              gInterrupt ? gInterrupt->Token() : std::stop_token{});
  if (shown) gProgress->End(*shown);
  return error;
}

int Digest(const Options& options) {
  std::vector<const hashes::DigestAlgorithm*> algorithms = options.algorithms;
  if (algorithms.empty()) {
    for (const auto& algorithm : hashes::DisplayOrder()) algorithms.push_back(&algorithm);
  }
  const bool tagged = options.tag || algorithms.size() > 1;
  int status = 0;
  const auto print = [&](const std::vector<hashes::Digest>& digests, const std::string& name) {
    for (std::size_t i = 0; i < algorithms.size(); ++i) {
      std::string hex = hashes::DigestToHex(digests[i]);
      if (options.lower) hex = Lower(hex);
      std::cout << digestsum::FormatLine(*algorithms[i], hex, name, tagged) << '\n';
    }
  };
  InOrder inOrder(options.jobs);
  for (const auto& input : options.inputs) {
    if (Interrupted()) break;
    if (input.kind == Input::kText) {
      platform::Cp1251Error why;
      const auto bytes = options.utf8Messages ? std::optional<std::string>(input.value)
                                              : platform::Utf8ToCp1251(input.value, &why);
      if (!bytes) {
        inOrder.AddDone([&status, message = why.Message()] {
          Error("--message", message);
          status = 1;
        });
        continue;
      }
      std::vector<hashes::Digest> digests;
      for (const auto* algorithm : algorithms) {
        auto hash = algorithm->create();
        hash.ref.Init();
        hash.ref.Update(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                        static_cast<std::uint32_t>(bytes->size()));
        digests.emplace_back(algorithm->digestSize);
        hash.ref.Final(digests.back().data());
      }
      inOrder.AddDone([&print, digests, name = '"' + input.value + '"'] { print(digests, name); });
      continue;
    }
    inOrder.Add(
        [&, input]() -> InOrder::Show {
          std::vector<hashes::Digest> digests;
          if (const auto error = DigestInput(options, input, algorithms, digests)) {
            return [&status, input, error] {
              Error(input.value, error.message());
              status = 1;
            };
          }
          return [&print, input, digests = std::move(digests)] { print(digests, input.value); };
        },
        input.value == "-");
  }
  inOrder.Drain();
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
  // Without -a, the list's name may tell the algorithm of its untagged lines.
  const hashes::DigestAlgorithm* named =
      options.algorithms.empty() ? digestsum::AlgorithmForListName(sumFile) : nullptr;
  std::vector<const hashes::DigestAlgorithm*> told = options.algorithms;
  if (named) told.push_back(named);
  std::size_t improper = 0, unreadable = 0, mismatched = 0, verified = 0, lineNumber = 0;
  bool anyValid = false;
  std::string line;
  // Each listed file is checked as a job; what it shows comes in list order.
  InOrder inOrder(options.jobs);
  while (!Interrupted() && std::getline(*in, line)) {
    ++lineNumber;
    if (digestsum::IsCommentOrBlank(line)) continue;
    const auto entry = digestsum::ParseCheckLine(line, options.algorithms, named);
    // A list read from standard input cannot also be hashed from it.
    const bool stdinTwice = entry && sumFile == "-" && entry->name == "-";
    if (!entry || stdinTwice) {
      inOrder.AddDone([&, lineNumber] {
        ++improper;
        if (options.warn) {
          Error(shownFile, std::to_string(lineNumber) + ": " + digestsum::ImproperLine(told));
        }
      });
      continue;
    }
    anyValid = true;
    const auto check = [&, entry = *entry]() -> InOrder::Show {
      // Every algorithm the entry may be, in one pass; right when one of them matches.
      const auto candidates = digestsum::Candidates(entry);
      std::vector<hashes::Digest> digests;
      const auto error = DigestInput(options, {Input::kFile, entry.name}, candidates, digests);
      return [&, entry, candidates, error, digests = std::move(digests)] {
        const std::string shown = digestsum::ShownName(entry.name);
        if (error) {
          if (options.ignoreMissing && error == std::errc::no_such_file_or_directory) return;
          Error(entry.name, error.message());
          ++unreadable;
          if (!options.status) std::cout << shown << ": FAILED open or read\n";
          return;
        }
        ++verified;
        std::size_t match = 0;
        while (match < candidates.size() &&
               hashes::DigestToHex(digests[match]) != entry.digestHex) {
          ++match;
        }
        const bool ok = match < candidates.size();
        if (!ok) ++mismatched;
        if (!options.status && (!ok || !options.quiet)) {
          // The OK names an algorithm other than the one md5sum, sha1sum or sha256sum uses.
          std::cout << shown
                    << (!ok         ? ": FAILED\n"
                        : match > 0 ? ": OK (" + std::string(candidates[match]->label) + ")\n"
                                    : ": OK\n");
        }
      };
    };
    inOrder.Add(check, entry->name == "-");
  }
  inOrder.Drain();
  if (Interrupted()) return kInterruptedStatus;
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
  StdoutBuffer out;
  gStdout = &out;
  const Options options = ParseArguments(argc, argv);
  InterruptWatch interrupt;
  gInterrupt = &interrupt;
  ProgressLine progress(options.progress);
  gProgress = &progress;
  int status = 0;
  if (options.check) {
    for (const auto& input : options.inputs) {
      if (!Interrupted()) status |= CheckList(options, input.value);
    }
  } else {
    status = Digest(options);
  }
  progress.Clear();
  if (Interrupted()) {
    std::cout.flush();
    return kInterruptedStatus;
  }
  return Finish(status);
}
