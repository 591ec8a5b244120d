#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "Zb/Notifier.h"
#include "misc/IdStamp.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/WidgetPosition.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class TextFile;

// Makes widgets by type name and tells listeners about widgets coming and going. The
// notifier sends a NotifyMsg whose payload is a GlobEvent, on the thread that changed the
// widget (the main thread); register with the dictionary's general type to hear all. It
// also tells of the user's actions (recordAction): the notice "UIAction" with a
// UIActionEvent, on the thread that recorded it.
class TOOLKIT_API GlobManager : public GenericNotifier<NotifyMsg>
{
public:
   // Widget event codes.
   enum eGlobEventType
   {
      eGlobDeleted = 10, // about to go: the widget is still whole
      eGlobCreated = 11,
      eGlobMoved = 12,  // moved or resized
      eGlobChanged = 13 // kept for listeners; this toolkit sends none
   };

   // The payload of a widget event.
   class TOOLKIT_API GlobEvent : public iObject
   {
   public:
      GlobEvent(int type, Glob* glob);
      ~GlobEvent() override;

      int type_;
      Glob* glob_;
      // The widget's stamp, readable after the widget has gone.
      IdStamp stamp_;
   };

   // The payload of a user-interface action.
   class TOOLKIT_API UIActionEvent : public iObject
   {
   public:
      UIActionEvent(int32_t action, const WidgetPosition& position);
      ~UIActionEvent() override;

      int32_t action_;
      WidgetPosition position_;
   };

   using Creator = std::function<Glob*(GlobCreationInfo*)>;

   static GlobManager* instance();

   // Registers a type name's creator; false when the name is empty, the creator is empty, or
   // the name is already registered (the first registration stays). `flag` is kept.
   static bool registerUiComponentType(const LightweightString<char>& name, const Creator& creator, bool flag);
   static bool canCreate(const LightweightString<char>& name);
   // The creator registered for a name; empty when none is.
   static Creator getUiComponentCreator(const LightweightString<char>& name);
   // Registers the creator for a name, replacing one registered before.
   static void replaceUiComponentType(const LightweightString<char>& name, const Creator& creator, bool flag);
   // The registered creator's widget for the record; null when the name is unknown or the
   // creator makes none.
   static Glob* create(const LightweightString<char>& name, GlobCreationInfo& info);
   // The registered creator's widget of that size (0: the creator's choice); null as create.
   static Glob* createGlob(const LightweightString<char>& name, int width, int height);
   // Deletes the widget at the loop's next turn (see requestDeletion).
   static void requestDeletion(Glob* glob);
   // A modal top-level T built from args, placed as `placement` says.
   template <class T, class Args>
   static T* createModal(Args args, const GlobPlacement& placement)
   {
      args.parent = nullptr;
      args.placement = placement;
      T* glob = new T(args);
      markModal(glob);
      return glob;
   }
   // A new T built from args (T's constructor places it).
   template <class T, class Args>
   static T* create(Args& args)
   {
      return new T(args);
   }

   // A new T built from args, made modal: it takes the keyboard focus (journalled
   // "GlobManager::createModal" with its idstring).
   template <class T, class Args>
   static T* createModal(Args& args)
   {
      T* glob = new T(args);
      makeModal(glob);
      return glob;
   }
   static void makeModal(Glob* glob);
   // Marks a modal widget as one that Escape cancels ("poot", as its close would).
   static void markModal(Glob* glob);
   // Where a new top-level widget of that size goes: its bottom-left corner in root
   // coordinates, centred on the root and kept inside it where it fits.
   static XY<int> getPosForGlob(const XY<int>& size);
   // Tells every widget that the user interface changed (a change code, 8: the language);
   // journalled "GlobManager::handleUIChanges" with the code, and each widget is redrawn.
   static void handleUIChanges(int change);

   // Rooms. Dumping is the saving of the windows into a room: off while a room's windows
   // are being made.
   static void setDumpEnable(bool enable);
   static bool isDumpEnabled();
   static bool getDumpEnable() { return isDumpEnabled(); }
   // Whether a room's window came, went, moved or was resized since makeClean.
   static bool anyDirty();
   static void makeClean();
   // Replaces list with the records of the room's windows, oldest first: the top-level,
   // persistable widgets made by type name, each with its type, place and size now.
   static void getDumpableGlobs(std::vector<GlobCreationInfo>& list);
   // Makes the windows of the records by their type names, as top-level widgets.
   static void createGlobs(const std::vector<GlobCreationInfo>& list);
   // Appends the window records of a room text from `line` on (GlobCreationInfo::readAll).
   static void readGlobsFromFile(std::vector<GlobCreationInfo>& list, const TextFile& file, unsigned line);

   // Tells listeners about a widget event (the widgets call it).
   void notify(int type, Glob* glob);

   // Tells listeners that the user did something (the action's code), where it happened;
   // hints and tours follow them. Any thread.
   void recordAction(int32_t action, const WidgetPosition& position);
   // The message type of those notices ("UIAction").
   static int uiActionType();

   // Forgets every registered type (tests).
   static void clearRegistrations();

private:
   GlobManager() = default;
   ~GlobManager() override = default;

   struct Registration
   {
      Creator creator;
      bool flag = false;
   };

   std::mutex registryLock_;
   std::map<std::string, Registration> registry_;
   bool dumpEnabled_ = false;
   bool dirty_ = false;
};
