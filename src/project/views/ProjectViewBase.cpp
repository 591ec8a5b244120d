/*
 * Keeps two registries by name, one of component creators and one of commands, each entry with a
 * slot for the fixed and one for the floating arrangement. The toolkit and the command map are
 * given a shared static function instead of the registered one; it finds the entry by type name or
 * by id and picks the slot by the arrangement at the moment of the call. The rest serves the
 * leaving of a project: it looks for an edit to render as the thumbnail, hands the still to
 * ProjectThumbManager, and asks queued tasks and widgets whether the exit may go ahead.
 */
#include "project/views/ProjectViewBase.h"

#include "OS/iFileManager.h"
#include "OS/iHostImage.h"
#include "OS/iImageManager.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectFilterManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/Vob.h"
#include "outside/media/ImageRenderTask.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/BackgroundTaskQueueManager.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/iBackgroundTaskQueue.h"
#include "project/views/ProjectLabel.h"
#include "project/views/ProjectThumbManager.h"
#include "project/texts/LobbyTexts.h"

#include <cstring>

namespace {

// Descends depth first. A canvas without a glob cannot refuse by itself, but its children are
// still asked.
bool anyWidgetRefuses(const Canvas* canvas)
{
   bool refuses = false;
   canvas_walk_children(canvas, [&refuses](Canvas* child) {
      // Without this test a later child that agrees would overwrite an earlier refusal, since the
      // flag is assigned anew for each child.
      if (refuses)
         return;
      const Glob* glob = canvas_to_glob(child);
      refuses = (glob && !glob->canBeDestroyed(1)) || anyWidgetRefuses(child);
   });
   return refuses;
}

// Looks through the user queues only; a queued task of a non-zero lifetime does not count.
bool projectTaskPending()
{
   for (iBackgroundTaskQueue* queue : BackgroundTaskQueueManager::instance()->getQueues(iBackgroundTaskQueue::eUserQueue))
      for (const Zb::Ptr<iBackgroundTask>& task : queue->getQueuedTasks())
         if (task && task->getLifetime() == 0)
            return true;
   return false;
}

// Folds every arrangement other than eFixed into eFloating, because the registries have just these
// two slots.
UifStd::eWindowArrangement currentArrangement()
{
   return UifStd::getWindowArrangement() == UifStd::eFixed ? UifStd::eFixed : UifStd::eFloating;
}

// A plain command function: the bound data is the function itself.
class CommandWithoutContext : public iCommand
{
public:
   // The integer must hold the address of a function that takes and returns nothing: execute casts
   // it back to that type and calls it.
   explicit CommandWithoutContext(uint64_t function) : function_(function) {}
   void execute(const Cmd::Context&) override { reinterpret_cast<void (*)()>(function_)(); }

private:
   uint64_t function_;
};

// A command function with its bound data, called with a context.
class CommandWithContext : public iCommand
{
public:
   explicit CommandWithContext(const Cmd::Function& function) : function_(function) {}
   // The call type and the client come from the command map's call; the data word is ours.
   void execute(const Cmd::Context& context) override { function_.call(context); }

private:
   Cmd::Function function_;
};

} // namespace

uint32_t ProjectViewBase::CommandExecutor::nextID_ = 0;

// Only default construction draws a number, the first being 1. Copying an executor, as into the
// registry, keeps its number, and the command map's record depends on that.
ProjectViewBase::CommandExecutor::CommandExecutor() : id(++nextID_)
{
}

void ProjectViewBase::CommandExecutor::set(UifStd::eWindowArrangement arrangement, const Zb::Ptr<iCommand>& command)
{
   (arrangement == UifStd::eFixed ? fixed : floating) = command;
}

// With no command in the current arrangement's slot the key press does nothing; the other slot is
// not tried instead.
void ProjectViewBase::CommandExecutor::execute(const Cmd::Context& context) const
{
   const Zb::Ptr<iCommand>& command = currentArrangement() == UifStd::eFixed ? fixed : floating;
   if (command)
      command->execute(context);
}

void ProjectViewBase::UiComponentCreator::set(UifStd::eWindowArrangement arrangement, Creator creator)
{
   auto& slot = arrangement == UifStd::eFixed ? fixed : floating;
   // A null creator empties the slot, and create then returns null for that arrangement.
   slot = creator ? std::function<Glob*(GlobCreationInfo*)>(creator) : nullptr;
}

Glob* ProjectViewBase::UiComponentCreator::create(GlobCreationInfo* info) const
{
   const auto& creator = currentArrangement() == UifStd::eFixed ? fixed : floating;
   return creator ? creator(info) : nullptr;
}

// Made at the first call and never deleted, so it can be used from other static initialisers and
// destructors whatever their order.
std::map<std::string, ProjectViewBase::UiComponentCreator>& ProjectViewBase::creators()
{
   static auto* const map = new std::map<std::string, UiComponentCreator>;
   return *map;
}

std::map<std::string, ProjectViewBase::CommandExecutor>& ProjectViewBase::commands()
{
   static auto* const map = new std::map<std::string, CommandExecutor>;
   return *map;
}

ProjectViewBase::ProjectViewBase(const InitArgs& args) : StandardPanel(args)
{
}

ProjectViewBase::~ProjectViewBase() = default;

void ProjectViewBase::registerUiComponentType(UifStd::eWindowArrangement arrangement, const LightweightString<char>& name,
                                              Creator creator)
{
   // A known name only has its slot replaced: the toolkit already calls createUiComponent for it.
   const auto found = creators().find(name.c_str());
   if (found != creators().end()) {
      found->second.set(arrangement, creator);
      return;
   }
   // The toolkit's own creator has to be fetched before replaceUiComponentType runs. Fetched
   // afterwards it would be createUiComponent itself, and the floating slot would call itself
   // without end.
   UiComponentCreator entry;
   if (arrangement == UifStd::eFixed) {
      entry.set(UifStd::eFixed, creator);
      // A type the toolkit knew stays available in the floating arrangement.
      entry.floating = GlobManager::getUiComponentCreator(name);
   } else {
      // No fallback is kept for the fixed slot here, so until a fixed creator is registered the
      // name yields null in that arrangement.
      entry.set(UifStd::eFloating, creator);
   }
   creators()[name.c_str()] = entry;
   GlobManager::replaceUiComponentType(name, &ProjectViewBase::createUiComponent, true);
}

Glob* ProjectViewBase::createUiComponent(GlobCreationInfo* info)
{
   if (!info)
      return nullptr;
   // An unregistered name gives null, just as an empty slot does.
   const auto found = creators().find(info->typeName.c_str());
   return found == creators().end() ? nullptr : found->second.create(info);
}

void ProjectViewBase::registerKeybindableCommand(UifStd::eWindowArrangement arrangement, const LightweightString<char>& name,
                                                 const Cmd::Function& function, const Cmd::Presentation& presentation,
                                                 const std::vector<MapItem>& defaultKeys)
{
   Zb::Ptr<iCommand> command;
   // For a contextless command the redirector is fn_ and the real function's address travels in
   // data_, so it is unpacked here and called directly.
   if (function.fn_ == &Cmd::Function::contextlessCommandRedirector)
      command = Zb::Ptr<iCommand>(new CommandWithoutContext(function.data_));
   else
      command = Zb::Ptr<iCommand>(new CommandWithContext(function));
   registerKeybindableCommand(arrangement, name, command, presentation, defaultKeys);
}

void ProjectViewBase::registerKeybindableCommand(UifStd::eWindowArrangement arrangement, const LightweightString<char>& name,
                                                 const Zb::Ptr<iCommand>& command, const Cmd::Presentation& presentation,
                                                 const std::vector<MapItem>& defaultKeys)
{
   const auto found = commands().find(name.c_str());
   // The first registration of a name settles its presentation, scope and default keys; those
   // passed with a later one are ignored and only the command is put in its slot.
   if (found != commands().end()) {
      found->second.set(arrangement, command);
      return;
   }
   CommandExecutor executor;
   executor.set(arrangement, command);
   commands().emplace(name.c_str(), executor);
   // A command without a presentation name gets no scope.
   const unsigned scope = presentation.name_.getString().empty() ? eCmdScopeNone : eCmdScopeGlobal;
   CommandMap::instance()->registerCommand(
      CommandMapRec(name, Cmd::Function(&ProjectViewBase::executeCommand, executor.id), presentation, scope, defaultKeys));
}

void ProjectViewBase::executeCommand(const Cmd::Context& context)
{
   // The command map hands back only the data word given at registration, the executor's id, so
   // the entry is searched by id although the map is ordered by name. An id that matches nothing
   // is ignored.
   for (const auto& [name, executor] : commands())
      if (executor.id == context.data_) {
         executor.execute(context);
         return;
      }
}

LightweightString<wchar_t> ProjectViewBase::getUIStateFolder(const Cookie& project)
{
   const Cookie cookie = project.isNull() || project.kind() == Cookie::eInvalid ? EditManager::getCurrentProjectID() : project;
   return getRoomsDir(cookie);
}

bool ProjectViewBase::hasSuitableThumbnail(const EditPtr& edit)
{
   return edit && !edit->isEmpty(1) && !edit->isAudioOnlyRecording();
}

bool ProjectViewBase::hasSuitableThumbnail(const Zb::Ptr<Vob>& vob)
{
   return vob && hasSuitableThumbnail(vob->getEdit());
}

Zb::Image::Surface ProjectViewBase::grabViewerImage()
{
   EditPtr edit;
   double time = 0;
   // The record machine comes first, so it wins when both machines are suitable. The edit and its
   // time are taken from the same machine.
   for (const Zb::Ptr<Vob>& machine : {Vob::getRecordMachine(), Vob::getSourceMachine()})
      if (hasSuitableThumbnail(machine)) {
         edit = machine->getEdit();
         time = machine->getCurrentTime(0);
         break;
      }
   // The bins are a second choice: once an edit is found, neither loop opens another one.
   for (const Cookie& binID : {RecentLogsFilter::getBinID(0), LogsFilter::getBinID(eLogClip)}) {
      if (edit)
         break;
      const Zb::Ptr<BinData> bin = ProjectFilterManager::instance()->getFilterResults(binID);
      const uint32_t count = bin ? bin->numItems(0) : 0;
      for (uint32_t i = 0; i < count && !edit; ++i) {
         const BinData::Item item = bin->getItem(i);
         if (item.cookie.kind() != Cookie::eEdit)
            continue;
         // Opened just to be judged; a rejected log is let go at the end of the round, and the
         // chosen one is kept by edit.
         EditPtr log;
         log.i_open(item.cookie, eOpenNormal);
         if (hasSuitableThumbnail(log)) {
            edit = log;
            time = item.time;
         }
      }
   }
   if (!edit)
      return {};
   ImageRenderTask task(ImageRenderTask::makeIterator(edit, 0, time), -1, -1);
   task.renderStill();
   return task.getSurface();
}

Zb::Ptr<iHostImage> ProjectViewBase::stillAsImage(const Zb::Image::Surface& still)
{
   const uint32_t width = still.getWidth();
   const uint32_t height = still.getHeight();
   const Zb::Ptr<Zb::Image::SurfaceDataRep> rep = still.getDataRep();
   // Each row must hold at least four bytes per pixel, or the copy below would read past its end:
   // a width of 480 needs 1920 bytes.
   if (!still.valid() || !rep || !rep->getBuffer() || rep->getCoreData().storageBits != 32 || still.getRowBytes() < width * 4)
      return {};
   const Zb::Ptr<iHostImage> image = OS()->mediaServices()->createHostSurface(XY<int>(int(width), int(height)));
   const Zb::Ptr<iPixelGuard> pixels = image ? image->lock() : Zb::Ptr<iPixelGuard>();
   if (!pixels)
      return {};
   // Copied row by row because the two row lengths may differ. For a width of 100, source rows of
   // 416 bytes and a stride of 400, row 2 is read at offset 832, written at 800, and 400 bytes are
   // copied.
   for (uint32_t row = 0; row < height; ++row)
      std::memcpy(static_cast<char*>(pixels->getPixels()) + size_t(row) * size_t(pixels->getStride()),
                  static_cast<const char*>(rep->getBuffer()) + size_t(row) * still.getRowBytes(), size_t(width) * 4);
   return image;
}

void ProjectViewBase::saveProjectThumbnail(const Zb::Image::Surface& still, const LightweightString<wchar_t>& path)
{
   // Deleted first, so that a still that cannot be converted does not leave the previous picture
   // in place.
   OS()->fileMgr()->deleteFile(path);
   if (const Zb::Ptr<iHostImage> image = stillAsImage(still))
      OS()->imageManager()->saveImage(image, path, 0);
}

void ProjectViewBase::handOverThumbnail()
{
   // Must run while the project is still the current one and its viewers are open, since the
   // cookie and the still are both read from that state.
   const Cookie project = EditManager::getCurrentProjectID();
   if (project.isNull() || project.kind() == Cookie::eInvalid || EditManager::inLobby())
      return;
   const Zb::Image::Surface still = grabViewerImage();
   if (still.valid()) {
      ProjectThumbManager::instance().addThumb(project, still);
      return;
   }
   // Nothing in the viewers yet (a new project): the view as the user leaves it stands for
   // the project, so that its tile shows a picture rather than none.
   ProjectThumbManager::instance().addThumb(project, ProjectThumbManager::takeScreenshot());
}

void ProjectViewBase::saveDefaultsForNewProjects()
{
}

bool ProjectViewBase::isProjectExitAllowed()
{
   // Tasks are checked before widgets, so while one is pending no widget is asked. In the lobby
   // the task check is skipped but the widgets are still asked.
   if (!EditManager::inLobby() && projectTaskPending()) {
      // Shows the user the tasks that hold the project open.
      if (ProjectLabel::theOne_)
         ProjectLabel::theOne_->createProjectCard(UIString(LobbyTexts::kBackgroundTasks));
      makeMessage(UIString(LobbyTexts::kTasksMustFinish));
      return false;
   }
   return !anyWidgetRefuses(glib_rootcanvas());
}

// Ids are not restarted, so a record the command map still holds from before finds no executor and
// cannot reach a command registered later.
void ProjectViewBase::clearRegistrations()
{
   creators().clear();
   commands().clear();
}
