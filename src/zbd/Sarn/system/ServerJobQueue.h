#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "outside/utility/JSON.h"

#include <functional>
#include <map>
#include <mutex>

// A job of the server job queue that can be saved and restored.
class iServerJob : public iObject
{};

// The queue of the plug-in's persisted server jobs, one per process, made on first use. The
// job builders restore saved jobs by their type name. Safe from any thread.
class ServerJobQueue
{
public:
   using Builder = std::function<Zb::Ptr<iServerJob>(const Zb::Ptr<JSON::Element>&)>;

   static ServerJobQueue& instance();

   // Records the builder of a job type; a second registration of a name is ignored.
   void registerJobBuilder(const LightweightString<char>& type, const Builder& builder);
   // The builder of a type; empty when none was registered.
   Builder getJobBuilder(const LightweightString<char>& type) const;
   // The registered type names in registration order.
   std::vector<LightweightString<char>> getJobTypes() const;

private:
   ServerJobQueue();

   mutable std::mutex lock_;
   std::vector<std::pair<LightweightString<char>, Builder>> builders_;
};

// The persisted jobs' builders: each restores a job from its saved element (null until the
// jobs come with their own code).
struct ScanMediaSpaceJob
{
   static Zb::Ptr<iServerJob> build(const Zb::Ptr<JSON::Element>& saved);
};
struct ScanAssetJob
{
   static Zb::Ptr<iServerJob> build(const Zb::Ptr<JSON::Element>& saved);
};
struct AutomationJobBase
{
   static Zb::Ptr<iServerJob> build(const Zb::Ptr<JSON::Element>& saved);
};
namespace ZbSarn {
struct TransferMediaJob
{
   static Zb::Ptr<iServerJob> build(const Zb::Ptr<JSON::Element>& saved);
};
struct PartialTransferJob
{
   static Zb::Ptr<iServerJob> build(const Zb::Ptr<JSON::Element>& saved);
};
struct TransferFolderJob
{
   static Zb::Ptr<iServerJob> build(const Zb::Ptr<JSON::Element>& saved);
};
} // namespace ZbSarn
