#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

#include <cstdint>

// An open edit of the editing engine.
class EDITING_API Edit : public iObject
{
public:
   explicit Edit(const Cookie& cookie);
   ~Edit() override;

   const Cookie& getCookie() const { return cookie_; }

private:
   Cookie cookie_;
};

// How an edit is opened.
enum eOpenFlags : uint32_t
{
   eOpenNormal = 0
};

// A counted handle on an open edit; the last handle closes the edit. An empty handle
// stands for an edit that could not be opened.
class EDITING_API EditPtr
{
public:
   EditPtr();
   explicit EditPtr(const Zb::Ptr<Edit>& edit);
   EditPtr(const EditPtr& other);
   EditPtr& operator=(const EditPtr& other);
   ~EditPtr();

   bool isNull() const { return !edit_; }
   explicit operator bool() const { return bool(edit_); }
   Edit* get() const { return edit_.get(); }
   Edit* operator->() const { return edit_.get(); }

private:
   Zb::Ptr<Edit> edit_;
};
