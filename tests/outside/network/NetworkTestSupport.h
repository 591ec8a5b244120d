#pragma once

#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "OSPrivate/OSPrivate.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

// What the network tests share: the test's home folder, files read back whole, and a
// connection to a loopback test server.
namespace ZbTest {

inline std::string home()
{
   return std::getenv("HOME");
}

inline LightweightString<wchar_t> wide(const std::string& text)
{
   return OS()->utils()->fromUTF8(text.c_str(), int(text.size()));
}

inline bool exists(const std::string& path)
{
   struct stat info;
   return stat(path.c_str(), &info) == 0;
}

inline std::string contents(const std::string& path)
{
   std::ifstream in(path, std::ios::binary);
   std::stringstream text;
   text << in.rdbuf();
   return text.str();
}

inline Zb::Ptr<iHTTPServer> loopback(int port)
{
   iHTTPServer::ConnectionRequest request;
   request.host = L"127.0.0.1";
   request.port = port;
   return OSPrivate()->network()->createHTTPServer(request);
}

} // namespace ZbTest
