#pragma once
// The settings' own error: a settings file that cannot be read, converted or written.

#include "diag/error.h"

KOVI_DECLARE_ERROR(EKoviChatSettingsError, EKoviError);
