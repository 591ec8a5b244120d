#pragma once

#include "OS/Ptr.h"
#include "OSPrivate/iHTTPResponse.h"

#include <vector>

// A reply as the facade hands it out: the status and the body it received.
class HTTPResponse : public iHTTPResponse
{
public:
   // body: moved in; empty for no body.
   HTTPResponse(int status, std::vector<char>&& body);

   Zb::Ptr<iMemHolder> getBody() const override { return body_; }
   int getStatus() const override { return status_; }

private:
   int status_;
   Zb::Ptr<iMemHolder> body_;
};
