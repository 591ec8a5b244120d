/*
 * Lays out one text box per parameter and moves text between those boxes and a configb block.
 * build fills a Params object whose rows pair each parameter with its box. The panel can delete
 * boxes while Params lives on, so saving and restoring go through live before touching one. Typing
 * in a box reaches handleTyped, which passes the message to each listener.
 */
#include "outside/editorpanels/UIBuilder.h"

#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/StringConversion.h"

UIBuilder::Params::~Params() = default;

TextBox* UIBuilder::Params::live(const Row& row) const
{
   // The pointer check comes first, so idStamp is not called on a deleted box. The stamp then
   // rejects a newer glob that took over the same address.
   return is_good_glob_ptr(row.box) && row.box->idStamp() == row.stamp ? row.box : nullptr;
}

void UIBuilder::Params::restoreState(const configb& values)
{
   for (const Row& row : rows_) {
      const int index = values.in(row.param->getID());
      if (TextBox* box = live(row); box && index >= 0)
         box->setString(UIString(fromUTF8(values.valueAt(index))));
   }
}

void UIBuilder::Params::saveState(configb& values) const
{
   for (const Row& row : rows_)
      if (TextBox* box = live(row))
         values.set(row.param->getID(), toUTF8(box->getString()));
}

void UIBuilder::Params::addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
{
   // Null callbacks are dropped here, which lets handleTyped call each entry untested.
   if (callback)
      listeners_.push_back(callback);
}

int UIBuilder::Params::handleTyped(const NotifyMsg& message)
{
   // A listener may drop the last hold on this set: keep the list alive through the calls.
   const auto listeners = listeners_;
   for (const auto& listener : listeners)
      listener->execute(message);
   return 0;
}

Zb::Ptr<UIBuilder::Params> UIBuilder::build(const LightweightVector<Zb::Ptr<GenericParam::iParam>>& parameters, Glob* panel)
{
   Zb::Ptr<Params> params(new Params);
   // Without a panel the caller still gets a usable object; having no rows, it saves and restores
   // nothing.
   if (!panel)
      return params;
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const Zb::Rectangle<int> area = panel->getUserArea();
   // y grows upwards, so rows are placed down from y1. With y1 100, rows of 20 and a gap of 4, the
   // boxes sit at 80, 56 and 32.
   int top = area.y1;
   for (const Zb::Ptr<GenericParam::iParam>& param : parameters) {
      GlobCreationInfo info(area.width(), row);
      auto* box = panel->createChild<TextBox>(info);
      box->setPos(area.x0, top - row);
      top -= row + gap;
      box->setIdString(param->getID());
      box->setGhostLabel(param->getLegend());
      box->setString(UIString(param->getValueAsString()));
      // Attached after setString, so the initial text is not reported to listeners as typing.
      box->setCallback(TextBox::eTyped,
                       WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Params, NotifyMsg, int>(
                                         params.get(), &Params::handleTyped)),
                                      param->getID()));
      params->rows_.push_back({param, box, box->idStamp()});
   }
   return params;
}
