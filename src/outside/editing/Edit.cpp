#include "outside/editing/Edit.h"

Edit::Edit(const Cookie& cookie)
   : cookie_(cookie)
{
}

Edit::~Edit() = default;

EditPtr::EditPtr() = default;

EditPtr::EditPtr(const Zb::Ptr<Edit>& edit)
   : edit_(edit)
{
}

EditPtr::EditPtr(const EditPtr& other) = default;

EditPtr& EditPtr::operator=(const EditPtr& other) = default;

EditPtr::~EditPtr() = default;
