#include "zbd/Sarn/repository/RemoteProjectSpace.h"

#include "zbd/Sarn/server/SarnConnection.h"

#include <set>

namespace ZbSarn {

bool CustomAttribSorter::operator()(const LogAttribute& a, const LogAttribute& b) const
{
   return LightweightString<wchar_t>::icompare(a.getDisplayName().getString().c_str(), b.getDisplayName().getString().c_str()) < 0;
}

RemoteProjectSpace::RemoteProjectSpace() : ZbResourceTypeBase("Sarn::MediaRepository", makeKind("SRMR"), 26)
{
}

std::vector<LogAttribute> RemoteProjectSpace::getCustomLogAttributes() const
{
   std::set<LogAttribute, CustomAttribSorter> fields;
   for (const auto& [name, configuration] : Connection::instance()->getCustomMetadata(false)) {
      fields.insert(configuration.assetFields_.begin(), configuration.assetFields_.end());
      fields.insert(configuration.logFields_.begin(), configuration.logFields_.end());
   }
   return std::vector<LogAttribute>(fields.begin(), fields.end());
}

} // namespace ZbSarn
