// The run's HMAC key from its file; see HmacKey.h.
#include "apps/digestsum/HmacKey.h"

#include <memory>
#include <system_error>

#include "hashes/HMAC.h"
#include "platform/ByteSource.h"
#include "platform/QuoteName.h"
#include "platform/SecretBytes.h"

namespace digestsum {

std::optional<std::string> UseHmacKeyFile(
    const std::string& path, std::span<const hashes::DigestAlgorithm* const> algorithms) {
  for (const auto* algorithm : algorithms) {
    if (algorithm->blockSize == 0) {
      return std::string(algorithm->name) + " has no block size for HMAC";
    }
  }
  const std::string name = "key file " + platform::QuoteName(path);
  std::error_code error;
  const std::unique_ptr<platform::InputFile> file = platform::InputFile::Open(path, error);
  if (!file) return name + ": " + error.message();
  platform::SecretBytes key;
  for (;;) {
    const std::size_t room = 64 * 1024;
    const std::size_t n = file->Read(key.Room(room), room, error);
    if (error) break;
    if (n == 0) break;
    key.Grow(n);
    if (key.size() > kMostKeyBytes) {
      std::error_code closing;
      file->Close(closing);
      return name + ": longer than 1 MiB";
    }
  }
  std::error_code closing;
  file->Close(closing);
  if (!error) error = closing;
  if (error) return name + ": " + error.message();
  // An empty key is allowed by RFC 2104, but an empty file is more likely a mistake.
  if (key.empty()) return name + " is empty";
  hashes::SetRunKey(std::move(key));
  return std::nullopt;
}

}  // namespace digestsum
