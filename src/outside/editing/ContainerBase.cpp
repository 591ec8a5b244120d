/*
 * Guards the name and the remote id with fieldsLock_, which is separate from the container's
 * shared mutex, so both can be read or set while a ContainerGuard is held.
 */
#include "outside/editing/ContainerBase.h"

LightweightString<wchar_t> ContainerBase::getName() const
{
   CriticalSectionScope hold(fieldsLock_);
   return name_;
}

void ContainerBase::setName(const LightweightString<wchar_t>& name)
{
   CriticalSectionScope hold(fieldsLock_);
   name_ = name;
}

LightweightString<wchar_t> ContainerBase::getRemoteID() const
{
   CriticalSectionScope hold(fieldsLock_);
   return remoteID_;
}

void ContainerBase::setRemoteID(const LightweightString<wchar_t>& id)
{
   CriticalSectionScope hold(fieldsLock_);
   remoteID_ = id;
}
