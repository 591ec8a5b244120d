/*
 * Tests the plain record that describes a storage space: its defaults, how isMounted() follows the
 * mount it points to, and what forDisplay() leaves out. A FakeMount stands in for a real mount,
 * and mediaSpace() gives a filled-in record that starts with no mount.
 */
#include "edit/MountPointInfo.h"

#include <gtest/gtest.h>

namespace {

class FakeMount : public iMount
{
public:
   explicit FakeMount(const wchar_t* location) : location_(location) {}

   LightweightString<wchar_t> mountLocation() override { return location_; }
   bool isAcceptable(const LightweightString<wchar_t>& path) override { return path.startsWith(location_.c_str()); }
   // Emptying the location is what isMounted() reacts to; the mount object itself lives on.
   void unmount() override { location_ = LightweightString<wchar_t>(); }

private:
   LightweightString<wchar_t> location_;
};

MountPointInfo mediaSpace()
{
   MountPointInfo info;
   info.args_.host_ = L"storage.example";
   info.args_.credentials_ = Credentials(L"media", L"s3cret");
   info.args_.share_ = L"Projects";
   info.args_.uuid_ = L"4a1e";
   info.args_.name_ = L"Main space";
   info.args_.flags_ = MountPointArgs::eAutoMount;
   return info;
}

} // namespace

TEST(MountPointInfo, DefaultIsAnOnlineSpaceWithNoMount)
{
   const MountPointInfo info;
   EXPECT_FALSE(info.isMounted());
   EXPECT_EQ(info.accessibility_, MountPointInfo::eOnline);
   EXPECT_EQ(info.scanFlags_, 0u);
   EXPECT_FALSE(info.readOnly_);
   EXPECT_FALSE(info.removed_);
   EXPECT_FALSE(info.browseOnly_);
   EXPECT_EQ(info.args_.flags_, 0u);
   EXPECT_TRUE(info.args_.host_.empty());
}

TEST(MountPointInfo, IsMountedOnlyWhileTheMountNamesAFolder)
{
   MountPointInfo info = mediaSpace();
   info.mount_ = Zb::Ptr<iMount>(new FakeMount(L"/mnt/main"));
   EXPECT_TRUE(info.isMounted());

   const MountPointInfo copy(info);
   EXPECT_EQ(copy.mount_.get(), info.mount_.get()) << "copies share the mount";
   EXPECT_TRUE(copy.args_.uuid_ == L"4a1e");

   // Both records hold the same mount object, so unmounting through info also ends copy's mounted
   // state, though copy is const and was never touched.
   info.mount_->unmount();
   EXPECT_FALSE(info.isMounted());
   EXPECT_FALSE(copy.isMounted());
}

TEST(MountPointInfo, DisplayCopyHasNoPassword)
{
   const MountPointInfo info = mediaSpace();

   const MountPointInfo shown = info.forDisplay();
   EXPECT_TRUE(shown.args_.credentials_.getPassword().empty());
   EXPECT_TRUE(shown.args_.credentials_.getUserName() == L"media");
   EXPECT_TRUE(shown.args_.name_ == L"Main space");
   EXPECT_TRUE(shown.args_.share_ == L"Projects");
   EXPECT_EQ(shown.args_.flags_, MountPointArgs::eAutoMount);
   // forDisplay() must blank the password in its copy and not in the record it was called on.
   EXPECT_TRUE(info.args_.credentials_.getPassword() == L"s3cret");
}
