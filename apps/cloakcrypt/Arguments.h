// cloakcrypt's command line and its pass file, parsed without touching the
// process: what to run, or why not, and the pass phrase's line.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/ByteSource.h"
#include "platform/SecretBytes.h"

namespace cloakcrypt {

enum class Cipher { kRc4, kGost };

struct Options {
  Cipher cipher = Cipher::kRc4;
  bool decrypt = false;  // the same pass; only the prompt differs (asked once)
  bool hex = false;
  std::optional<std::string> passFile;
  std::optional<std::string> text;
  std::optional<std::string> file;
};

struct Parsed {
  enum Action { kRun, kHelp, kVersion, kUsage } action = kRun;
  std::string message;  // for kUsage: what is wrong
};

// Parses the arguments after the program name: "rc4|gost", -d/--decrypt,
// --hex, --pass-file FILE (or =FILE), --text TEXT (or =TEXT), one FILE or -,
// "--" before a FILE that starts with '-'.
Parsed ParseArguments(std::span<const std::string_view> args, Options& options);

// Whether a FILE argument, or none, means standard input.
inline bool IsStandardInput(const std::optional<std::string>& file) {
  return !file || *file == "-";
}

enum class PassLine {
  kDone,       // `line` holds the first line, without its line end
  kEmptyFile,  // nothing at all to read
  kTooLong,    // the first line is longer than platform::kMaxPassPhrase
  kNulByte,    // the first line holds a NUL byte, which no terminal or window gives
  kReadError,  // see `error`
};

// Reads the first line of a pass file byte by byte, so that nothing past it is
// taken from a shared stream. The line ends at a line feed, or at a carriage
// return (CRLF and a lone CR alike), or at the end of the file. A UTF-8
// byte-order mark at the start of the file (editors on Windows write one) is
// no part of it.
PassLine ReadPassLine(platform::ByteSource& source, platform::SecretBytes& line,
                      std::error_code& error);

}  // namespace cloakcrypt
