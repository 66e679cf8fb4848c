// digestsum --hmac-key-file: the key read from its file into SecretBytes and
// made the run's key (hashes/HMAC.h), so that every digest is an HMAC.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "hashes/DigestSet.h"

namespace digestsum {

// The most bytes a key file may hold: a key past a block is hashed anyway, and
// a file this big is more likely the wrong one.
inline constexpr std::size_t kMostKeyBytes = 1 << 20;

// Reads the key file whole and sets it as the run's key, for `algorithms`
// (the default set when empty), each of which must have a block size. The
// message of why not, or nothing.
std::optional<std::string> UseHmacKeyFile(
    const std::string& path, std::span<const hashes::DigestAlgorithm* const> algorithms);

}  // namespace digestsum
