#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "Zb/Notifier.h"
#include "outside/tutorials/Tutorial.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// The store of tutorials: one JSON file per tutorial, named by the tutorial's id, in the
// "Tutorials" folder of the user data folder (beside the sandbox media), read at the first
// use. Ids are numbers given out by the store; a file's own contents never name a path.
//
// The notifier issues, with the tutorial concerned as payload (NotifyMsg::getData<Tutorial>)
// and the code as both the message type and the message name: kAdded (10), kChanged (11),
// kDeleted (12). A listener of the general type hears all three and reads the code from the
// name (noticeCode). Notices are issued on the calling thread, after the store has changed.
// User-interface thread.
class TUTORIALS_API TutorialsManager
{
public:
   enum eNotice
   {
      kAdded = 10,
      kChanged = 11,
      kDeleted = 12
   };

   static TutorialsManager& instance();

   // Category name to its tutorials, in the order they were read or made.
   std::map<LightweightString<wchar_t>, std::vector<Zb::Ptr<Tutorial>>> categories_;
   GenericNotifier<NotifyMsg> notifier_;

   std::vector<Zb::Ptr<Tutorial>> getCategoryContents(const LightweightString<wchar_t>& category) const;
   // Null when no tutorial has that id.
   Zb::Ptr<Tutorial> getTutorial(const LightweightString<wchar_t>& id) const;
   // The folder of the tutorial files and the sandbox media; ends with a separator.
   static LightweightString<wchar_t> getLocation();
   // A new, empty tutorial with the next free id, saved and announced (kAdded): ids run from
   // 1 to 999999999 and then from 1 again, passing over those of the store and of any file in
   // the folder, whose file is never overwritten. Null (and nothing made) for an empty name or
   // category, or when its file cannot be written.
   Zb::Ptr<Tutorial> createTutorial(const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& category);
   // Removes a stored tutorial and its file, then announces it (kDeleted); false for one the
   // store does not hold.
   bool deleteTutorial(const Zb::Ptr<Tutorial>& tutorial);
   // A deep copy (own phases and components) with the same id, not in the store.
   Zb::Ptr<Tutorial> clone(const Zb::Ptr<Tutorial>& tutorial) const;
   // Writes the tutorial's file whole; the stored tutorial of its id becomes this one (moving
   // category when its category changed), announced with kChanged. False, and the old file
   // and the store unchanged, when it cannot be written or has no id of the store.
   bool save(const Zb::Ptr<Tutorial>& tutorial);
   // Forgets every tutorial and reads the folder again; no notices.
   void reload();

   // The tutorials installed with the program: "Tutorials" in its resources folder.
   static LightweightString<wchar_t> getInstalledLocation();
   // Gives a store that was never made the tutorials of `folder` (the installed ones): when
   // the store's folder does not exist, each file there named by a store id that reads as a
   // tutorial is copied into it as it is, and the store reads its folder again (no notices;
   // meant for start-up). A store that exists, even empty, is left alone, so a tutorial the
   // person deleted stays deleted and one saved from the builder is kept; the installed files
   // are never written. The number of tutorials installed.
   unsigned install(const LightweightString<wchar_t>& folder);

   // The code of a notice heard through a general-type listener; 0 for another message.
   static int noticeCode(const NotifyMsg& msg);

   // The file format. A tutorial as its file's text, and a file's text as a tutorial (its
   // id given by the caller). Null, with a log line naming `source`, for text over kMaxFileBytes,
   // not JSON, not of the expected types or with more than kMaxPhases phases; a duration or
   // position that is not a finite number, and a negative duration, read as unset.
   static constexpr size_t kMaxFileBytes = 4u << 20;
   static constexpr size_t kMaxPhases = 0xFFFF;
   static std::string toText(const Tutorial& tutorial);
   static Zb::Ptr<Tutorial> fromText(const char* text, size_t length, const LightweightString<wchar_t>& id,
                                     const LightweightString<wchar_t>& source);

private:
   TutorialsManager();
   void load();
   void announce(const Zb::Ptr<Tutorial>& tutorial, int code);
   void removeFromCategories(const Zb::Ptr<Tutorial>& tutorial);
   static LightweightString<wchar_t> pathOf(const LightweightString<wchar_t>& id);
   // The files of a folder named by a store id ("<id>.json"), by number: (id, name).
   static std::vector<std::pair<LightweightString<wchar_t>, LightweightString<wchar_t>>>
   storeFiles(const LightweightString<wchar_t>& folder);
   unsigned nextId_ = 1;
};
