/*
 * Gives three kinds of OpenSSL object a unique_ptr whose deleter calls the matching free function,
 * so they are released on every way out of a scope, exceptions included.
 */
#pragma once

#include <openssl/bio.h>
#include <openssl/evp.h>

#include <memory>

namespace zuna::runtime {

struct EvpPkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, EvpPkeyFree>;

struct EvpMdCtxFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using EvpMdCtxPtr = std::unique_ptr<EVP_MD_CTX, EvpMdCtxFree>;

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

}  // namespace zuna::runtime
