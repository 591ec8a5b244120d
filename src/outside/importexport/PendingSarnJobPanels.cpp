/*
 * Turns a folder into a JSON object of its three texts and reads such an object back, so the keys
 * must match in both methods.
 */
#include "outside/importexport/MediaSpaceFolder.h"
#include "outside/utility/JSON.h"

LightweightString<wchar_t> MediaSpaceFolder::asJSON() const
{
   JSON::Builder builder;
   builder.startChild("");
   builder.add("uuid", uuid_);
   builder.add("name", name_);
   builder.add("path", path_);
   builder.endChild();
   return builder.getOutput();
}

MediaSpaceFolder MediaSpaceFolder::fromJSON(const LightweightString<wchar_t>& text)
{
   // Empty text names no folder and is not handed to the parser.
   if (text.empty())
      return MediaSpaceFolder();
   const Zb::Ptr<JSON::Element> element = JSON::parse(text);
   if (!element || !element->isObject())
      return MediaSpaceFolder();
   return MediaSpaceFolder(element->getWString("uuid"), element->getWString("name"), element->getWString("path"));
}
