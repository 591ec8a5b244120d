/*
 * Delivers notices to registered callbacks by message type, and keeps the current project's
 * options as one block in memory with a text file behind it. The notifier and the block are each
 * made on first use and shared from then on. The options file is located through the current
 * project's folder at each call, so saving has to come before a change of folder and loading after
 * it. No lock guards the option block here.
 */
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "Zb/Notifier.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/utility/FileData.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/StringConversion.h"

#include <mutex>
#include <string>

namespace {

GenericNotifier<NotifyMsg>& notifier()
{
   static GenericNotifier<NotifyMsg>* engine = new GenericNotifier<NotifyMsg>; // lives for the process
   return *engine;
}

configb& options()
{
   static configb* block = new configb; // lives for the process
   return *block;
}

LightweightString<wchar_t> optionsFile()
{
   return joinPaths(Zb::CurrentProject::getFolder(), L"ProjectOptions.txt");
}

// One "key=value" line per entry; '\\', '\n' and '=' in keys escaped.
std::string escape(const LightweightString<char>& text)
{
   std::string out;
   for (const char* c = text.c_str(); *c; ++c) {
      if (*c == '\\' || *c == '=')
         out += '\\', out += *c;
      else if (*c == '\n')
         out += "\\n";
      else
         out += *c;
   }
   return out;
}

} // namespace

// Set while static objects are initialised, so a static initialiser in another source file may run
// first and still read 0 here.
const int EditManager::projExitMsgType_ = NotifyMsgTypeDictionary::instance().getType("EditManager::ProjectExit");
const int EditManager::projChangedMsgType_ = NotifyMsgTypeDictionary::instance().getType("EditManager::ProjectChanged");
const int EditManager::editModifiedMsgType_ = NotifyMsgTypeDictionary::instance().getType("EditManager::EditModified");
const int EditManager::editStoredMsgType_ = NotifyMsgTypeDictionary::instance().getType("EditManager::EditStored");
const int EditManager::editAlteredMsgType_ = NotifyMsgTypeDictionary::instance().getType("EditManager::EditAltered");

Zb::Ptr<Zb::Guard> EditManager::registerNotification(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback, int messageType)
{
   return notifier().addListener(callback, messageType);
}

void EditManager::issueNotification(const NotifyMsg& message, int messageType)
{
   notifier().issueNotification(message, messageType);
}

configb& EditManager::ProjOpts()
{
   return options();
}

bool EditManager::saveProjOpts()
{
   // Nothing to keep, and no file to bring up to date: no file is made.
   const LightweightString<wchar_t> folder = Zb::CurrentProject::getFolder();
   // Once a file exists it is rewritten even for an empty block, so that removed options do not
   // return at the next load.
   if (folder.empty() || (options().size() == 0 && !OS()->fileMgr()->fileExists(optionsFile())))
      return true;
   std::string text;
   const configb& block = options();
   for (int i = 0; i < block.size(); ++i)
      text += escape(block.keyAt(i)) + "=" + escape(block.valueAt(i)) + "\n";
   return saveFile(optionsFile(), text.data(), unsigned(text.size()));
}

void EditManager::loadProjOpts()
{
   configb fresh;
   if (const Zb::Ptr<iMemHolder> file = loadStoredFile(optionsFile(), StoredFile::eSetting)) {
      const std::string text(static_cast<const char*>(file->getBuffer()), file->getUsed());
      std::string key, value;
      std::string* into = &key;
      for (size_t i = 0; i < text.size(); ++i) {
         const char c = text[i];
         // Undoes escape: key "a=b" with value "c" is stored as a\=b=c, where the backslash makes
         // the first '=' part of the key and the second, bare one starts the value.
         if (c == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            *into += next == 'n' ? '\n' : next;
         } else if (c == '=' && into == &key) {
            into = &value;
         } else if (c == '\n') {
            // An entry is taken at its newline, so a last line without one is dropped, as is an
            // empty key.
            if (!key.empty())
               fresh.set(key.c_str(), value.c_str());
            key.clear();
            value.clear();
            into = &key;
         } else {
            *into += c;
         }
      }
   }
   // Replaced whole, so no option of the previous project stays behind; with no file the block
   // ends up empty.
   options() = fresh;
}
