/*
 * Builds a self-signed authority and a server certificate signed by it, in memory with OpenSSL,
 * and returns both with their keys as PEM text. newCertificate() fills in what the two have in
 * common; make() then sets the issuer, adds the extensions and signs last, because the signature
 * covers everything set before it. Failures passed to check() become exceptions, and the owning
 * pointers release the OpenSSL objects on the way out.
 */
#include "fakes/TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace ZbTest {

namespace {

// The free function is a template argument, so the deleter holds no state and the pointer types
// need no deleter passed at construction.
template <class T, void (*Free)(T*)>
struct Deleter
{
   void operator()(T* p) const { Free(p); }
};

using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

void check(bool ok, const char* what)
{
   if (!ok)
      throw std::runtime_error(std::string("test certificates: ") + what);
}

KeyPtr newKey()
{
   KeyPtr key(EVP_EC_gen("P-256"));
   check(bool(key), "EVP_EC_gen");
   return key;
}

// The context lets a value be computed from certificates: "hash" digests the subject's public key,
// and "keyid" copies the issuer's subject key identifier. So the subject needs its key, and the
// issuer its identifier, before those values are used.
void addExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
   X509V3_CTX context;
   X509V3_set_ctx_nodb(&context);
   X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
   X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
   check(extension != nullptr, "X509V3_EXT_conf_nid");
   X509_add_ext(certificate, extension, -1);
   // X509_add_ext stored its own copy, so this one still has to be freed here.
   X509_EXTENSION_free(extension);
}

CertPtr newCertificate(EVP_PKEY* key, const char* commonName)
{
   CertPtr certificate(X509_new());
   check(bool(certificate), "X509_new");
   // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
   X509_set_version(certificate.get(), 2);
   unsigned char serial[8];
   check(RAND_bytes(serial, sizeof serial) == 1, "RAND_bytes");
   // With the top bit clear, the serial fits eight bytes as a signed DER integer; a first byte of
   // 0xFF becomes 0x7F.
   serial[0] &= 0x7F;
   BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
   BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
   BN_free(number);
   X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
   X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
   X509_set_pubkey(certificate.get(), key);
   X509_NAME* name = X509_get_subject_name(certificate.get());
   X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
   return certificate;
}

std::string pemOf(X509* certificate)
{
   BioPtr bio(BIO_new(BIO_s_mem()));
   check(PEM_write_bio_X509(bio.get(), certificate) == 1, "PEM_write_bio_X509");
   char* data = nullptr;
   // The pointer leads into the BIO's own buffer, which has no terminating zero, so the text is
   // copied by length before the BIO goes.
   const long size = BIO_get_mem_data(bio.get(), &data);
   return std::string(data, size_t(size));
}

std::string pemOf(EVP_PKEY* key)
{
   BioPtr bio(BIO_new(BIO_s_mem()));
   // No cipher and no passphrase: the key is written unencrypted.
   check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "PEM_write_bio_PrivateKey");
   char* data = nullptr;
   const long size = BIO_get_mem_data(bio.get(), &data);
   return std::string(data, size_t(size));
}

} // namespace

TestAuthority TestAuthority::make()
{
   KeyPtr authorityKey = newKey();
   CertPtr authority = newCertificate(authorityKey.get(), "Fable Test Authority");
   X509_set_issuer_name(authority.get(), X509_get_subject_name(authority.get()));
   addExtension(authority.get(), authority.get(), NID_basic_constraints, "critical,CA:TRUE");
   addExtension(authority.get(), authority.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
   // Must be in place before the server's "keyid" below, which reads it from this certificate.
   addExtension(authority.get(), authority.get(), NID_subject_key_identifier, "hash");
   check(X509_sign(authority.get(), authorityKey.get(), EVP_sha256()) > 0, "X509_sign (authority)");

   KeyPtr serverKey = newKey();
   CertPtr server = newCertificate(serverKey.get(), "127.0.0.1");
   X509_set_issuer_name(server.get(), X509_get_subject_name(authority.get()));
   addExtension(server.get(), authority.get(), NID_basic_constraints, "critical,CA:FALSE");
   addExtension(server.get(), authority.get(), NID_ext_key_usage, "serverAuth");
   // Clients that connect to an IP address match it against an address entry like this one, not
   // against a DNS name.
   addExtension(server.get(), authority.get(), NID_subject_alt_name, "IP:127.0.0.1");
   addExtension(server.get(), authority.get(), NID_authority_key_identifier, "keyid");
   // Signed with the authority's key, not the server's own; that is what links the two.
   check(X509_sign(server.get(), authorityKey.get(), EVP_sha256()) > 0, "X509_sign (server)");

   TestAuthority made;
   made.authority = {pemOf(authority.get()), pemOf(authorityKey.get())};
   made.server = {pemOf(server.get()), pemOf(serverKey.get())};
   return made;
}

} // namespace ZbTest
