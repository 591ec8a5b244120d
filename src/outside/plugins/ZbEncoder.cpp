/*
 * Hands the encoder's name, kind and resource type to the resource base.
 */
#include "outside/plugins/ZbEncoder.h"

ZbEncoder::ZbEncoder(const LightweightString<char>& name)
   : ZbResourceTypeBase(name, kKind, kResourceType)
{
}

ZbEncoder::~ZbEncoder() = default;
