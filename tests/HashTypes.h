// The hash types under test, for typed tests that run one battery over all of them.
#pragma once

#include <gtest/gtest.h>

#include "hashes/HAVAL.h"
#include "hashes/MD4.h"
#include "hashes/MD5.h"
#include "hashes/RMD128.h"
#include "hashes/RMD160.h"
#include "hashes/SHA1.h"
#include "hashes/SHA256.h"
#include "hashes/SHA384.h"
#include "hashes/SHA512.h"
#include "hashes/TIGER.h"

namespace testing_hashes {

template <class Hash, auto Factory>
struct HashCase {
  using Type = Hash;
  static auto New() { return Factory(); }
};

using AllHashCases = ::testing::Types<HashCase<hashes::HavalHash, &hashes::NewHavalHash>,
                                      HashCase<hashes::Md4Hash, &hashes::NewMd4Hash>,
                                      HashCase<hashes::Md5Hash, &hashes::NewMd5Hash>,
                                      HashCase<hashes::Ripemd128Hash, &hashes::NewRipemd128Hash>,
                                      HashCase<hashes::Ripemd160Hash, &hashes::NewRipemd160Hash>,
                                      HashCase<hashes::Sha1Hash, &hashes::NewSha1Hash>,
                                      HashCase<hashes::Sha256Hash, &hashes::NewSha256Hash>,
                                      HashCase<hashes::Sha384Hash, &hashes::NewSha384Hash>,
                                      HashCase<hashes::Sha512Hash, &hashes::NewSha512Hash>,
                                      HashCase<hashes::TigerHash, &hashes::NewTigerHash>>;

}  // namespace testing_hashes
