// cloakcrypt: Cloakpad's two ciphers on the command line, RC4 and GOST 28147-89
// in OFB mode, keyed with the SHA-256 digest of the pass phrase in Windows-1251.
// The data streams through in pieces, in constant memory.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "apps/cloakcrypt/Arguments.h"
#include "ciphers/Cloak.h"
#include "platform/ByteSource.h"
#include "platform/Cp1251.h"
#include "platform/Hex.h"
#include "platform/PassPrompt.h"
#include "platform/ProcessGuard.h"
#include "platform/QuoteName.h"
#include "platform/SecretBytes.h"
#include "platform/SecureWipe.h"
#include "platform/StandardStreams.h"
#include "platform/WriteAll.h"

namespace {

using cloakcrypt::Cipher;
using cloakcrypt::Options;
using platform::SecretBytes;

constexpr int kExitInput = 1;  // an input could not be read or used, or the output written
constexpr int kExitUsage = 2;  // a usage error, or no pass phrase to use

constexpr const char kUsage[] =
    "Usage: cloakcrypt rc4|gost [-d] [--pass-file FILE] [--text TEXT] [--hex] [FILE|-]\n";

constexpr const char kHelp[] =
    "Encrypts data as Cloakpad does: RC4, or GOST 28147-89 in OFB mode from the\n"
    "register FF FF FF FF FF FF FF FF, keyed with the SHA-256 digest of the pass\n"
    "phrase in Windows-1251. The same pass with the same pass phrase decrypts.\n"
    "\n"
    "  -d, --decrypt     decrypt (the same operation; the pass phrase is asked once)\n"
    "  --pass-file FILE  the pass phrase is the first line of FILE, UTF-8 text; FILE\n"
    "                    may be - (standard input) when the data is not read from it\n"
    "  --text TEXT       the data is TEXT in Windows-1251, not FILE\n"
    "  --hex             write uppercase hexadecimal and a newline, not raw bytes\n"
    "  -h, --help        show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "The data is FILE, or standard input when FILE is - or not given, of any size.\n"
    "Without --pass-file the pass phrase is asked for on the terminal, twice when\n"
    "encrypting. It is never taken from the command line or the environment, and\n"
    "an empty pass phrase is refused.\n"
    "Exit status: 0 done; 1 an input could not be read or used, or the output not\n"
    "written (what was written before is incomplete); 2 a usage error, or no pass\n"
    "phrase.\n";

// Data goes through in pieces of this size: a multiple of GOST's 8-byte block,
// so that every piece but the last continues the OFB key stream exactly.
constexpr std::size_t kPiece = 64 * 1024;
static_assert(kPiece % 8 == 0);

void Say(std::string_view message) {
  std::string line = "cloakcrypt: ";
  line += message;
  line += '\n';
  // Past stdio, so that a console shows a name in any script (on Windows).
  platform::WriteAll(platform::kStandardError, line.data(), line.size());
}

int UsageError(std::string_view message) {
  Say(message);
  std::fputs(kUsage, stderr);
  std::fputs("Try 'cloakcrypt --help' for more.\n", stderr);
  return kExitUsage;
}

// Help and version: a failed write is an error too.
int Show(std::initializer_list<const char*> texts) {
  for (const char* text : texts) std::fputs(text, stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    Say(std::string("standard output: ") + std::strerror(errno));
    return kExitInput;
  }
  return 0;
}

std::string DataName(const std::optional<std::string>& file) {
  return cloakcrypt::IsStandardInput(file) ? "standard input" : platform::QuoteName(*file);
}

// ---------------------------------------------------------------------------
// The pass phrase.

// The first line of the pass file, read through standard input's own
// descriptor when the file is standard input (so that nothing is read twice);
// never from the stream the data comes from. Returns nothing when `utf8` holds
// the line, or else the exit status to end with, its reason said.
std::optional<int> ReadPassFile(const std::string& path, const platform::InputFile* data,
                                const std::string& dataName, SecretBytes& utf8) {
  const bool standardInput = path == "-" || platform::InputFile::IsStandardInput(path);
  // Named as given: "/dev/null" or "pass" stays itself when it is standard input too.
  const std::string name = path == "-" ? "standard input" : platform::QuoteName(path);
  std::error_code error;
  std::unique_ptr<platform::InputFile> file =
      standardInput ? platform::InputFile::StandardInput() : platform::InputFile::Open(path, error);
  if (!file) {
    Say("pass file " + name + ": " + error.message());
    return kExitInput;
  }
  if (data && file->SameFileAs(*data)) {
    Say("pass file " + name + " is the data too (" + dataName + "): give the data another way");
    return kExitUsage;
  }
  switch (cloakcrypt::ReadPassLine(*file, utf8, error)) {
    case cloakcrypt::PassLine::kDone:
      return std::nullopt;
    case cloakcrypt::PassLine::kEmptyFile:
      // An empty first line is an empty pass phrase, refused later; an empty
      // file is more likely a mistake than a choice.
      Say("pass file " + name + " is empty");
      return kExitInput;
    case cloakcrypt::PassLine::kTooLong:
      Say("pass file " + name + ": the first line is longer than 64 KiB");
      return kExitInput;
    case cloakcrypt::PassLine::kNulByte:
      // Refused as an empty pass phrase is: a key that no prompt could give.
      Say("pass file " + name +
          ": the pass phrase holds a NUL byte, which no terminal or window can give");
      return kExitUsage;
    case cloakcrypt::PassLine::kReadError:
      break;
  }
  Say("pass file " + name + ": " + error.message());
  return kExitInput;
}

// ---------------------------------------------------------------------------
// Output.

// Raw bytes, or uppercase hexadecimal with one newline at the very end.
class Output {
 public:
  explicit Output(bool hex) : hex_(hex) {}
  ~Output() { platform::SecureWipe(line_); }  // with -d, it held plain text

  bool Write(const std::uint8_t* data, std::size_t size) {
    if (!hex_) return Check(platform::WriteAll(platform::kStandardOutput, data, size));
    while (size > 0) {
      const std::size_t n = std::min(size, (sizeof line_ - used_) / 2);
      platform::WriteHex(data, n, line_ + used_);
      used_ += 2 * n;
      data += n;
      size -= n;
      if (used_ == sizeof line_ && !Flush()) return false;
    }
    return true;
  }
  bool Finish() {
    if (!hex_) return true;
    line_[used_++] = '\n';  // room for it: the line is flushed whenever it is full
    return Flush();
  }

 private:
  bool Flush() {
    const std::error_code error = platform::WriteAll(platform::kStandardOutput, line_, used_);
    used_ = 0;
    return Check(error);
  }
  static bool Check(const std::error_code& error) {
    if (error) Say("standard output: " + error.message());
    return !error;
  }

  bool hex_;
  char line_[8192];  // an even size: a byte's two digits never straddle a flush
  std::size_t used_ = 0;
};

// ---------------------------------------------------------------------------
// The keyed pass over the data, piece by piece: RC4 with its indices carried
// on, GOST OFB in pieces of whole blocks, so the output is that of one pass.

class Pass {
 public:
  Pass(Cipher cipher, const std::uint8_t (&key)[ciphers::kKeySize]) {
    constexpr std::uint32_t kBits = ciphers::kKeySize * 8;
    if (cipher == Cipher::kRc4) {
      rc4_ = ciphers::NewRc4StreamCipher();
      static_cast<void>(rc4_->InitKey(key, kBits));  // a key of 32 bytes is never refused
    } else {
      gost_ = ciphers::NewGostCipher();
      gost_->InitKey(key, kBits);
    }
  }
  ~Pass() {
    if (rc4_) rc4_->Burn();
    if (gost_) gost_->Burn();
  }
  // In place; every piece but the last a multiple of 8 bytes.
  void Run(std::uint8_t* data, std::size_t size) {
    const auto length = static_cast<std::uint32_t>(size);
    if (rc4_)
      rc4_->Encrypt(data, data, length);
    else
      gost_->EncryptOFB(data, data, length);
  }

 private:
  std::unique_ptr<ciphers::Rc4StreamCipher> rc4_;
  std::unique_ptr<ciphers::GostCipher> gost_;
};

// Reads until `size` bytes are in or the input ends; returns the count.
std::size_t Fill(platform::ByteSource& source, std::uint8_t* buffer, std::size_t size,
                 std::error_code& error) {
  std::size_t got = 0;
  while (got < size) {
    const std::size_t n = source.Read(buffer + got, size - got, error);
    if (error || n == 0) break;
    got += n;
  }
  return got;
}

int Stream(platform::ByteSource& source, const std::string& name, Pass& pass, Output& out) {
  SecretBytes piece;
  std::uint8_t* buffer = piece.Room(kPiece);
  for (;;) {
    std::error_code error;
    const std::size_t n = Fill(source, buffer, kPiece, error);
    if (error) {
      Say(name + ": " + error.message());
      return kExitInput;
    }
    pass.Run(buffer, n);
    if (!out.Write(buffer, n)) return kExitInput;
    if (n < kPiece) break;
  }
  std::error_code error;
  source.Close(error);
  if (error) {
    Say(name + ": " + error.message());
    return kExitInput;
  }
  return out.Finish() ? 0 : kExitInput;
}

// ---------------------------------------------------------------------------

int Run(int argc, char** argv) {
  const std::vector<std::string> utf8 = platform::Arguments(argc, argv);
  const std::vector<std::string_view> args(utf8.begin(), utf8.end());
  Options options;
  const cloakcrypt::Parsed parsed = cloakcrypt::ParseArguments(args, options);
  switch (parsed.action) {
    case cloakcrypt::Parsed::kHelp:
      return Show({kUsage, kHelp});
    case cloakcrypt::Parsed::kVersion:
      return Show({"cloakcrypt " DIGESTPAD_VERSION "\n"});
    case cloakcrypt::Parsed::kUsage:
      return UsageError(parsed.message);
    case cloakcrypt::Parsed::kRun:
      break;
  }

  // The data source is opened first, so that a pass file can be told apart
  // from it, and read last, after a terminal prompt.
  std::unique_ptr<platform::InputFile> data;
  const std::string dataName = DataName(options.file);
  if (!options.text) {
    std::error_code error;
    data = cloakcrypt::IsStandardInput(options.file)
               ? platform::InputFile::StandardInput()
               : platform::InputFile::Open(*options.file, error);
    if (!data) {
      Say(dataName + ": " + error.message());
      return kExitInput;
    }
    // As cat refuses it: the output would grow the input ahead of its reader.
    if (data->IsAlsoStandardOutput()) {
      Say(dataName + ": input file is output file");
      return kExitInput;
    }
  }

  SecretBytes passUtf8;
  if (options.passFile) {
    if (const std::optional<int> status =
            ReadPassFile(*options.passFile, data.get(), dataName, passUtf8))
      return *status;
  } else if (platform::IsTerminal(platform::StandardStream::kInput)) {
    const platform::PromptResult result = platform::AskPassPhrase(!options.decrypt, passUtf8);
    if (result.status != platform::PromptStatus::kDone) {
      Say(platform::PromptMessage(result));
      return kExitUsage;
    }
  } else {
    Say("no pass phrase: give --pass-file FILE, or run on a terminal to be asked for it");
    return kExitUsage;
  }
  if (passUtf8.empty()) {
    Say("the pass phrase is empty");
    return kExitUsage;
  }
  SecretBytes passphrase;
  const bool converted = platform::Utf8ToCp1251(passUtf8.view(), passphrase);
  passUtf8.Clear();
  if (!converted) {
    Say("the pass phrase is not valid UTF-8 or has a character that Windows-1251 cannot hold");
    return kExitInput;
  }

  SecretBytes text;
  if (options.text) {
    platform::Cp1251Error error;
    if (!platform::Utf8ToCp1251(*options.text, text, &error)) {
      Say("--text: " + error.Message());
      return kExitInput;
    }
  }

  std::uint8_t key[ciphers::kKeySize];
  auto sha256 = hashes::NewSha256Hash();
  ciphers::DeriveKey(*sha256, passphrase.view(), key);
  passphrase.Clear();
  Pass pass(options.cipher, key);
  platform::SecureWipe(key);

  Output out(options.hex);
  if (options.text) {
    pass.Run(text.data(), text.size());
    return out.Write(text.data(), text.size()) && out.Finish() ? 0 : kExitInput;
  }
  return Stream(*data, dataName, pass, out);
}

}  // namespace

int main(int argc, char** argv) {
  platform::HoldClosedStandardStreams();
  platform::PrepareStandardStreams();
  // The pass phrase, the key and the plain text never go into a core file.
  platform::KeepMemoryOutOfDumps();
  return Run(argc, argv);
}
