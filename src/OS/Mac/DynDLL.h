#pragma once

#include "OS/LightweightString.h"
#include "OS/iDLL.h"

using CFBundleRef = struct __CFBundle*;

// A dynamic library loaded with the dynamic loader, or failing that a bundle. Holds at most
// one of the two and lets go of it when destroyed.
class DynDLL : public iDLL
{
public:
   // Prints the loader's error when neither a library nor a bundle could be opened; the
   // object is then not valid().
   explicit DynDLL(const LightweightString<wchar_t>& fileName);
   ~DynDLL() override;
   DynDLL(const DynDLL&) = delete;
   DynDLL& operator=(const DynDLL&) = delete;

   LightweightString<wchar_t> getFilename() const override;
   bool valid() const override;
   bool containsFunction(LightweightString<char> name) const override;
   void* getFunction(LightweightString<char> name) const override;
   bool containsResource(LightweightString<wchar_t> type, LightweightString<wchar_t> name) const override;
   // Resource "#<id>" of the given four-letter type from the bundle's resource file; empty
   // when any step fails.
   ResourceBuffer getResource(LightweightString<wchar_t> type, LightweightString<wchar_t> name) const override;

private:
   LightweightString<wchar_t> fileName_;
   void* library_ = nullptr;
   CFBundleRef bundle_ = nullptr;
};
