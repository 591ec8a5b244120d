/*
 * Builds a Logger from a title, width and position, giving each one a new TaskLog of its own.
 * makeArgs gathers the settings first because the base takes them at construction.
 */
#include "outside/toolkit/CLogger.h"

#include "outside/utility/TaskLog.h"

CLogger::InitArgs CLogger::makeArgs(const UIString& title, int width, const XY<int>& position)
{
   InitArgs args(20, 0, width);
   args.title = title.getString();
   args.log = Zb::Ptr<iTaskLog>(new TaskLog);
   args.placement = GlobPlacement{GlobPlacement::eNone, position.x, position.y, 0};
   return args;
}

CLogger::CLogger(const UIString& title, int width, const XY<int>& position) : Logger(makeArgs(title, width, position))
{
   setIdString("CLogger");
}

CLogger::~CLogger() = default;
