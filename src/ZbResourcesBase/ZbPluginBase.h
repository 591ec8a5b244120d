#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "Zb/Vector.h"
#include "ZbResourcesBase/ZbComponentBase.h"

#include <cstdint>

using PluginCategory = uint32_t;

// Base of a plug-in module's one module object, which the module hands to the plug-in
// manager from its exported entry
//    extern "C" bool zbPluginInstance(ZbPluginBase** out);
// (the object's address in *out, the loaded flag as result). The manager calls
// postLoadInitialization after loading the module, walks components_ while the module is
// loaded, and calls preUnloadDeinitialization before unloading it.
class ZbPluginBase
{
public:
   ZbPluginBase(PluginCategory category, const LightweightString<char>& version, const LightweightString<char>& name)
      : category_(category), version_(version), name_(name)
   {
   }
   ZbPluginBase(const ZbPluginBase&) = delete;
   ZbPluginBase& operator=(const ZbPluginBase&) = delete;

   // Closes the module down (its components end), then frees the list.
   virtual ~ZbPluginBase() { closedown(); }

   virtual void postLoadInitialization() {}
   virtual void postEnumerationInitialization() {}
   virtual void preUnloadDeinitialization() {}
   virtual int enable() { return 0; }
   virtual int disable() { return 0; }

   // Ends the life of every listed component, last first, and empties the list; a second
   // call finds nothing to do. A counted component (an iObject) is released rather than
   // deleted, so one still held elsewhere lives on. Belongs to the plug-in framework.
   PLUGINS_API void closedown();

   bool isLoaded() const { return loaded_; }
   bool isEnabled() const { return enabled_; }

   PluginCategory getCategory() const { return category_; }
   // The build's version text, which the program compares with its own.
   const LightweightString<char>& getVersion() const { return version_; }
   const LightweightString<char>& getName() const { return name_; }
   const Vector<ZbComponentBase*>& getComponents() const { return components_; }

protected:
   // Set by the module once postLoadInitialization has completed.
   bool loaded_ = false;
   // The manager's iterators pass over modules that clear it.
   bool enabled_ = true;
   PluginCategory category_;
   LightweightString<char> version_;
   LightweightString<char> name_;
   // Filled by the module (in postLoadInitialization), in registration order.
   Vector<ZbComponentBase*> components_;
};

// The base every module object of the system derives from; it adds nothing.
class ZbDeviceDriverBase : public ZbPluginBase
{
public:
   using ZbPluginBase::ZbPluginBase;
};

// The exported entry of every plug-in module.
using ZbPluginInstanceFunction = bool (*)(ZbPluginBase** out);
