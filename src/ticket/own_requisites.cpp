/*
 * Keeps the process-wide requisites source as a pointer that is never null, starting at a source
 * of empty texts.
 */
#include "ticket/own_requisites.h"

namespace {

class TNoRequisites final : public IOwnRequisites {
public:
    QString Requisites() const override { return QString(); }
    QString Requisites2() const override { return QString(); }
    QString LocalComment() const override { return QString(); }
};

const TNoRequisites kNoRequisites;
const IOwnRequisites* gSource = &kNoRequisites;

} // namespace

const IOwnRequisites& OwnRequisitesSource()
{
    return *gSource;
}

void SetOwnRequisitesSource(const IOwnRequisites* source)
{
    // Null restores the empty source, which keeps the dereference in OwnRequisitesSource valid.
    gSource = source ? source : &kNoRequisites;
}
