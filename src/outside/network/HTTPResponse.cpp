#include "outside/network/HTTPResponse.h"

#include <utility>

namespace {

// A reply body, kept in the vector it was received into (no copy).
class Body : public iMemHolder
{
public:
   explicit Body(std::vector<char>&& bytes) : bytes_(std::move(bytes)) {}

   void* getBuffer() const override { return const_cast<char*>(bytes_.data()); }
   unsigned getUsed() const override { return unsigned(bytes_.size()); }
   unsigned getSize() const override { return unsigned(bytes_.size()); }

private:
   std::vector<char> bytes_;
};

} // namespace

HTTPResponse::HTTPResponse(int status, std::vector<char>&& body)
   : status_(status)
{
   if (!body.empty())
      body_ = Zb::Ptr<iMemHolder>(new Body(std::move(body)));
}
