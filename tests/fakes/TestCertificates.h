#pragma once

#include <string>

namespace ZbTest {

// A certificate and its private key, both PEM.
struct TestCertificate
{
   std::string certificatePem;
   std::string keyPem;
};

// A test certificate authority made on the spot, and a server certificate it signed for
// the loopback address 127.0.0.1 (and no name), valid from an hour ago for a day. Each call
// makes new keys, so two authorities never trust each other's servers.
struct TestAuthority
{
   TestCertificate authority;
   TestCertificate server;

   static TestAuthority make();
};

} // namespace ZbTest
