#pragma once

#include "OSPrivate/OSPrivate.h"
#include "support/Files.h"
#include "support/Text.h"

#include <string>
#include <sys/stat.h>

// What the network tests share besides support/Files.h and support/Text.h: whether a file
// is there, and a connection to a loopback test server.
namespace ZbTest {

inline bool exists(const std::string& path)
{
   struct stat info;
   return stat(path.c_str(), &info) == 0;
}

inline Zb::Ptr<iHTTPServer> loopback(int port)
{
   iHTTPServer::ConnectionRequest request;
   request.host = L"127.0.0.1";
   request.port = port;
   return OSPrivate()->network()->createHTTPServer(request);
}

} // namespace ZbTest
