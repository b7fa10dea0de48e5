#pragma once
// What happens to a dealer's calls and talks when his connection ends, by a logoff or a drop: his
// running talks end with a connection-lost record and a hang-up to the other side, the calls he
// placed stop ringing, and calls ringing at him ring on elsewhere or, with nobody left, end refused.

class TServerSession;

void EndCallsOf(TServerSession& session);
