/*
 * Holds the process-wide list of file readers and moves decode values between a reader's
 * parameters and option sets. The list stores plain pointers it does not own, and its mutex guards
 * the list alone, not the readers. Decode values are first gathered from the project options or
 * the parameters, then handed back to be set on the parameters.
 */
#include "outside/media/FileReaders.h"

#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace Zb {

namespace {

struct Registry
{
   std::mutex lock;
   std::vector<FileReaderResource*> readers;
};

Registry& registry()
{
   static Registry* const instance = new Registry;
   return *instance;
}

} // namespace

FileReaderResource::FileReaderResource(const LightweightString<char>& name, const Params& params)
   : name_(name), params_(params)
{
}

FileReaderResource::~FileReaderResource() = default;

configb FileReaderResource::initDecodeOptionValues(const configb& projectOptions) const
{
   configb values;
   for (const Zb::Ptr<GenericParam::iParam>& param : params_) {
      const LightweightString<char> id = param->getID();
      const int stored = projectOptions.in(id);
      // A negative index means the project options lack the id. A value stored there wins over the
      // parameter's own, even when it is empty text.
      values.set(id, stored >= 0 ? projectOptions.valueAt(stored) : toUTF8(param->getValueAsString()));
   }
   return values;
}

// Walks the reader's parameters rather than the given values, so ids the reader does not know are
// ignored and parameters without a value keep theirs. The journal line is written even when
// nothing matched, then with the name alone.
void FileReaderResource::setDecodeOptionValues(const configb& values)
{
   std::vector<std::string> args{name_.c_str()};
   for (const Zb::Ptr<GenericParam::iParam>& param : params_) {
      const int index = values.in(param->getID());
      if (index < 0)
         continue;
      param->setValueFromString(fromUTF8(values.valueAt(index)));
      args.push_back(std::string(param->getID().c_str()) + "=" + values.valueAt(index).c_str());
   }
   Journal::record("Zb::FileReaderResource::setDecodeOptionValues", args);
}

uint8_t FileReaderInfo::getNumFileReaders()
{
   Registry& r = registry();
   std::lock_guard<std::mutex> hold(r.lock);
   // Capped before the cast: 300 readers would otherwise wrap to 44.
   return uint8_t(std::min<size_t>(r.readers.size(), 255));
}

FileReaderResource* FileReaderInfo::getFileReaders(uint8_t index)
{
   Registry& r = registry();
   std::lock_guard<std::mutex> hold(r.lock);
   // The count and this lookup lock separately, so a loop over the readers can meet null if one is
   // unregistered in between.
   return index < r.readers.size() ? r.readers[index] : nullptr;
}

void FileReaderInfo::registerFileReader(FileReaderResource* reader)
{
   Registry& r = registry();
   std::lock_guard<std::mutex> hold(r.lock);
   if (reader && std::find(r.readers.begin(), r.readers.end(), reader) == r.readers.end())
      r.readers.push_back(reader);
}

void FileReaderInfo::unregisterFileReader(FileReaderResource* reader)
{
   Registry& r = registry();
   std::lock_guard<std::mutex> hold(r.lock);
   // Later readers move down one index; a pointer that is not listed changes nothing, and the
   // reader itself is not deleted.
   r.readers.erase(std::remove(r.readers.begin(), r.readers.end(), reader), r.readers.end());
}

} // namespace Zb
