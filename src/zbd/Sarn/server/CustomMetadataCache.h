#pragma once

#include "OS/LightweightString.h"
#include "zbd/Sarn/server/SarnTemplate.h"

#include <map>
#include <mutex>

namespace ZbSarn {

class Server;

// The server's custom-metadata configurations by name, with the database keys of their
// fields and the name of the default one. Fetched while connected and kept in
// "CustomMetadata.json" of the server's space, from which they are read while not
// connected.
//
// The map handed out is live: a rebuild on one thread while another reads it is the
// callers' to avoid. The rebuild, the database keys and the default name are guarded.
class CustomMetadataCache
{
public:
   // Who asks, which decides where the configurations come from and which are available.
   struct Source
   {
      bool connected = false;
      LightweightString<wchar_t> instanceID; // the server's, naming the folder of its file
      LightweightString<wchar_t> userName;   // a member of a configuration may use it
   };

   // server: the REST client the configurations are fetched through.
   explicit CustomMetadataCache(Server& server);

   // The cached configurations unless refresh is set or none are cached; else rebuilt.
   const std::map<LightweightString<wchar_t>, Template>& get(bool refresh, const Source& source);
   // The name of the default configuration; empty when none is.
   LightweightString<wchar_t> getDefaultConfiguration() const;
   // The server's database key ("db_key") of a custom attribute's key; empty when none.
   LightweightString<char> getDbKey(const LightweightString<char>& key) const;
   // Forgets the configurations and the default name; the database keys stay until the next
   // rebuild.
   void clear();

private:
   Server& server_;
   std::map<LightweightString<wchar_t>, Template> configurations_;
   std::map<LightweightString<char>, LightweightString<char>> dbKeys_;
   LightweightString<wchar_t> defaultConfiguration_;
   mutable std::mutex lock_; // guards the rebuild, dbKeys_ and defaultConfiguration_
};

} // namespace ZbSarn
