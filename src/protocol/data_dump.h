#pragma once
// The body text of a message in the debug trace, per command and direction.

#include "protocol/data.h"

#include <QString>

// `header` is in native order for both directions; `body` holds `length` bytes as they travel
// (after inflation for a received message). A received list is dumped before validation, so its
// envelope is read big-endian. Bodies of the wrong size, failed replies and commands without a
// text of their own show as ANSI text. Never reads outside the body.
QString DumpBody(bool incoming, const TChatMsgHdr& header, const char* body, int length);

// A ticket-change text ('T' and 't' messages) as "tag: old->new, ..."; the text unchanged when
// it is not such a list.
QString DumpChangeList(const QString& text);
