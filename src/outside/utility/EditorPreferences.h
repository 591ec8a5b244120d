#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "Zb/Notifier.h"
#include "Zb/CriticalSection.h"
#include "Zb/NotifyMsg.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The editor preferences: text values by key (a category, " : " and a name, such as
// "UI : Window Arrangement"), read typed with a default and written typed. One store per
// process (prefs()), kept in "Preferences/EditorPreferences.json" of the user data folder:
// loaded on first use, and the file is rewritten after every change, so a preference
// survives a crash of the editor.
//
// Integers are decimal text; a stored text that is not a whole number reads as the default.
// Booleans are stored "true" or "false"; "true", "yes", "on" and non-zero numbers read as
// true, "false", "no", "off" and 0 as false (letter case ignored), anything else as the
// default. Texts are stored as UTF-8.
//
// Listeners: addListener registers for one key's notifications. setPreference only stores;
// setSharedPreference stores and then notifies the key's listeners, on the calling thread,
// with a NotifyMsg named by the key (see Zb/Notifier.h for the listener list's guarantees).
//
// Safe from any thread; every operation holds the store's lock (not while notifying).
class UTILITY_API EditorPreferences
{
public:
   using Key = LightweightString<char>;
   using WString = LightweightString<wchar_t>;

   EditorPreferences();
   ~EditorPreferences();
   EditorPreferences(const EditorPreferences&) = delete;
   EditorPreferences& operator=(const EditorPreferences&) = delete;

   bool getPreference(const Key& key, bool defaultValue) const;
   int getPreference(const Key& key, int defaultValue) const;
   WString getPreference(const Key& key, const WString& defaultValue) const;
   // A literal default would otherwise pick the bool overload.
   WString getPreference(const Key& key, const wchar_t* defaultValue) const;
   LightweightString<char> getPreference(const Key& key, const LightweightString<char>& defaultValue) const;
   LightweightString<char> getPreference(const Key& key, const char* defaultValue) const;

   void setPreference(const Key& key, bool value);
   void setPreference(const Key& key, int value);
   void setPreference(const Key& key, const WString& value);
   void setPreference(const Key& key, const wchar_t* value);
   void setPreference(const Key& key, const LightweightString<char>& value);
   void setPreference(const Key& key, const char* value);

   // Whether key has a stored value.
   bool hasPreference(const Key& key) const;
   // Forgets key's value, so reads give their default again; false when there was none.
   bool removePreference(const Key& key);
   // Every stored key with its value text (UTF-8), in key order.
   std::vector<std::pair<Key, LightweightString<char>>> getAVPairs() const;

   // Sets the value, then notifies key's listeners.
   template <class T> void setSharedPreference(const Key& key, const T& value)
   {
      setPreference(key, value);
      notifier_.issueNotification(NotifyMsg(key), makeNotificationType(key));
   }

   // The notification type of key's changes.
   static int makeNotificationType(const Key& key);

   // Registers callback for key's notifications; the registration lasts as long as the guard.
   Zb::Ptr<Zb::Guard> addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback, const Key& key);

   // The preferences file.
   static WString getFilePath();

   // What importFrom takes of a file.
   enum eImportFlags : unsigned
   {
      kImportValues = 1, // its preferences, stored as setPreference stores them
      kImportKeys = 2    // its key bindings, bound through KeybindingManager::bindKey
   };
   // The most bytes a file that importFrom reads may have.
   static constexpr uint64_t kImportLimit = 1024 * 1024;
   // Imports a preferences file of our form (a keyboard set, "*.prefs"): a JSON object whose
   // members are all texts, as the preferences file is kept. A member "Key : <code>" is a key
   // binding: the key code with its modifier bits (decimal, or hexadecimal after "0x") bound to
   // the named command; every other member is a preference. A file that cannot be read, is
   // larger than kImportLimit, or is not of that form (a value that is not a text, a key code
   // that is no number, a binding to no command) is refused whole with a log line: nothing
   // changes and the answer is false. Listeners are not told.
   bool importFrom(const WString& path, unsigned flags);

private:
   using Values = std::map<std::string, std::string>;

   void loadIfNeeded() const;
   bool readText(const Key& key, std::string& text) const;
   void store(const Key& key, const std::string& text);
   void save() const;

   mutable CriticalSection lock_;
   mutable bool loaded_ = false;
   mutable Values values_;
   GenericNotifier<NotifyMsg> notifier_;
};

// The process's editor preferences.
UTILITY_API EditorPreferences& prefs();

// One editor preference seen as a value of type T: read from the preferences at every use
// (the default when unset), written through to them on assignment. A T that is kept as text
// (made from a wide text, giving it back with asString(), such as a point "(x,y)") is stored as
// that text; one whose text reads back unset gives the default.
template <class T> class PrefVal
{
public:
   PrefVal(const EditorPreferences::Key& key, const T& defaultValue) : key_(key), default_(defaultValue) {}

   operator T() const
   {
      if constexpr (requires(const T& v) { v.asString(); }) {
         if (!prefs().hasPreference(key_))
            return default_;
         const T value(prefs().getPreference(key_, default_.asString()));
         if constexpr (requires(const T& v) { v.isSet(); })
            return value.isSet() ? value : default_;
         return value;
      } else {
         return prefs().getPreference(key_, default_);
      }
   }
   PrefVal& operator=(const T& value)
   {
      if constexpr (requires(const T& v) { v.asString(); })
         prefs().setPreference(key_, value.asString());
      else
         prefs().setPreference(key_, value);
      return *this;
   }

private:
   EditorPreferences::Key key_;
   T default_;
};
