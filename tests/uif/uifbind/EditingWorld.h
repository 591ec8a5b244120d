#pragma once

// A small editing world for the command tests: edits of the current project shown in views
// that are the machines, a permissions manager of the test's own, and everything the actions
// touch put back afterwards.

#include "outside/editing/EditManager.h"
#include "outside/editing/Vob.h"
#include "outside/editing/VobManager.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/media/UifPlayManager.h"
#include "outside/plugins/ZbDeviceDriverManager.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Journal.h"
#include "uif/uifbind/EditingCommands.h"

#include "support/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace ZbTest {

// The test's permissions manager, a plug-in loaded once per process; set answers a question
// ("cues", "create", "editing") with allow (1) or refuse (0).
inline void loadTestPermissions()
{
   static const bool loaded = [] {
      ZbDeviceDriverManager::initialiseDeviceDriverManager(wide(TEST_PERMISSIONS_FOLDER), {});
      return true;
   }();
   (void)loaded;
}

inline void setPermission(const char* what, bool allow)
{
   GlobalConfig().setValue("", (std::string("TestPermissions.") + what).c_str(), allow ? 1 : 0);
}

// A notifier listener that runs a function.
class LambdaCallback : public iCallbackBase<int, NotifyMsg>
{
public:
   explicit LambdaCallback(std::function<void(const NotifyMsg&)> fn) : fn_(std::move(fn)) {}
   int execute(const NotifyMsg& message) override
   {
      fn_(message);
      return 0;
   }

private:
   std::function<void(const NotifyMsg&)> fn_;
};

// The lines of the journal since the last clear, as text.
inline std::vector<std::string> journal()
{
   return Journal::lines();
}

inline bool journalHas(const std::string& line)
{
   const std::vector<std::string> lines = Journal::lines();
   return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Registers the editing commands, with a "RenderPanel" type so that the render row exists.
inline void registerCommandsWithRenderPanel()
{
   GlobManager::registerUiComponentType(
      "RenderPanel", [](GlobCreationInfo*) -> Glob* { return nullptr; }, true);
   registerEditingCommands();
}

inline void registerCommandsOnce()
{
   static const bool registered = (registerCommandsWithRenderPanel(), true);
   (void)registered;
}

class EditingWorld : public testing::Test
{
protected:
   void SetUp() override
   {
      loadTestPermissions();
      registerCommandsOnce();
      Journal::clear();
   }

   void TearDown() override
   {
      set_console_focus(nullptr);
      Vob::setRecordMachine({});
      Vob::setSourceMachine({});
      Vob::setSourceMachine({});
      for (const Zb::Ptr<Vob>& view : made_)
         VobManager::ungroup(view.get());
      made_.clear();
      set_console_active(false);
      setInLobby(false);
      Vob::setCreateEditsOnDemand(false);
      UifPlayManager::instance()->stopPlay(false);
      for (const char* what : {"cues", "create", "editing"})
         GlobalConfig().removeValue("", (std::string("TestPermissions.") + what).c_str());
      deleteTopLevelWidgets();
      Glib::runPendingCalls();
      Journal::clear();
   }

   // Every widget on the root canvas (the viewers, timelines and panels a test made).
   static void deleteTopLevelWidgets()
   {
      std::vector<Glob*> globs;
      canvas_walk_children(glib_rootcanvas(), [&](Canvas* canvas) {
         if (Glob* glob = canvas_to_glob(canvas))
            globs.push_back(glob);
      });
      for (Glob* glob : globs)
         if (is_good_glob_ptr(glob))
            delete glob;
   }

   // An edit of the project (25 fps) with its tracks and length, shown in a new view.
   Zb::Ptr<Vob> view(const wchar_t* name, int video = 1, int audio = 2, double length = 10.0,
                     Zb::FrameRate rate = Zb::eFrameRate25)
   {
      EditModifier edit = EditManager::makeNewClip(video, audio, length, rate, Cookie());
      EXPECT_TRUE(bool(edit));
      edit->setName(name, false);
      Zb::Ptr<Vob> v(new Vob(edit.getEdit()));
      made_.push_back(v);
      return v;
   }

   // A source (played), a record and the focus on the given one.
   void machines(const Zb::Ptr<Vob>& source, const Zb::Ptr<Vob>& record, const Zb::Ptr<Vob>& focus)
   {
      Vob::setSourceMachine(source);
      Vob::setRecordMachine(record);
      set_console_focus(focus.get());
      Journal::clear();
   }

   static void run(const char* name, Cmd::eCallType callType = Cmd::eSingleCall, VobClient* client = nullptr)
   {
      EXPECT_TRUE(CommandMap::instance()->callCommand(name, Cmd::Context(callType, client))) << name;
   }

private:
   std::vector<Zb::Ptr<Vob>> made_;
};

} // namespace ZbTest
