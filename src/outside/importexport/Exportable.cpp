/*
 * Defines the exportable interface's destructor and reduces references to their cookies, dropping
 * ranges but keeping duplicates.
 */
#include "outside/importexport/Exportable.h"

iExportable::~iExportable() = default;

std::vector<Cookie> asCookieVec(const std::vector<AssetReference>& references)
{
   std::vector<Cookie> cookies;
   cookies.reserve(references.size());
   for (const AssetReference& reference : references)
      cookies.push_back(reference.cookie);
   return cookies;
}
