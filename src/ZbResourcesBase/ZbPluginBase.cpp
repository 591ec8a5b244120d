#include "ZbResourcesBase/ZbPluginBase.h"

#include "OS/Ptr.h"
#include "OS/iObject.h"

void ZbPluginBase::closedown()
{
   // Taken out first, so that a component's destructor that reaches this module again finds
   // an empty list.
   Vector<ZbComponentBase*> components;
   components.consume(components_);
   for (unsigned i = components.size(); i-- > 0;) {
      ZbComponentBase* component = components[i];
      if (auto* counted = dynamic_cast<Zb::InternalRefCount*>(component))
         Zb::Ptr<Zb::InternalRefCount> last(counted); // the last holder deletes it
      else
         delete component;
   }
}
