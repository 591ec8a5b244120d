#include "project/lobby/ProjectDestroyer.h"

void ProjectDestroyer::queryProjectDeletion(const Zb::ProjectSummary&)
{
}

int ProjectDestroyer::handleWarningResponse(const NotifyMsg&)
{
   return 0;
}

void ProjectDestroyer::deleteProject(const Cookie&, const LightweightString<wchar_t>&)
{
}

bool ProjectDestroyer::kill(const Cookie&)
{
   return false;
}

void ProjectDestroyer::removeProjectFolders(const Cookie&)
{
}
