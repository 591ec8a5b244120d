/*
 * Builds a centred panel measured in row heights, so its size follows the interface's rows, and
 * keeps the project's cookie for callers to read back through getProject().
 */
#include "outside/editorpanels/EditRecoveryPanel.h"

#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"

EditRecoveryPanel::InitArgs::InitArgs(const Cookie& p)
   : StandardPanel::InitArgs(20 * UifStd::getRowHeight(), 12 * UifStd::getRowHeight()), project(p)
{
   placement = Glob::Centre(0, 0, 2);
}

EditRecoveryPanel::EditRecoveryPanel(const InitArgs& args) : StandardPanel(args), project_(args.project)
{
   setIdString("EditRecoveryPanel");
   Journal::record("EditRecoveryPanel", {args.project.asString().c_str()});
}

EditRecoveryPanel::~EditRecoveryPanel() = default;
