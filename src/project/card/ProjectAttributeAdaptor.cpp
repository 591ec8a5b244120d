/*
 * Converts between the plain string a widget shows and the strp_field form kept in the project
 * options.
 */
#include "project/card/ProjectAttributeAdaptor.h"

#include "outside/editing/EditManager.h"
#include "outside/utility/configb.h"

ProjectAttributeAdaptor::ProjectAttributeAdaptor(const LightweightString<char>& key) : key_(key)
{
}

ProjectAttributeAdaptor::~ProjectAttributeAdaptor() = default;

LightweightString<char> ProjectAttributeAdaptor::getDataValue()
{
   // Read again on each call, so a change made elsewhere to the option is picked up.
   const LightweightString<char> stored = EditManager::ProjOpts().read<LightweightString<char>>(key_);
   return strp_field::parse(stored).getString();
}

bool ProjectAttributeAdaptor::requestSetNewDataValue(const LightweightString<char>& value, DataChangeType)
{
   EditManager::ProjOpts().set(key_, strp_field(value).asStored());
   return true;
}
