/*
 * Keeps one process-wide table of creators by type name, makes widgets through it, and tells
 * listeners about widget events and user actions. The functions that touch the table take
 * registryLock_ for that alone, and create lets go of it before running a creator. For rooms,
 * notify raises the dirty flag, getDumpableGlobs turns the live windows into records, and
 * createGlobs makes windows from such records through the same table.
 */
#include "outside/toolkit/GlobManager.h"

#include "outside/toolkit/DialogueRules.h"

#include "outside/toolkit/Glib.h"
#include "outside/utility/Journal.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/GlibState.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/UIChangeListener.h"

#include <algorithm>

#include <string>

namespace {

std::string key(const LightweightString<char>& name)
{
   return std::string(name.c_str(), name.size());
}

// The text both names the message and looks up its type in notify. A code without a case of its
// own, eGlobChanged (13) included, gives "GlobChanged".
const char* messageName(int type)
{
   switch (type) {
   case GlobManager::eGlobDeleted:
      return "GlobDeleted";
   case GlobManager::eGlobCreated:
      return "GlobCreated";
   case GlobManager::eGlobMoved:
      return "GlobMoved";
   default:
      return "GlobChanged";
   }
}

} // namespace

// The stamp is read from the widget here, so glob must be null or still whole when the event is
// made.
GlobManager::GlobEvent::GlobEvent(int type, Glob* glob) : type_(type), glob_(glob), stamp_(glob ? glob->idStamp() : IdStamp())
{
}

GlobManager::GlobEvent::~GlobEvent() = default;

GlobManager::UIActionEvent::UIActionEvent(int32_t action, const WidgetPosition& position) : action_(action), position_(position)
{
}

GlobManager::UIActionEvent::~UIActionEvent() = default;

GlobManager* GlobManager::instance()
{
   // Lives as long as the process: widgets announce themselves up to its very end.
   static GlobManager* manager = new GlobManager;
   return manager;
}

bool GlobManager::registerUiComponentType(const LightweightString<char>& name, const Creator& creator, bool flag)
{
   if (name.empty() || !creator)
      return false;
   GlobManager* self = instance();
   std::lock_guard<std::mutex> hold(self->registryLock_);
   // emplace leaves an entry already there untouched and reports false in second, which becomes
   // the answer for a duplicate name.
   return self->registry_.emplace(key(name), Registration{creator, flag}).second;
}

bool GlobManager::canCreate(const LightweightString<char>& name)
{
   GlobManager* self = instance();
   std::lock_guard<std::mutex> hold(self->registryLock_);
   return self->registry_.count(key(name)) != 0;
}

Glob* GlobManager::createGlob(const LightweightString<char>& name, int width, int height)
{
   // This record ends with the call, so a creator must copy what it wants to keep of it.
   GlobCreationInfo info(width, height);
   return create(name, info);
}

Glob* GlobManager::create(const LightweightString<char>& name, GlobCreationInfo& info)
{
   Creator creator;
   {
      GlobManager* self = instance();
      std::lock_guard<std::mutex> hold(self->registryLock_);
      auto it = self->registry_.find(key(name));
      if (it == self->registry_.end())
         return nullptr;
      // A copy, so that replacing or clearing the registration after the lock is released cannot
      // destroy the function while it runs.
      creator = it->second.creator;
   }
   // Outside the lock: a creator may register further types.
   info.typeName = name;
   return creator(&info);
}

void GlobManager::setDumpEnable(bool enable)
{
   // Only stores the switch: neither notify nor getDumpableGlobs looks at it, so code that saves a
   // room has to ask isDumpEnabled itself.
   instance()->dumpEnabled_ = enable;
}

bool GlobManager::isDumpEnabled()
{
   return instance()->dumpEnabled_;
}

namespace {

bool isRoomWindow(const Glob* glob)
{
   // The type name is required because createGlobs finds the creator by it; a window without one
   // could not be made again from its record.
   return glob && !glob->parent() && glob->isPersistable() && !glob->creationInfo().typeName.empty();
}

} // namespace

bool GlobManager::anyDirty()
{
   return instance()->dirty_;
}

void GlobManager::makeClean()
{
   instance()->dirty_ = false;
}

void GlobManager::getDumpableGlobs(std::vector<GlobCreationInfo>& list)
{
   list.clear();
   // Oldest first, so that createGlobs, which goes through the list from the front, makes the
   // windows in the order they first came.
   canvas_walk_children_oldest_first(glib_rootcanvas(), [&list](Canvas* canvas) {
      const Glob* glob = canvas_to_glob(canvas);
      if (!isRoomWindow(glob))
         return;
      GlobCreationInfo info(glob->creationInfo());
      info.parent = nullptr;
      info.width = glob->width();
      info.height = glob->height();
      // The place is where the window stands now, so the kind must be eNone: keeping eCentre from
      // the creation record would centre the window again and then add x and y as an offset.
      info.placement = GlobPlacement{GlobPlacement::eNone, glob->xpos(), glob->ypos(), 0, nullptr};
      list.push_back(info);
   });
}

void GlobManager::createGlobs(const std::vector<GlobCreationInfo>& list)
{
   for (const GlobCreationInfo& record : list) {
      // A copy, because the list is const while create writes the type name into the record it is
      // given.
      GlobCreationInfo info(record);
      info.parent = nullptr;
      // The result is not looked at: a record whose type is unknown yields null and the loop goes
      // on with the next.
      create(record.typeName, info);
   }
}

void GlobManager::readGlobsFromFile(std::vector<GlobCreationInfo>& list, const TextFile& file, unsigned line)
{
   GlobCreationInfo::readAll(list, file, line);
}

void GlobManager::notify(int type, Glob* glob)
{
   // Set before the listeners run, so one that asks anyDirty already sees this change. Widgets
   // with a parent, and others that are not room windows, are announced without raising the flag.
   if (isRoomWindow(glob))
      dirty_ = true;
   const char* name = messageName(type);
   NotifyMsg message(LightweightString<char>(name), Zb::Ptr<iObject>(new GlobEvent(type, glob)));
   issueNotification(message, NotifyMsgTypeDictionary::instance().getType(LightweightString<char>(name)));
}

void GlobManager::recordAction(int32_t action, const WidgetPosition& position)
{
   const NotifyMsg message(LightweightString<char>("UIAction"), Zb::Ptr<iObject>(new UIActionEvent(action, position)));
   issueNotification(message, uiActionType());
}

int GlobManager::uiActionType()
{
   // Looked up once, on the first call. The initialisation of a local static is thread-safe, which
   // matters because recordAction may come from any thread.
   static const int type = NotifyMsgTypeDictionary::instance().getType(LightweightString<char>("UIAction"));
   return type;
}

void GlobManager::clearRegistrations()
{
   GlobManager* self = instance();
   std::lock_guard<std::mutex> hold(self->registryLock_);
   self->registry_.clear();
}

GlobManager::Creator GlobManager::getUiComponentCreator(const LightweightString<char>& name)
{
   GlobManager* self = instance();
   std::lock_guard<std::mutex> hold(self->registryLock_);
   auto it = self->registry_.find(key(name));
   return it == self->registry_.end() ? Creator() : it->second.creator;
}

void GlobManager::replaceUiComponentType(const LightweightString<char>& name, const Creator& creator, bool flag)
{
   if (name.empty() || !creator)
      return;
   GlobManager* self = instance();
   std::lock_guard<std::mutex> hold(self->registryLock_);
   // Assignment overwrites an earlier entry, where emplace in registerUiComponentType would keep
   // it.
   self->registry_[key(name)] = Registration{creator, flag};
}

XY<int> GlobManager::getPosForGlob(const XY<int>& size)
{
   const Glob* root = GlibState::rootGlob();
   // On a 1920 by 1080 root, a 400 by 300 widget goes to (760, 390). One 2000 wide would get x =
   // -40, which is raised to 0, so it overhangs on the right only.
   return XY<int>(std::max(0, (root->width() - size.x) / 2), std::max(0, (root->height() - size.y) / 2));
}

void GlobManager::makeModal(Glob* glob)
{
   if (!glob)
      return;
   // A widget of its own that took the focus as it was made (a field, a default button) keeps it.
   bool focusInside = false;
   // Climbs from the focused widget through its parents; meeting glob on the way, or at the start,
   // means the focus is already inside it.
   for (const Glob* g = get_kbd_focus(); g && !focusInside; g = g->parent())
      focusInside = g == glob;
   if (!focusInside)
      glob->claimKbdFocus();
   DialogueRules::setCancellable(glob);
   Journal::record("GlobManager::createModal", {std::string(glob->idstring().c_str())});
}

void GlobManager::markModal(Glob* glob)
{
   // Unlike makeModal, this neither moves the keyboard focus nor writes to the journal.
   DialogueRules::setCancellable(glob);
}

void GlobManager::handleUIChanges(int change)
{
   Journal::record("GlobManager::handleUIChanges", {std::to_string(change)});
   canvas_walk_children(glib_rootcanvas(), [change](Canvas* canvas) {
      if (Glob* glob = canvas_to_glob(canvas)) {
         // The listener interface is optional; a widget without it is just redrawn.
         if (auto* listener = dynamic_cast<iUIChangeListener*>(glob))
            listener->handleUIChange(unsigned(change));
         // Comes after the listener so that the drawing shows what it changed. The listener must
         // therefore not delete its own widget.
         glob->redraw();
      }
   });
}

// The leading :: picks the free function; without it the call would find this member again and
// recurse without end.
void GlobManager::requestDeletion(Glob* glob)
{
   ::requestDeletion(glob);
}
