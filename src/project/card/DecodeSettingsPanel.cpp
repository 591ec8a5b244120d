/*
 * Shows the decode parameters of one file reader and writes changed values back to the reader and
 * the project's options. A parameter change only marks the panel as dirty and enables the Apply
 * button; applySettings does the work, called by the button or by the destructor if a change is
 * still waiting.
 */
#include "project/card/DecodeSettingsPanel.h"

#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/media/FileReaders.h"
#include "outside/media/PlayFileCache.h"
#include "outside/media/TransitStatus.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/VerticalScrollingBase.h"
#include "project/texts/CardPageTexts.h"

DecodeSettingsPanel::DecodeSettingsPanel(const InitArgs& args) : StandardPanel(args), reader_(args.reader)
{
   setIdString("DecodeSettingsPanel");
   addStandardWidgets(8);
   const Zb::Rectangle<int> area = getUserArea();
   auto* scrolling = createChild<VerticalScrollingBase>(
      VerticalScrollingBase::InitArgs(width(), area.height(), UifStd::getWidgetGap()), Glob::UserTopLeft(0, 0));
   params_ = UIBuilder::build(reader_->getDecodeParams(), scrolling);
   // The values are restored before the listener is added, so filling them in does not count as a
   // change.
   params_->restoreState(reader_->initDecodeOptionValues(EditManager::ProjOpts()));
   params_->addListener(makeUIThreadCallback(this, &DecodeSettingsPanel::handleParamChange, false));
   scrolling->resize(width(), area.height());
   scrolling->reshape();
   apply_ = getDoItButton();
   apply_->setLabel(UIString(CardPageTexts::kApplyDecodeSettings));
   apply_->resize(UifStd::calcTextWidth(apply_->getLabel().getString()) + 2 * UifStd::getWidgetGap(), apply_->height());
   apply_->setPos(width() - apply_->width(), apply_->ypos());
   apply_->setCallback(WidgetCallback(makeUIThreadCallback(this, &DecodeSettingsPanel::handleApplyPressed, false), {}));
   apply_->setActive(false);
}

DecodeSettingsPanel::~DecodeSettingsPanel()
{
   if (dirty_)
      applySettings();
}

int DecodeSettingsPanel::handleParamChange(const NotifyMsg&)
{
   // Only the first change after an apply goes on; for later ones the button is already active and
   // the action recorded.
   if (dirty_)
      return 0;
   dirty_ = true;
   apply_->setActive(true);
   apply_->redraw();
   GlobManager::instance()->recordAction(44, WidgetPosition());
   return 0;
}

int DecodeSettingsPanel::handleApplyPressed(const NotifyMsg&)
{
   applySettings();
   apply_->setActive(false);
   apply_->redraw();
   return 0;
}

void DecodeSettingsPanel::applySettings()
{
   // Playing stops and the cached files are closed before the reader gets its new values, so
   // nothing opened with the former ones plays on.
   TransitStatus::manager()->stop();
   PlayFileCache::Shared()->closeAll();
   configb values;
   params_->saveState(values);
   reader_->setDecodeOptionValues(values);
   // The project's options stand for the project edit's option block.
   if (!EditManager::getCurrentProjectID().isNull()) {
      configb& options = EditManager::ProjOpts();
      for (int i = 0; i < values.size(); ++i)
         options.set(values.keyAt(i), values.valueAt(i));
      EditManager::saveProjOpts();
   }
   Zb::CurrentProject::outputQualityChange();
   // Keeps the destructor from applying the same values again.
   dirty_ = false;
}
