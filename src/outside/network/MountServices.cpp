/*
 * Treats a share as an existing folder under a configured root, so mounting checks and records it
 * without attaching anything to the system. A successful mount makes an object that is both
 * returned and kept in a list guarded by a lock. Unmounting flips that object's own flag and then
 * calls back into the service to drop the list entry.
 */
#include "outside/network/MountServices.h"

#include "misc/PathsLite.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <filesystem>

namespace {

// Keeps a share from reaching outside the root: "a/b", ".." and names with control characters are
// refused.
bool isOneFolderName(const LightweightString<wchar_t>& name)
{
   if (name.empty() || name == L"." || name == L"..")
      return false;
   return std::none_of(name.begin(), name.end(),
                       [](wchar_t ch) { return ch == L'/' || ch == L'\\' || std::iswcntrl(wint_t(ch)); });
}

LightweightString<wchar_t> mountRoot()
{
   const LightweightString<char> root = config_string("MountRoot");
   if (!root.empty())
      return fromUTF8(root);
   return Zb::PathsLite::getUserDataPath() + L"Volumes";
}

class FolderMount : public iMount
{
public:
   FolderMount(MountServices* services, const LightweightString<wchar_t>& folder) : services_(services), folder_(folder) {}

   LightweightString<wchar_t> mountLocation() override
   {
      std::lock_guard<std::mutex> hold(lock_);
      return mounted_ ? folder_ : LightweightString<wchar_t>();
   }
   bool isAcceptable(const LightweightString<wchar_t>&) override { return true; }
   // A second call finds mounted_ false and returns. The inner block frees lock_ before forget,
   // which may drop the last reference and destroy this object, mutex included.
   void unmount() override
   {
      {
         std::lock_guard<std::mutex> hold(lock_);
         if (!mounted_)
            return;
         mounted_ = false;
      }
      services_->forget(this);
   }

private:
   MountServices* services_;
   const LightweightString<wchar_t> folder_;
   std::mutex lock_;
   bool mounted_ = true;
};

} // namespace

// The host must be non-empty but plays no part in the path. Mounting one share twice lists two
// independent mounts.
Zb::Ptr<iMount> MountServices::mount(const MountPointArgs& args)
{
   if (args.host_.empty() || !isOneFolderName(args.share_))
      return Zb::Ptr<iMount>();
   LightweightString<wchar_t> root = mountRoot();
   while (root.size() > 1 && root.endsWith(L"/"))
      root.resize(root.size() - 1);
   const LightweightString<wchar_t> folder = root + L"/" + args.share_;
   std::error_code error;
   // With the error code, a failed lookup yields false instead of throwing.
   if (!std::filesystem::is_directory(std::filesystem::path(toUTF8(folder).c_str()), error))
      return Zb::Ptr<iMount>();
   Zb::Ptr<iMount> mount(new FolderMount(this, folder));
   std::lock_guard<std::mutex> hold(lock_);
   mounts_.push_back(mount);
   return mount;
}

std::vector<Zb::Ptr<iMount>> MountServices::getMounts()
{
   std::lock_guard<std::mutex> hold(lock_);
   return mounts_;
}

void MountServices::forget(const iMount* mount)
{
   Zb::Ptr<iMount> released; // released after the lock: it may be the last reference
   std::lock_guard<std::mutex> hold(lock_);
   const auto found =
      std::find_if(mounts_.begin(), mounts_.end(), [mount](const Zb::Ptr<iMount>& each) { return each.get() == mount; });
   if (found == mounts_.end())
      return;
   released = *found;
   mounts_.erase(found);
}
