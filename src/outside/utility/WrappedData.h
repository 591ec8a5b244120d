#pragma once

#include "OS/iObject.h"

// A counted copy of a plain value, to travel as the payload of a message.
template <class T>
class WrappedData : public iObject
{
public:
   explicit WrappedData(const T& data) : data_(data) {}
   ~WrappedData() override = default;

   const T& get() const { return data_; }

private:
   T data_;
};
