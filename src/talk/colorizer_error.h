#pragma once
// The colorizer's error: a role or scheme that is not there, or a role registered twice.

#include "diag/error.h"

KOVI_DECLARE_ERROR(EKoviChatColorizerError, EKoviError);
