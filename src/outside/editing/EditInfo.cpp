/*
 * Opens the edit through EditManager and copies its log type and state bits; a failed open leaves
 * the defaults.
 */
#include "outside/editing/EditInfo.h"

#include "outside/editing/EditManager.h"

EditInfo::EditInfo(const Cookie& cookie)
{
   const EditPtr edit = EditManager::openEdit(cookie);
   if (!edit)
      return;
   valid_ = true;
   logType_ = edit->getLogType();
   flags_ = (edit->isStill() ? uint32_t(eImage) : 0) | (edit->isHidden() ? uint32_t(eHidden) : 0) |
            (edit->isTemporary() ? uint32_t(eTemporary) : 0);
}
