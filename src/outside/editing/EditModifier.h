#pragma once

#include "OS/LightweightString.h"
#include "outside/editing/Edit.h"

// Holds an edit open for changes, under a name that tags the changes. An empty modifier
// holds no edit (the edit could not be made or opened).
class EditModifier
{
public:
   EditModifier() = default;
   EditModifier(const EditPtr& edit, const LightweightString<wchar_t>& name) : edit_(edit), name_(name) {}

   explicit operator bool() const { return bool(edit_); }
   const EditPtr& getEdit() const { return edit_; }
   Edit* operator->() const { return edit_.get(); }
   const LightweightString<wchar_t>& getName() const { return name_; }

private:
   EditPtr edit_;
   LightweightString<wchar_t> name_;
};
