#pragma once

#include "OSPrivate/iNetworkServices.h"

// HTTP connections over libcurl and URL escaping.
class NetworkServices : public iNetworkServices
{
public:
   NetworkServices();

   Zb::Ptr<iHTTPServer> createHTTPServer(const iHTTPServer::ConnectionRequest& request) override;
   LightweightString<wchar_t> escapeURL(const LightweightString<wchar_t>& text) const override;
};
