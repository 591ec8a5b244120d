#pragma once

#include "OS/LightweightString.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "Zb/LightweightVector.h"
#include "ZbResourcesBase/iParam.h"
#include "outside/utility/configb.h"

#include <cstdint>

namespace Zb {

// A reader of one kind of media file, with the decode parameters it offers. Functional:
// the decode values are kept by the reader; the project options hold the values saved with
// the project under the reader's own keys.
class MEDIA_API FileReaderResource
{
public:
   using Params = LightweightVector<Zb::Ptr<GenericParam::iParam>>;

   FileReaderResource(const LightweightString<char>& name, const Params& params);
   virtual ~FileReaderResource();

   // The reader's name, UTF-8.
   const LightweightString<char>& getName() const { return name_; }
   // The parameters of its decoding; empty for a reader without any.
   Params getDecodeParams() const { return params_; }
   // The current decode values: each parameter's id with its value, taken from the project
   // options where they hold the id, else from the parameter.
   configb initDecodeOptionValues(const configb& projectOptions) const;
   // Takes new decode values: the parameters with those ids take them (recorded
   // "Zb::FileReaderResource::setDecodeOptionValues" with the reader's name and the pairs).
   void setDecodeOptionValues(const configb& values);

private:
   LightweightString<char> name_;
   Params params_;
};

// The editor's registry of file readers, in registration order.
class MEDIA_API FileReaderInfo
{
public:
   static uint8_t getNumFileReaders();
   // Null past the end.
   static FileReaderResource* getFileReaders(uint8_t index);
   // Adds a reader that outlives its registration; a reader already listed is not added again.
   static void registerFileReader(FileReaderResource* reader);
   static void unregisterFileReader(FileReaderResource* reader);
};

} // namespace Zb
