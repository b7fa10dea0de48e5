#pragma once
// The body text of a message in the debug trace, per command and direction.

#include "protocol/data.h"

#include <QString>

// `header` is in native order for both directions; `body` holds `length` bytes as they travel
// (after inflation for a received message).
QString DumpBody(bool incoming, const TChatMsgHdr& header, const char* body, int length);
