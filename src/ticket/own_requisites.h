#pragma once
// What a new ticket takes from the user's settings: the own settlement requisites and the
// private comment put into every new ticket. The global options of the settings implement it
// (their properties of the same names) and install themselves as the process-wide source.

#include <QString>

class IOwnRequisites {
public:
    virtual ~IOwnRequisites() = default;

    virtual QString Requisites() const = 0;
    virtual QString Requisites2() const = 0;
    virtual QString LocalComment() const = 0;
};

// The source new tickets read when their creator names none. Until one is installed it gives
// empty texts. The source must outlive its installation; main thread only.
const IOwnRequisites& OwnRequisitesSource();
// Null puts the empty source back.
void SetOwnRequisitesSource(const IOwnRequisites* source);
