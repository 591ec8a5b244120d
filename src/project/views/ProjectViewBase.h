#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iHostImage.h"
#include "OS/iObject.h"
#include "outside/editing/Edit.h"
#include "outside/plugins/Surface.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/CommandMapRec.h"
#include "outside/utility/Cookie.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class Vob;

// A view of an open project saves its window state when asked.
class PROJECT_API iProjectView
{
public:
   virtual ~iProjectView() = default;
   virtual void saveState() = 0;
};

// A command one window arrangement implements, called with the command map's context (its
// call type and the viewer or timeline it came from).
class PROJECT_API iCommand : public iObject
{
public:
   virtual void execute(const Cmd::Context& context) = 0;
};

// The base of the two views of an open project (the fixed layout, and the floating windows
// of rooms). Its class services let each arrangement give its own creator for a component
// type of one name and its own implementation of a key-bindable command of one name; the
// arrangement current when the component is made or the key pressed picks which. The
// registries are filled at start-up and read afterwards, on the user-interface thread.
class PROJECT_API ProjectViewBase : public StandardPanel, public iProjectView
{
public:
   using Creator = Glob* (*)(GlobCreationInfo*);

   explicit ProjectViewBase(const InitArgs& args);
   ~ProjectViewBase() override;

   static void registerUiComponentType(UifStd::eWindowArrangement arrangement, const LightweightString<char>& name,
                                       Creator creator);
   // The creator registered with the toolkit for every such name.
   static Glob* createUiComponent(GlobCreationInfo* info);

   static void registerKeybindableCommand(UifStd::eWindowArrangement arrangement, const LightweightString<char>& name,
                                          const Cmd::Function& function, const Cmd::Presentation& presentation,
                                          const std::vector<MapItem>& defaultKeys);
   static void registerKeybindableCommand(UifStd::eWindowArrangement arrangement, const LightweightString<char>& name,
                                          const Zb::Ptr<iCommand>& command, const Cmd::Presentation& presentation,
                                          const std::vector<MapItem>& defaultKeys);
   // The function registered with the command map for every such name.
   static void executeCommand(const Cmd::Context& context);

   // The rooms folder of the project (kind 'I' or null: the current project).
   static LightweightString<wchar_t> getUIStateFolder(const Cookie& project);
   // A still for the project's thumbnail, of the first suitable edit of: the record machine
   // and the source machine (at their current times), the recent logs, the logs bin of clips
   // (at the times their items keep); empty when nothing suitable is found.
   static Zb::Image::Surface grabViewerImage();
   // An open edit with something over its extent that is not a recording of sound only.
   static bool hasSuitableThumbnail(const EditPtr& edit);
   // The same of the view's edit; false without a view.
   static bool hasSuitableThumbnail(const Zb::Ptr<Vob>& vob);
   // Replaces the file at path by the still (a PNG of its 32-bit pixels); an empty still
   // only removes the file.
   static void saveProjectThumbnail(const Zb::Image::Surface& still, const LightweightString<wchar_t>& path);
   // The still's 32-bit pixels as a host image; null for an empty still or another depth.
   static Zb::Ptr<iHostImage> stillAsImage(const Zb::Image::Surface& still);
   // Hands a still of the open project to the thumbnail manager (as a view goes when the
   // project is left); nothing in the lobby.
   static void handOverThumbnail();

   // Called before a project is left and when a room is left; nothing to keep yet.
   static void saveDefaultsForNewProjects();

   // Whether the editor may leave the open project now: not while a project task of
   // lifetime 0 is queued (message 13046), nor while a widget refuses to go (canBeDestroyed(1)).
   static bool isProjectExitAllowed();

   // Forgets every registration (tests).
   static void clearRegistrations();

private:
   struct UiComponentCreator
   {
      std::function<Glob*(GlobCreationInfo*)> fixed;
      std::function<Glob*(GlobCreationInfo*)> floating;
      void set(UifStd::eWindowArrangement arrangement, Creator creator);
      Glob* create(GlobCreationInfo* info) const;
   };
   struct CommandExecutor
   {
      CommandExecutor();
      Zb::Ptr<iCommand> fixed;
      Zb::Ptr<iCommand> floating;
      uint32_t id;
      static uint32_t nextID_;
      void set(UifStd::eWindowArrangement arrangement, const Zb::Ptr<iCommand>& command);
      void execute(const Cmd::Context& context) const;
   };
   static std::map<std::string, UiComponentCreator>& creators();
   static std::map<std::string, CommandExecutor>& commands();
};
