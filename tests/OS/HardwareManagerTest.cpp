/*
 * Exercises the hardware manager from the workspace notification centre down to the registered
 * handlers, and its listing of serial ports from a tty folder built for the test. Most tests
 * register handlers, start the manager, post mount or unmount notices and then run the main run
 * loop, because a posted notice is delivered only there. The handlers write into a journal, which
 * the test reads once the loop has been drained. The last test makes real mounts instead of
 * posting notices, and skips itself where the system does not permit them.
 */
#include "OS/Mac/FirewireDevice.h"
#include "OS/Mac/HardwareManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "platform/AppKit/NSWorkspaceNotificationCenter.h"
#include "platform/CoreFoundation/CFRunLoop.h"
#include "platform/CoreServices/Volumes.h"
#include "platform/IOKit/IOKitLib.h"

#include "support/Files.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// One call a handler received.
struct Event
{
   std::string handler;
   std::string kind; // "arrival", "preRemoval", "removal"
   std::wstring path;
   // Stays zero for both kinds of removal notice, which bring a path and no device; deviceId is
   // empty for the same reason.
   iRemovableDevice::eType deviceType = iRemovableDevice::eType(0);
   std::wstring deviceId;
   // Taken inside the call, so that a test can compare it with its own thread.
   std::thread::id thread;
};

// Every handler of a test writes into one journal, so that the order across handlers shows.
class Journal
{
public:
   void add(Event event) { events_.push_back(std::move(event)); }
   const std::vector<Event>& events() const { return events_; }
   size_t count(const std::string& handler) const
   {
      size_t n = 0;
      for (const Event& e : events_)
         n += e.handler == handler;
      return n;
   }

private:
   // Handlers run on the main thread only, as does the test that reads this.
   std::vector<Event> events_;
};

// Notes each call in the journal under its own name, which is how a test tells several handlers
// apart. The journal is held by reference and must outlive the handler.
class Handler : public iDeviceEventHandler
{
public:
   Handler(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}

   void handleDeviceArrival(Zb::Ptr<iRemovableDevice> device) override
   {
      journal_.add({name_, "arrival", device->getName().c_str(), device->getType(), device->getDeviceID().c_str(),
                    std::this_thread::get_id()});
      // Runs after the call is in the journal, so a handler that deregisters itself here has still
      // been counted.
      if (onCall)
         onCall();
   }
   void handleDeviceRemoval(const LightweightString<wchar_t>& path) override
   {
      journal_.add({name_, "removal", path.c_str(), iRemovableDevice::eType(0), L"", std::this_thread::get_id()});
      if (onCall)
         onCall();
   }
   void handleDevicePreRemoval(const LightweightString<wchar_t>& path) override
   {
      journal_.add({name_, "preRemoval", path.c_str(), iRemovableDevice::eType(0), L"", std::this_thread::get_id()});
   }

   // Optional extra step for arrivals and removals; notices before an unmount do not run it. It is
   // empty unless a test sets it, and calling an empty std::function throws, hence the check
   // before each call.
   std::function<void()> onCall;

private:
   std::string name_;
   Journal& journal_;
};

// Keeps the interface's empty default for notices before an unmount.
class ArrivalsOnly : public iDeviceEventHandler
{
public:
   void handleDeviceArrival(Zb::Ptr<iRemovableDevice>) override { ++arrivals; }
   void handleDeviceRemoval(const LightweightString<wchar_t>&) override { ++removals; }
   int arrivals = 0;
   int removals = 0;
};

// Queues a workspace notice with the path, in UTF-8, under the key NSDevicePath. It may be called
// from any thread. Handlers have not run when it returns: they are called when the main loop next
// runs, so a test has to drain the loop before it looks at results.
void feed(const char* name, const std::string& path)
{
   NSWorkspaceNotificationCenter::sharedCenter()->postNotificationOnMainThread(NSNotification{name, {{"NSDevicePath", path}}});
}

// Runs this (the main) thread's run loop until `condition` holds, at most `bound`.
template <class Condition> bool runMainLoopUntil(Condition condition, std::chrono::milliseconds bound = 10s)
{
   const auto deadline = std::chrono::steady_clock::now() + bound;
   while (!condition()) {
      // The condition gets one last look at the deadline, since the final turn of the loop may
      // have fulfilled it.
      if (std::chrono::steady_clock::now() >= deadline)
         return condition();
      // Returns after one source has been handled, or after 0.05 seconds if nothing happens, so
      // the condition is looked at again soon in either case. The whole wait can overrun its bound
      // by about one such turn, plus the time a handler takes.
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, true);
   }
   return true;
}

// Runs the main loop until everything posted to it so far has run.
bool drainMainLoop()
{
   // Set by a marker block queued behind the earlier notices: once it has run, so have they. The
   // block needs no wake-up call, because this same thread runs the loop straight afterwards. A
   // result of false means the marker was not reached within the default ten seconds.
   bool reached = false;
   CFRunLoopPerformBlock(CFRunLoopGetMain(), kCFRunLoopDefaultMode, [&] { reached = true; });
   return runMainLoopUntil([&] { return reached; });
}

// Gives each test a new manager and an empty journal. The notification centre and the main loop
// belong to the whole process, so the fixture drains the loop before and after each test to keep
// one test's notices out of the next.
class HardwareManagerTest : public testing::Test
{
protected:
   void SetUp() override
   {
      // Notices arrive on the main thread, which a test program's tests run on.
      ASSERT_EQ(CFRunLoopGetCurrent(), CFRunLoopGetMain());
      ASSERT_TRUE(drainMainLoop());
   }
   void TearDown() override
   {
      // The handlers were locals of the test body and are already destroyed. The manager must
      // therefore forget them before the loop runs again: draining first could deliver a queued
      // notice to a handler that no longer exists. This also runs after tests that never
      // initialised the manager, so stopping has to tolerate that.
      manager_.deinitialise();
      drainMainLoop();
   }

   HardwareManager manager_;
   Journal journal_;
};

TEST_F(HardwareManagerTest, MountReachesEveryVolumeHandlerInOrderOnTheMainThread)
{
   Handler first("first", journal_), second("second", journal_), firewire("firewire", journal_);
   manager_.registerForDeviceEvents(&first, iRemovableDevice::eVolume);
   // Registered between the two volume handlers, so that delivery has to pass over an entry of
   // another type and still go on to the next one.
   manager_.registerForDeviceEvents(&firewire, iRemovableDevice::eFirewire);
   manager_.registerForDeviceEvents(&second, iRemovableDevice::eVolume);
   // The program starts the notices from its background start-up thread.
   std::thread([&] { EXPECT_TRUE(manager_.initialise()); }).join();
   // The two bytes c3 a9 are UTF-8 for the single character U+00E9, so the comparison with the
   // wide path below also checks the conversion.
   std::thread([] { feed(NSWorkspaceDidMountNotification, "/media/CARD \xc3\xa9"); }).join();

   ASSERT_TRUE(runMainLoopUntil([&] { return journal_.events().size() >= 2; }));
   // Waiting for two events would not reveal a third. Draining the loop first makes the exact
   // count below meaningful.
   ASSERT_TRUE(drainMainLoop());
   ASSERT_EQ(journal_.events().size(), 2u);
   const std::wstring path = L"/media/CARD \u00e9";
   for (size_t i = 0; i < 2; ++i) {
      const Event& e = journal_.events()[i];
      EXPECT_EQ(e.handler, i == 0 ? "first" : "second") << "table order";
      EXPECT_EQ(e.kind, "arrival");
      EXPECT_EQ(e.path, path) << "the device's name is the mount path";
      EXPECT_EQ(e.deviceId, path) << "its id is its name";
      EXPECT_EQ(e.deviceType, iRemovableDevice::eVolume);
      EXPECT_EQ(e.thread, std::this_thread::get_id()) << "handlers run on the main thread";
   }
   EXPECT_EQ(journal_.count("firewire"), 0u);
}

TEST_F(HardwareManagerTest, UnmountNoticesCarryThePathAndAHandlerAddedTwiceHearsTwice)
{
   Handler twice("twice", journal_);
   ArrivalsOnly plain;
   manager_.registerForDeviceEvents(&twice, iRemovableDevice::eVolume);
   manager_.registerForDeviceEvents(&twice, iRemovableDevice::eVolume);
   manager_.registerForDeviceEvents(&plain, iRemovableDevice::eVolume);
   manager_.initialise();

   feed(NSWorkspaceWillUnmountNotification, "/media/CARD");
   feed(NSWorkspaceDidUnmountNotification, "/media/CARD");
   ASSERT_TRUE(drainMainLoop());
   // Two notices for two entries of the same handler make four events; the other handler does not
   // write into the journal. Both entries hear the notice before the unmount ahead of either
   // hearing the removal.
   ASSERT_EQ(journal_.events().size(), 4u);
   EXPECT_EQ(journal_.events()[0].kind, "preRemoval");
   EXPECT_EQ(journal_.events()[1].kind, "preRemoval");
   EXPECT_EQ(journal_.events()[2].kind, "removal");
   EXPECT_EQ(journal_.events()[3].kind, "removal");
   for (const Event& e : journal_.events())
      EXPECT_EQ(e.path, L"/media/CARD");
   EXPECT_EQ(plain.removals, 1) << "the empty default took the notice before the unmount";

   manager_.deregisterForDeviceEvents(&twice, iRemovableDevice::eVolume);
   feed(NSWorkspaceDidMountNotification, "/media/CARD");
   ASSERT_TRUE(drainMainLoop());
   // The four events from before plus one arrival through the entry that is left.
   EXPECT_EQ(journal_.count("twice"), 5u) << "deregistering removes one of the two entries";
   EXPECT_EQ(plain.arrivals, 1);
}

TEST_F(HardwareManagerTest, RegistrationEdgesAreHarmless)
{
   Handler handler("handler", journal_);
   // The notice below is offered to the whole table, so a null entry kept there would be called
   // through.
   manager_.registerForDeviceEvents(nullptr, iRemovableDevice::eVolume);
   manager_.deregisterForDeviceEvents(&handler, iRemovableDevice::eVolume); // never registered
   manager_.registerForDeviceEvents(&handler, iRemovableDevice::eVolume);
   // An entry is matched by handler and type together, so the volume entry stays and hears the
   // notice.
   manager_.deregisterForDeviceEvents(&handler, iRemovableDevice::eFirewire); // other type
   manager_.initialise();
   feed(NSWorkspaceDidMountNotification, "/media/A");
   ASSERT_TRUE(drainMainLoop());
   EXPECT_EQ(journal_.count("handler"), 1u);
}

TEST_F(HardwareManagerTest, AfterDeinitialiseNoHandlerHearsAnythingEvenNoticesAlreadyQueued)
{
   Handler handler("handler", journal_);
   manager_.registerForDeviceEvents(&handler, iRemovableDevice::eVolume);
   manager_.initialise();
   EXPECT_TRUE(NSWorkspaceNotificationCenter::sharedCenter()->isWatchingMountTable());
   feed(NSWorkspaceDidMountNotification, "/media/queued"); // still queued when the manager stops
   // The loop has not run since the notice was posted, so stopping has to hold back notices
   // already under way as well as later ones.
   manager_.deinitialise();
   EXPECT_FALSE(NSWorkspaceNotificationCenter::sharedCenter()->isWatchingMountTable());
   feed(NSWorkspaceDidUnmountNotification, "/media/queued");
   ASSERT_TRUE(drainMainLoop());
   EXPECT_TRUE(journal_.events().empty());

   // The table was emptied too: starting again reaches only handlers registered since.
   manager_.initialise();
   feed(NSWorkspaceDidUnmountNotification, "/media/queued");
   ASSERT_TRUE(drainMainLoop());
   EXPECT_TRUE(journal_.events().empty());
}

TEST_F(HardwareManagerTest, AHandlerMayDeregisterItselfOrAnotherWhileCalled)
{
   Handler first("first", journal_), second("second", journal_), third("third", journal_);
   // Changes the table in the middle of a delivery. For the notice about A, the second handler
   // must be passed over although it was registered when the delivery began, and the third must
   // not be missed because entries before it went away. For B only the third is left, which gives
   // the counts 1, 0 and 2.
   first.onCall = [&] {
      manager_.deregisterForDeviceEvents(&first, iRemovableDevice::eVolume);
      manager_.deregisterForDeviceEvents(&second, iRemovableDevice::eVolume);
   };
   manager_.registerForDeviceEvents(&first, iRemovableDevice::eVolume);
   manager_.registerForDeviceEvents(&second, iRemovableDevice::eVolume);
   manager_.registerForDeviceEvents(&third, iRemovableDevice::eVolume);
   manager_.initialise();
   feed(NSWorkspaceDidMountNotification, "/media/A");
   feed(NSWorkspaceDidMountNotification, "/media/B");
   ASSERT_TRUE(drainMainLoop());
   EXPECT_EQ(journal_.count("first"), 1u);
   EXPECT_EQ(journal_.count("second"), 0u) << "deregistered before its turn";
   EXPECT_EQ(journal_.count("third"), 2u);
}

TEST_F(HardwareManagerTest, TheFacadeHandsOutOneManagerAndFirewireIsAStub)
{
   iHardwareManager* manager = OS()->hardwareMgr();
   ASSERT_NE(manager, nullptr);
   EXPECT_EQ(OS()->hardwareMgr(), manager);
   EXPECT_TRUE(manager->getRemovableDevices(iRemovableDevice::eFirewire).empty());
   EXPECT_TRUE(manager->getRemovableDevices(iRemovableDevice::eVolume).empty());
   EXPECT_FALSE(manager->getRemovableDevice(L"camera"));

   FirewireDevice device(L"camera");
   EXPECT_EQ(device.getType(), iRemovableDevice::eFirewire);
   EXPECT_EQ(device.getName(), L"camera");
   EXPECT_EQ(device.getDeviceID(), L"camera");
   const iFirewireDevice::Format format = device.getFormat();
   // One sum stands for five checks: a format with nothing filled in adds up to 0.
   EXPECT_EQ(format.width + format.height + format.frameRate + format.audioSampleRate + format.flags, 0u);
   EXPECT_FALSE(device.isMediaPresent());
   EXPECT_FALSE(device.setMode(iFirewireDevice::eModeUnknown));
   EXPECT_EQ(device.getMode(), iFirewireDevice::eMode(3));
   char command[4] = {};
   EXPECT_FALSE(device.sendRawCommand(command, sizeof command));
}

// A tty class folder laid out as the kernel's.
class SerialPortList : public testing::Test
{
protected:
   void SetUp() override
   {
      // Named after the running test, so that one test does not see the ports of another.
      root_ = ZbTest::homeFile(testing::UnitTest::GetInstance()->current_test_info()->name());
      std::filesystem::create_directories(root_);
      IOKitSetTTYClassFolder(root_.c_str());
   }
   // The folder setting holds for the whole process. Null takes it back, so that later tests read
   // the machine's own list.
   void TearDown() override { IOKitSetTTYClassFolder(nullptr); }

   // Builds one entry of the class folder. The "device" subfolder marks a port with hardware
   // behind it, and the "type" file holds the UART type with a line end. Without a uartType no
   // such file is written, as for the USB port below, which is still listed.
   void addTTY(const std::string& name, bool hasDevice, const char* uartType = nullptr)
   {
      std::filesystem::create_directories(root_ / name);
      if (hasDevice)
         std::filesystem::create_directories(root_ / name / "device");
      if (uartType)
         ZbTest::writeFile(root_ / name / "type", std::string(uartType) + "\n");
   }

   std::filesystem::path root_;
   HardwareManager manager_;
};

TEST_F(SerialPortList, ListsPortsBackedByADeviceKeepingEarlierEntries)
{
   addTTY("ttyUSB0", true);
   addTTY("ttyS0", true, "4");
   addTTY("ttyS1", true, "0"); // an empty UART slot
   addTTY("tty1", false);      // a virtual console
   addTTY("ptmx", false);

   iHardwareManager::PortMap ports;
   // getComPorts() adds to the caller's map and does not clear it: an unrelated key survives,
   // while a key that names a found port gets its value overwritten.
   ports[L"/dev/earlier"] = L"kept";
   ports[L"/dev/ttyUSB0"] = L"replaced";
   EXPECT_FALSE(manager_.getComPorts(ports)) << "the answer is always false";
   const iHardwareManager::PortMap expected = {
      {L"/dev/earlier", L"kept"}, {L"/dev/ttyS0", L"/dev/ttyS0"}, {L"/dev/ttyUSB0", L"/dev/ttyUSB0"}};
   EXPECT_EQ(ports, expected);
}

TEST_F(SerialPortList, AMachineWithoutSerialPortsLeavesTheMapUnchanged)
{
   addTTY("tty0", false);
   iHardwareManager::PortMap ports;
   ports[L"a"] = L"b";
   EXPECT_FALSE(manager_.getComPorts(ports));
   EXPECT_EQ(ports, (iHardwareManager::PortMap{{L"a", L"b"}}));

   // A folder that does not exist counts as one without ports: the same answer, and the map keeps
   // its one entry.
   IOKitSetTTYClassFolder((root_ / "missing").c_str());
   EXPECT_FALSE(manager_.getComPorts(ports));
   EXPECT_EQ(ports.size(), 1u);
}

TEST(SerialPortRegistry, MatchingByTypeAndTheRealListAnswer)
{
   // A type that no port has matches nothing; the all-types value matches every port.
   CFMutableDictionaryRef matching = IOServiceMatching(kIOSerialBSDServiceValue);
   CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, kIOSerialBSDTypeKey, kCFStringEncodingUTF8);
   CFStringRef modem = CFStringCreateWithCString(kCFAllocatorDefault, kIOSerialBSDModemType, kCFStringEncodingUTF8);
   // Narrows the match to modems, while the dictionary from IOServiceMatching() would otherwise
   // take serial ports of other types too.
   CFDictionarySetValue(matching, key, modem);
   io_iterator_t services = nullptr;
   // The call takes over the reference to the matching dictionary, which is why only the key and
   // the value are released below. The iterator is the caller's to release even when it yields
   // nothing.
   ASSERT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, matching, &services), KERN_SUCCESS);
   EXPECT_EQ(IOIteratorNext(services), nullptr);
   IOObjectRelease(services);
   CFRelease(key);
   CFRelease(modem);
   EXPECT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, nullptr, &services), kIOReturnBadArgument);

   // Whatever this machine has: every entry names a device node as both key and value.
   HardwareManager manager;
   iHardwareManager::PortMap ports;
   EXPECT_FALSE(manager.getComPorts(ports));
   for (const auto& [name, path] : ports) {
      EXPECT_EQ(name, path);
      EXPECT_TRUE(name.startsWith(L"/dev/"));
   }
}

// Mounts a folder over another in a mount namespace of this process's own, so that the real
// mount-table watcher has something to notice. Needs the administrator's capability.
TEST_F(HardwareManagerTest, TheMountTableWatcherNoticesAMountAndItsUnmount)
{
   // Without the capability this fails and the test is skipped. It has to come before the first
   // mount, so that the mounts below stay out of the namespace the machine uses.
   if (unshare(CLONE_NEWNS) != 0)
      GTEST_SKIP() << "no mount namespace of our own here";
   // A new namespace starts with copies of the old mounts, and shared ones would still pass new
   // mounts on to the outside. MS_REC applies the change to the whole tree below the root.
   if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      GTEST_SKIP() << "mounts cannot be made private";
   // Resolves symbolic links, so that the target is spelled as the mount table spells it; the
   // comparisons with the volume's root and with the reported path depend on that.
   const std::filesystem::path home = std::filesystem::canonical(ZbTest::home());
   const std::filesystem::path source = home / "card-source", target = home / "CARD";
   std::filesystem::create_directories(source);
   std::filesystem::create_directories(target);

   // Only a folder on a disk makes the bind mount a volume.
   auto isVolume = [&] {
      FSRef root;
      // Volumes are counted from 1, and the first index past the last one returns an error, which
      // ends the search.
      for (ItemCount i = 1; FSGetVolumeInfo(kFSInvalidVolumeRefNum, i, nullptr, kFSVolInfoNone, nullptr, nullptr,
                                            &root) == noErr;
           ++i)
         if (target == root.path)
            return true;
      return false;
   };
   ASSERT_EQ(mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr), 0);
   // A trial mount, made before the manager starts. The answer is kept until after the unmount, so
   // that skipping the test leaves nothing mounted.
   const bool volume = isVolume();
   ASSERT_EQ(umount(target.c_str()), 0);
   if (!volume)
      GTEST_SKIP() << "the temporary folder is not on a disk";

   Handler handler("handler", journal_);
   manager_.registerForDeviceEvents(&handler, iRemovableDevice::eVolume);
   manager_.initialise();
   const std::wstring path = OS()->utils()->fromUTF8(target.c_str(), -1).c_str();

   ASSERT_EQ(mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr), 0);
   // The unmount waits until the arrival has been heard, since a mount undone too quickly could be
   // gone before the watcher looks at the table.
   EXPECT_TRUE(runMainLoopUntil([&] { return journal_.count("handler") >= 1; }));
   ASSERT_EQ(umount(target.c_str()), 0);
   EXPECT_TRUE(runMainLoopUntil([&] { return journal_.count("handler") >= 2; }));
   ASSERT_TRUE(drainMainLoop());

   ASSERT_EQ(journal_.events().size(), 2u);
   EXPECT_EQ(journal_.events()[0].kind, "arrival");
   EXPECT_EQ(journal_.events()[0].path, path);
   // The watcher sees an unmount only once it has happened, so no notice comes before it and the
   // journal holds two events, not three.
   EXPECT_EQ(journal_.events()[1].kind, "removal");
   EXPECT_EQ(journal_.events()[1].path, path);
}

} // namespace
