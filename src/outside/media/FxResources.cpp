#include "outside/media/FxResources.h"

#include "outside/utility/Journal.h"

namespace Zb {
namespace FxResources {

void Manager::startup(bool flag)
{
   Journal::record("Zb::FxResources::Manager::startup", {flag ? "true" : "false"});
}

} // namespace FxResources
} // namespace Zb
