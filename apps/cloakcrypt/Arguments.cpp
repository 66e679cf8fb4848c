// cloakcrypt's parsing; see Arguments.h.
#include "apps/cloakcrypt/Arguments.h"

#include <cstdint>

#include "platform/PassPrompt.h"

namespace cloakcrypt {

Parsed ParseArguments(std::span<const std::string_view> args, Options& options) {
  const auto usage = [](std::string message) { return Parsed{Parsed::kUsage, std::move(message)}; };
  bool haveCipher = false;
  bool optionsEnd = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        optionsEnd = true;
        continue;
      }
      if (arg == "-h" || arg == "--help") return {Parsed::kHelp, {}};
      if (arg == "--version") return {Parsed::kVersion, {}};
      if (arg == "-d" || arg == "--decrypt") {
        options.decrypt = true;
        continue;
      }
      if (arg == "--hex") {
        options.hex = true;
        continue;
      }
      // --pass-file FILE, --pass-file=FILE, and the same for --text.
      std::optional<std::string>* target = nullptr;
      const std::string_view name = arg.substr(0, arg.find('='));
      if (name == "--pass-file") target = &options.passFile;
      if (name == "--text") target = &options.text;
      if (!target) return usage("unknown option " + std::string(arg));
      if (*target) return usage(std::string(name) + " is given twice");
      if (name.size() < arg.size()) {
        *target = std::string(arg.substr(name.size() + 1));
      } else if (i + 1 < args.size()) {
        *target = std::string(args[++i]);
      } else {
        return usage(std::string(name) + " needs a value");
      }
      continue;
    }
    if (!haveCipher) {
      if (arg == "rc4") {
        options.cipher = Cipher::kRc4;
      } else if (arg == "gost") {
        options.cipher = Cipher::kGost;
      } else {
        return usage("unknown cipher '" + std::string(arg) + "' (rc4 or gost)");
      }
      haveCipher = true;
    } else if (!options.file) {
      options.file = std::string(arg);
    } else {
      return usage("only one FILE can be given");
    }
  }
  if (!haveCipher) return usage("no cipher given (rc4 or gost)");
  if (options.text && options.file) return usage("give either --text or FILE, not both");
  return {};
}

PassLine ReadPassLine(platform::ByteSource& source, platform::SecretBytes& line,
                      std::error_code& error) {
  line.Clear();
  error.clear();
  bool any = false;
  bool start = true;  // still within the file's first three bytes
  for (;;) {
    std::uint8_t c;
    if (source.Read(&c, 1, error) == 0) break;
    any = true;
    if (c == '\n' || c == '\r') break;
    if (c == '\0') {
      line.Clear();
      return PassLine::kNulByte;
    }
    if (line.size() == platform::kMaxPassPhrase) {
      line.Clear();
      return PassLine::kTooLong;
    }
    line.PushBack(c);
    if (start && line.size() == 3) {
      start = false;
      if (line.view() == "\xEF\xBB\xBF") line.Clear();
    }
  }
  if (error) {
    line.Clear();
    return PassLine::kReadError;
  }
  return any ? PassLine::kDone : PassLine::kEmptyFile;
}

}  // namespace cloakcrypt
