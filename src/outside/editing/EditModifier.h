#pragma once

#include "OS/LightweightString.h"
#include "outside/editing/Edit.h"

#include <thread>

// Holds an edit open for changes, under a name that tags the changes. An empty modifier
// holds no edit (the edit could not be made or opened). While a modifier holds an edit, the
// modifications recorded for that edit on the modifier's thread without a tag of their own
// carry the name of the latest such modifier (Edit::getModifierTag).
class EditModifier
{
public:
   EditModifier() = default;
   EditModifier(const EditPtr& edit, const LightweightString<wchar_t>& name) : edit_(edit), name_(name) { open(); }
   EditModifier(const EditModifier& other) : edit_(other.edit_), name_(other.name_) { open(); }
   EditModifier& operator=(const EditModifier& other)
   {
      if (this != &other) {
         close();
         edit_ = other.edit_;
         name_ = other.name_;
         open();
      }
      return *this;
   }
   ~EditModifier() { close(); }

   explicit operator bool() const { return bool(edit_); }
   const EditPtr& getEdit() const { return edit_; }
   Edit* operator->() const { return edit_.get(); }
   const LightweightString<wchar_t>& getName() const { return name_; }

private:
   void open()
   {
      if (edit_)
         thread_ = edit_->openModifier(name_);
   }
   void close()
   {
      if (edit_)
         edit_->closeModifier(name_, thread_);
   }

   EditPtr edit_;
   LightweightString<wchar_t> name_;
   std::thread::id thread_;
};
