/*
 * Selects the effect's technique if one is named, then applies the parameter values in order.
 */
#include "OS/GraphicPrimitives.h"
#include "OS/iShaderEffect.h"

void ShaderTechnique::setupShader()
{
   if (!effect)
      return;
   if (!techniqueName.empty())
      effect->setTechnique(techniqueName);
   for (const Zb::Ptr<iShaderParamValue>& value : parameterValues)
      value->applyTo(effect);
}
