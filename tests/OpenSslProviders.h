// OpenSSL 3's providers for the tests that use it as an oracle: the default one
// and the legacy one, which holds MD4.
#pragma once

#include <openssl/provider.h>

namespace testing_hashes {

// Loads both providers once per program and unloads them when it ends, before
// OpenSSL's own clean-up, so that the sanitizer build's leak check finds all of
// OpenSSL's memory released. True when both are there.
inline bool LoadOpenSslProviders() {
  static const struct Providers {
    OSSL_PROVIDER* defaults = OSSL_PROVIDER_load(nullptr, "default");
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    ~Providers() {
      if (legacy) OSSL_PROVIDER_unload(legacy);
      if (defaults) OSSL_PROVIDER_unload(defaults);
    }
  } providers;
  return providers.defaults && providers.legacy;
}

}  // namespace testing_hashes
