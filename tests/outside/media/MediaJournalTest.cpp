/*
 * Calls entry points of the media layer and compares the lines they leave in the shared Journal.
 * Tests clear the Journal just before the calls they examine, so that set-up calls do not count.
 * Other checks cover state that outlives a call: who owns the control surface handler, when the
 * poll server exists, and values read back through shared objects. Several expectations need
 * objects that nothing in the process has used before, such as the zero transport states and the
 * line for a first instance call.
 */
#include "outside/media/EffectTemplateManager.h"
#include "outside/media/EngineInit.h"
#include "outside/media/FxResources.h"
#include "outside/media/MackieMCU.h"
#include "outside/media/MediaVersion.h"
#include "outside/media/PictureSettings.h"
#include "outside/media/PlayFileCache.h"
#include "outside/media/PollServer.h"
#include "outside/media/SystemBusyMonitor.h"
#include "outside/media/SystemCache.h"
#include "outside/media/TransitStatus.h"
#include "outside/media/ZbAudioMixer.h"
#include "outside/media/ZbImage.h"
#include "outside/media/ZbVideoResourceInfo.h"
#include "outside/utility/Journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(MediaJournal, EachCallIsOneLineWithItsArgumentsInOrder)
{
   Journal::clear();
   Zb::FxResources::Manager::startup(false);
   ZbAudioMixer::instance()->setup(1);
   ZbAudioMixer::instance()->start();
   // The argument is evaluated before the call, so the getFormat line precedes the
   // setVideoStandard line. A setting made from a format number is recorded as "format 2", one
   // made from a name as the name itself.
   ZbVideoResourceInfo::setVideoStandard(Legacy::PictureSettings(Legacy::OutputFormat::getFormat(2)));
   ZbVideoResourceInfo::setVideoStandard(Legacy::PictureSettings(LightweightString<wchar_t>(L"1080p25")));
   EffectTemplateManager::init(Zb::Ptr<iTaskLog>());
   SystemBusyMonitor::start(500);
   console_poll();
   play_init();

   // The mixer is fetched twice but "ZbAudioMixer::instance" is listed once, since the second
   // fetch makes nothing. If an earlier test in the same process had made the mixer, that line
   // would be absent and the comparison would fail.
   const std::vector<std::string> expected = {
      "Zb::FxResources::Manager::startup(false)",
      "ZbAudioMixer::instance",
      "ZbAudioMixer::setup(1)",
      "ZbAudioMixer::start",
      "Legacy::OutputFormat::getFormat(2)",
      "ZbVideoResourceInfo::setVideoStandard(format 2)",
      "ZbVideoResourceInfo::setVideoStandard(1080p25)",
      "EffectTemplateManager::init",
      "SystemBusyMonitor::start(500)",
      "console_poll",
      "play_init",
   };
   EXPECT_EQ(Journal::lines(), expected);
}

TEST(MediaJournal, ASingletonRecordsOnlyTheCallThatMakesIt)
{
   Journal::clear();
   SystemCache* first = SystemCache::instance();
   EXPECT_EQ(SystemCache::instance(), first);
   EXPECT_EQ(ZbImage::Cache::instance(), ZbImage::Cache::instance());
   EXPECT_EQ(PlayFileCache::Shared(), PlayFileCache::Shared());
   // Six fetches leave three lines, one for each object made. This needs all three singletons to
   // be unmade when the test starts.
   EXPECT_EQ(Journal::lines(),
             (std::vector<std::string>{"SystemCache::instance", "ZbImage::Cache::instance", "PlayFileCache::Shared"}));
}

namespace {

// Adds one to the caller's counter when destroyed, which makes the moment of deletion visible. The
// counter is held by reference and must outlive the handler.
class CountingHandler : public MackieMCU::Handler
{
public:
   explicit CountingHandler(int& deleted) : deleted_(deleted) {}
   ~CountingHandler() override { ++deleted_; }

private:
   int& deleted_;
};

} // namespace

TEST(MackieMCU, TheManagerOwnsItsHandlerAndRecordsItsKind)
{
   int deleted = 0;
   MackieMCU::Manager* manager = MackieMCU::Manager::instance();
   Journal::clear();

   manager->setHandler(new CountingHandler(deleted));
   // Passing the current handler back must not delete it, or the manager would keep a dangling
   // pointer. The call is still recorded, which gives the second identical line below.
   manager->setHandler(manager->getHandler());
   EXPECT_EQ(deleted, 0) << "handing the same handler again keeps it";
   manager->setHandler(new MackieMCU::StandardHandler);
   EXPECT_EQ(deleted, 1) << "the replaced handler is deleted";
   EXPECT_NE(dynamic_cast<MackieMCU::StandardHandler*>(manager->getHandler()), nullptr);
   // Leaves the shared manager without a handler for whatever runs next in the process.
   manager->setHandler(nullptr);

   EXPECT_EQ(Journal::lines(), (std::vector<std::string>{"MackieMCU::Manager::setHandler(handler)",
                                                          "MackieMCU::Manager::setHandler(handler)",
                                                          "MackieMCU::Manager::setHandler(MackieMCU::StandardHandler)",
                                                          "MackieMCU::Manager::setHandler(null)"}));
}

TEST(PollServer, ExistsOnlyWhileStarted)
{
   EXPECT_EQ(PollServer::theUifPollServer(), nullptr) << "none before a start";
   PollServer* server = PollServer::startUifPollServer();
   ASSERT_NE(server, nullptr);
   EXPECT_EQ(PollServer::theUifPollServer(), server);
   // Cleared after the start, so that the comparison covers just the trigger and the lookup that
   // supplied no line.
   Journal::clear();
   server->triggerPollNotification();
   EXPECT_EQ(Journal::lines(), std::vector<std::string>{"PollServer::triggerPollNotification"})
      << "asking for the server is not recorded";
   PollServer::stopUifPollServer();
   EXPECT_EQ(PollServer::theUifPollServer(), nullptr);
}

TEST(MediaSettables, TransportStatesAndBoardTemperatureReadBackWhatWasSet)
{
   TransitStatus* transport = TransitStatus::manager();
   EXPECT_EQ(transport->getState(), 0);
   EXPECT_EQ(transport->getSecondState(), 0);
   EXPECT_EQ(ZbVideoResourceInfo::getVideoBoardTemperature(), 0) << "no board";

   // The temperature has already been read once above. Clearing here leaves the later read as the
   // single expected line, while the setters and the transport getters add none.
   Journal::clear();
   transport->setState(1);
   transport->setSecondState(3);
   ZbVideoResourceInfo::setVideoBoardTemperature(71);
   EXPECT_EQ(TransitStatus::manager()->getState(), 1);
   EXPECT_EQ(TransitStatus::manager()->getSecondState(), 3);
   EXPECT_EQ(ZbVideoResourceInfo::getVideoBoardTemperature(), 71);
   EXPECT_EQ(Journal::lines(), std::vector<std::string>{"ZbVideoResourceInfo::getVideoBoardTemperature"})
      << "only the temperature read is a call of the service";
}

TEST(MediaVersion, IsTheBuildsVersion)
{
   EXPECT_STREQ(mediaDllVersionStr(), "14.7.3.132343");
}
