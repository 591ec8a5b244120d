#pragma once

#include "OS/LightweightString.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"

#include <map>
#include <mutex>
#include <string>

// One tutorial of the store: its id and its title.
class PROJECT_API Tutorial : public iObject
{
public:
   Tutorial(const LightweightString<wchar_t>& id, const LightweightString<wchar_t>& title) : id_(id), title_(title) {}

   const LightweightString<wchar_t>& getID() const { return id_; }
   const LightweightString<wchar_t>& getTitle() const { return title_; }

private:
   LightweightString<wchar_t> id_;
   LightweightString<wchar_t> title_;
};

// The store of tutorials, by id. Any thread.
class PROJECT_API TutorialsManager
{
public:
   // The tutorial of id, or null when the store does not know it.
   static Zb::Ptr<Tutorial> getTutorial(const LightweightString<wchar_t>& id);
   // Adds a tutorial to the store, replacing one of the same id.
   static void addTutorial(const Zb::Ptr<Tutorial>& tutorial);

private:
   static std::mutex& lock();
   static std::map<std::wstring, Zb::Ptr<Tutorial>>& store();
};
