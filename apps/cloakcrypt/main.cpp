// cloakcrypt: Cloakpad's two ciphers on the command line, RC4 and GOST 28147-89
// in OFB mode, keyed with the SHA-256 digest of the pass phrase in Windows-1251.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "ciphers/Cloak.h"
#include "platform/ByteSource.h"
#include "platform/Cp1251.h"
#include "platform/PassPrompt.h"
#include "platform/SecretBytes.h"
#include "platform/SecureWipe.h"

namespace {

constexpr int kExitInput = 1;  // an input could not be read or used
constexpr int kExitUsage = 2;  // a usage error, or no way to get a pass phrase

constexpr const char kUsage[] =
    "Usage: cloakcrypt rc4|gost [-d] [--pass-file FILE] [--text TEXT] [--hex] [FILE|-]\n";

constexpr const char kHelp[] =
    "Encrypts data as Cloakpad does: RC4, or GOST 28147-89 in OFB mode from the\n"
    "register FF FF FF FF FF FF FF FF, keyed with the SHA-256 digest of the pass\n"
    "phrase in Windows-1251. The same pass with the same pass phrase decrypts.\n"
    "\n"
    "  -d, --decrypt     decrypt (the same operation for these ciphers)\n"
    "  --pass-file FILE  the pass phrase is the first line of FILE, UTF-8 text;\n"
    "                    without it, it is asked for when standard input is a terminal\n"
    "  --text TEXT       the data is TEXT in Windows-1251, not FILE\n"
    "  --hex             write uppercase hexadecimal and a newline, not raw bytes\n"
    "  -h, --help        show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "The data is FILE, or standard input when FILE is - or not given. The pass\n"
    "phrase is never taken from the command line or the environment.\n"
    "Exit status: 0 done; 1 an input could not be read or used; 2 a usage error,\n"
    "or no pass phrase.\n";

using platform::kMaxPassPhrase;
constexpr std::uint64_t kMaxData = 0xFFFFFFFF;  // lengths are 32-bit

void Say(std::string_view message) {
  std::string line = "cloakcrypt: ";
  line += message;
  line += '\n';
  std::fputs(line.c_str(), stderr);
}

int UsageError(std::string_view message) {
  Say(message);
  std::fputs(kUsage, stderr);
  std::fputs("Try 'cloakcrypt --help' for more.\n", stderr);
  return kExitUsage;
}

using platform::SecretBytes;

// ---------------------------------------------------------------------------
// The pass phrase.

// The first line of a file, without its line end, read byte by byte so that
// nothing past it is taken: `--pass-file /dev/stdin` leaves the data behind
// the first line to be read as the data.
bool ReadPassFile(const std::string& path, SecretBytes& utf8) {
  std::error_code error;
  auto file = platform::InputFile::Open(path, error);
  if (!file) {
    Say("pass file " + path + ": " + error.message());
    return false;
  }
  bool ended = false, any = false;
  for (;;) {
    std::uint8_t c;
    if (file->Read(&c, 1, error) == 0) break;
    any = true;
    if (c == '\n') {
      ended = true;
      break;
    }
    if (utf8.size() == kMaxPassPhrase) {
      Say("pass file " + path + ": the first line is longer than 64 KiB");
      return false;
    }
    *utf8.Room(1) = c;
    utf8.Grow(1);
  }
  if (error) {
    Say("pass file " + path + ": " + error.message());
    return false;
  }
  if (!any) {
    // An empty pass phrase is an empty first line; an empty file is more
    // likely a mistake than a choice.
    Say("pass file " + path + " is empty (an empty pass phrase is an empty line)");
    return false;
  }
  if (ended && utf8.size() > 0 && utf8.data()[utf8.size() - 1] == '\r')
    utf8.Truncate(utf8.size() - 1);
  return true;
}

// Asks on the terminal; returns false, having said why, when there is none.
bool PromptPassPhrase(SecretBytes& utf8) {
  const platform::PromptResult result = platform::AskPassPhrase(false, utf8);
  if (result.status == platform::PromptStatus::kDone) return true;
  Say(platform::PromptMessage(result));
  return false;
}

// ---------------------------------------------------------------------------
// Data in and out.

std::string DataName(const std::optional<std::string>& file) {
  return file && *file != "-" ? *file : "standard input";
}

bool ReadData(const std::optional<std::string>& file, SecretBytes& data) {
  const std::string name = DataName(file);
  const std::string tooLong = name + ": data of 4 GiB or more cannot be taken in one pass";
  constexpr std::size_t kChunk = 64 * 1024;
  std::error_code error;
  std::unique_ptr<platform::InputFile> source;
  if (file && *file != "-") {
    source = platform::InputFile::Open(*file, error);
    if (!source) {
      Say(name + ": " + error.message());
      return false;
    }
    struct stat st;
    if (::stat(file->c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      if (static_cast<std::uint64_t>(st.st_size) > kMaxData) {
        Say(tooLong);
        return false;
      }
      data.Reserve(static_cast<std::size_t>(st.st_size) + kChunk);
    }
  } else {
    source = platform::InputFile::StandardInput();
  }
  for (;;) {
    const std::size_t n = source->Read(data.Room(kChunk), kChunk, error);
    if (error) {
      Say(name + ": " + error.message());
      return false;
    }
    if (n == 0) break;
    data.Grow(n);
    if (data.size() > kMaxData) {
      Say(tooLong);
      return false;
    }
  }
  source->Close(error);
  if (error) {
    Say(name + ": " + error.message());
    return false;
  }
  return true;
}

bool WriteAll(int fd, const void* data, std::size_t size, std::error_code& error) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error.assign(errno, std::generic_category());
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteResult(const std::uint8_t* data, std::size_t size, bool hex) {
  std::error_code error;
  bool ok = true;
  if (!hex) {
    ok = WriteAll(STDOUT_FILENO, data, size, error);
  } else {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char line[8192];  // an even size: a byte's two digits never straddle a flush
    std::size_t used = 0;
    for (std::size_t i = 0; ok && i < size; ++i) {
      line[used++] = kDigits[data[i] >> 4];
      line[used++] = kDigits[data[i] & 0xF];
      if (used == sizeof line) {
        ok = WriteAll(STDOUT_FILENO, line, used, error);
        used = 0;
      }
    }
    line[used++] = '\n';
    ok = ok && WriteAll(STDOUT_FILENO, line, used, error);
    platform::SecureWipe(line);  // with -d, it held plain text
  }
  if (!ok) Say("standard output: " + error.message());
  return ok;
}

// ---------------------------------------------------------------------------

enum class Cipher { kRc4, kGost };

struct Options {
  Cipher cipher = Cipher::kRc4;
  bool haveCipher = false;
  bool hex = false;
  std::optional<std::string> passFile;
  std::optional<std::string> text;
  std::optional<std::string> file;
};

// Parses the command line into `options`. Returns -1 to go on, or the exit status.
int ParseArguments(int argc, char** argv, Options& options) {
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        optionsEnd = true;
        continue;
      }
      if (arg == "-h" || arg == "--help") {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
      }
      if (arg == "--version") {
        std::fputs("cloakcrypt " DIGESTPAD_VERSION "\n", stdout);
        return 0;
      }
      if (arg == "-d" || arg == "--decrypt") continue;  // the same pass
      if (arg == "--hex") {
        options.hex = true;
        continue;
      }
      // --pass-file FILE, --pass-file=FILE, and the same for --text.
      std::optional<std::string>* target = nullptr;
      std::string_view name = arg.substr(0, arg.find('='));
      if (name == "--pass-file") target = &options.passFile;
      if (name == "--text") target = &options.text;
      if (!target) return UsageError("unknown option " + std::string(arg));
      if (*target) return UsageError(std::string(name) + " is given twice");
      if (name.size() < arg.size()) {
        *target = std::string(arg.substr(name.size() + 1));
      } else if (i + 1 < argc) {
        *target = std::string(argv[++i]);
      } else {
        return UsageError(std::string(name) + " needs a value");
      }
      continue;
    }
    if (!options.haveCipher) {
      if (arg == "rc4") {
        options.cipher = Cipher::kRc4;
      } else if (arg == "gost") {
        options.cipher = Cipher::kGost;
      } else {
        return UsageError("unknown cipher '" + std::string(arg) + "' (rc4 or gost)");
      }
      options.haveCipher = true;
    } else if (!options.file) {
      options.file = std::string(arg);
    } else {
      return UsageError("only one FILE can be given");
    }
  }
  if (!options.haveCipher) return UsageError("no cipher given (rc4 or gost)");
  if (options.text && options.file) return UsageError("give either --text or FILE, not both");
  return -1;
}

int Run(int argc, char** argv) {
  Options options;
  if (const int status = ParseArguments(argc, argv, options); status >= 0) return status;

  // The pass phrase first, so that a terminal prompt comes before the data is read.
  SecretBytes passUtf8;
  if (options.passFile) {
    if (!ReadPassFile(*options.passFile, passUtf8)) return kExitInput;
  } else if (::isatty(STDIN_FILENO)) {
    if (!PromptPassPhrase(passUtf8)) return kExitUsage;
  } else {
    Say("no pass phrase: give --pass-file FILE, or run on a terminal to be asked for it");
    return kExitUsage;
  }
  SecretBytes passphrase;
  const bool converted = platform::Utf8ToCp1251(passUtf8.view(), passphrase);
  passUtf8.Clear();
  if (!converted) {
    Say("the pass phrase is not valid UTF-8 or has a character that Windows-1251 cannot hold");
    return kExitInput;
  }

  SecretBytes data;
  if (options.text) {
    platform::Cp1251Error error;
    if (!platform::Utf8ToCp1251(*options.text, data, &error)) {
      Say("--text: " + error.Message());
      return kExitInput;
    }
  } else if (!ReadData(options.file, data)) {
    return kExitInput;
  }

  std::uint8_t key[ciphers::kKeySize];
  auto sha256 = hashes::NewSha256Hash();
  ciphers::DeriveKey(*sha256, passphrase.view(), key);
  passphrase.Clear();
  const auto length = static_cast<std::uint32_t>(data.size());
  if (options.cipher == Cipher::kRc4) {
    ciphers::Rc4Pass(*ciphers::NewRc4Cipher(), key, data.data(), data.data(), length);
  } else {
    ciphers::GostPass(*ciphers::NewGostCipher(), key, data.data(), data.data(), length);
  }
  platform::SecureWipe(key);

  return WriteResult(data.data(), data.size(), options.hex) ? 0 : kExitInput;
}

}  // namespace

int main(int argc, char** argv) {
  return Run(argc, argv);
}
