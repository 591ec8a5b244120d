#pragma once

#include "platform/CoreMedia/CMBase.h"
#include "platform/CoreMedia/CMBlockBuffer.h"
#include "platform/CoreMedia/CMFormatDescription.h"
#include "platform/CoreMedia/CMSampleBuffer.h"
#include "platform/CoreMedia/CMTime.h"
