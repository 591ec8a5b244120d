#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "outside/editing/Edit.h"
#include "outside/importexport/FileWriterParams.h"
#include "outside/utility/LoggerHandle.h"

// Renders edits to proxy media files.
class IMPORTEXPORT_API ProxyTask
{
public:
   // The proxy parameters of edit: file type "proxy", the edit's source frame rate. Recorded
   // as "ProxyTask::getProxyParams" with the edit's cookie.
   static void getProxyParams(const EditPtr& edit, Zb::FileWriterParams& params);

   // Renders edit to the file path (replacing it): a text file naming the edit, its
   // length and the parameters. Reports progress 0 and then 1 to log. Recorded as
   // "ProxyTask::renderToFile" with the edit's cookie and the path. 1 on success; 0 for an
   // empty edit, a file that cannot be written, or a failure asked for by failNextRenders.
   static int renderToFile(const EditPtr& edit, const Zb::FileWriterParams& params,
                           const LightweightString<wchar_t>& path, const LoggerHandle& log);

   // The next count renders fail (writing nothing); 0 cancels.
   static void failNextRenders(unsigned count);
};
