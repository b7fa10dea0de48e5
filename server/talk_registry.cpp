/*
 * Keeps every talk in memory in fTalks, keyed by number. Each change is mirrored into the
 * TDealingStore and marked in fChanges, so list requests can page through the talks changed since
 * a sequence number. Load runs first: it rebuilds the talks from the stored rows, resumes both
 * counters, and marks talks left active as finished. Add numbers new talks, the Store methods
 * append body records, and SetConfirmed and End change a talk's state. Wherever a store error
 * propagates to the caller, the write to the store comes before the in-memory change, so the talk
 * stays as it was.
 */
#include "server/talk_registry.h"

#include "server/party_directory.h"

namespace {

// A party without a user or firm is stored with an empty id.
TDealingStore::TTalkRow Row(const TTalkRegistry::TTalk& talk, int seq)
{
    // Generic, so the same lambda serves both user and firm pointers.
    const auto id = [](const auto* entry) { return entry ? entry->ID : QString(); };
    TDealingStore::TTalkRow row;
    row.No = talk.No;
    row.CallerUser = id(talk.Opening.Caller.User);
    row.CallerFirm = id(talk.Opening.Caller.Firm);
    row.CalleeUser = id(talk.Opening.Callee.User);
    row.CalleeFirm = id(talk.Opening.Callee.Firm);
    row.Subject = talk.Opening.Subject;
    row.Flags = talk.Opening.Flags;
    row.Placed = talk.Opening.Placed;
    row.End = talk.End;
    row.Status = talk.Status;
    row.CallerConfirmed = talk.CallerConfirmed;
    row.CalleeConfirmed = talk.CalleeConfirmed;
    row.Seq = seq;
    return row;
}

} // namespace

// A party with no user gives an empty block.
TCMUserBlock PartyUserBlock(const TTalkParty& party)
{
    if (!party.User)
        return {};
    return {party.User->ID, party.User->Name, party.User->Email};
}

TFirmTable PartyFirm(const TTalkParty& party)
{
    if (!party.Firm)
        return {};
    return {party.Firm->ID, party.Firm->Name, party.Firm->ShortName};
}

void TTalkRegistry::Load(TDealingStore& store, TPartyDirectory& parties, qint64 now, TStoreFailed storeFailed)
{
    fStore = &store;
    fStoreFailed = std::move(storeFailed);
    std::vector<int> running;
    // A row replaces any talk already held under its number.
    store.ForEachTalk([&](TDealingStore::TTalkRow& row) {
        TTalk& talk = fTalks[row.No];
        talk.No = row.No;
        talk.Opening.Caller = {parties.User(row.CallerUser), parties.Firm(row.CallerFirm)};
        talk.Opening.Callee = {parties.User(row.CalleeUser), parties.Firm(row.CalleeFirm)};
        talk.Opening.Subject = row.Subject;
        talk.Opening.Flags = TChatCallFlags(row.Flags);
        talk.Opening.Placed = row.Placed;
        talk.End = row.End;
        talk.Status = row.Status;
        talk.CallerConfirmed = row.CallerConfirmed;
        talk.CalleeConfirmed = row.CalleeConfirmed;
        talk.Body = std::move(row.Body);
        fChanges.Restore(row.No, row.Seq);
        if (talk.Status == kActive)
            running.push_back(row.No);
    });
    fChanges.ContinueFrom(int(store.Counter(TDealingStore::ctTalkSeq)));
    // The next number starts after the larger of the stored counter and the highest loaded talk
    // number. If the counter is 7 but talk 9 was loaded, the next talk is 10.
    fLastNo = std::max(fLastNo, int(store.Counter(TDealingStore::ctTalkNo)));
    if (!fTalks.empty())
        fLastNo = std::max(fLastNo, fTalks.rbegin()->first);
    // All the endings below commit together.
    TDealingStore::TTransaction transaction(store);
    for (const int no : running) {
        // A copy is saved first, so a store error thrown here leaves the in-memory talk still
        // active.
        TTalk ended = fTalks[no];
        ended.Status = kFinished;
        // The end is never earlier than the placement: with the talk placed at 1000 and now at
        // 900, End becomes 1000.
        ended.End = std::max(now, ended.Opening.Placed);
        Save(ended);
        fTalks[no] = ended;
        fChanges.Touch(no);
    }
    transaction.Commit();
}

void TTalkRegistry::Save(const TTalk& talk, const QByteArray& bodyRecord)
{
    // Before Load there is no store and nothing is written.
    if (!fStore)
        return;
    // The row and its optional body record are written in one transaction.
    TDealingStore::TTransaction transaction(*fStore);
    fStore->SaveTalk(Row(talk, fChanges.NextMark()));
    if (!bodyRecord.isEmpty())
        fStore->AppendTalkRecord(talk.No, bodyRecord);
    transaction.Commit();
}

void TTalkRegistry::SaveBodyRecord(int no, const QByteArray& record)
{
    if (!fStore)
        return;
    TDealingStore::TTransaction transaction(*fStore);
    fStore->AppendTalkRecord(no, record);
    transaction.Commit();
}

void TTalkRegistry::ReportStoreFailure(const EDealingStoreError& e) const
{
    if (fStoreFailed)
        fStoreFailed(e.Message());
}

int TTalkRegistry::Open(const TTalkOpening& opening)
{
    return Add(opening, kActive, 0);
}

int TTalkRegistry::AddRefused(const TTalkOpening& opening, qint64 end)
{
    return Add(opening, kRefused, end);
}

int TTalkRegistry::Add(const TTalkOpening& opening, char status, qint64 end)
{
    TTalk talk;
    // For an active talk whose Save throws, fLastNo stays unchanged, so the same number is tried
    // again next time.
    talk.No = fLastNo + 1;
    talk.Opening = opening;
    talk.Status = status;
    talk.End = end;
    if (status == kActive) {
        Save(talk);
    } else {
        // A refusal happens whether or not the database takes it; its number is not given again.
        try {
            Save(talk);
        } catch (const EDealingStoreError& e) {
            ReportStoreFailure(e);
        }
    }
    fLastNo = talk.No;
    fTalks[talk.No] = talk;
    fChanges.Touch(talk.No);
    return talk.No;
}

const TTalkRegistry::TTalk* TTalkRegistry::Find(int no) const
{
    const auto it = fTalks.find(no);
    return it == fTalks.end() ? nullptr : &it->second;
}

TTalkRegistry::TTalk* TTalkRegistry::Get(int no)
{
    const auto it = fTalks.find(no);
    return it == fTalks.end() ? nullptr : &it->second;
}

// Returns false for an unknown talk, for a letter that is not kept in bodies, or when the body
// would overflow. Store errors propagate and leave the body unchanged.
bool TTalkRegistry::Store(int no, qint64 time, bool byCaller, char letter, const QByteArray& text)
{
    TTalk* talk = Get(no);
    if (!talk || !IsStoredLetter(letter))
        return false;
    const QByteArray record = BodyRecord(time, byCaller, letter, text);
    // The body must still fit one message when a dealer asks for it.
    if (talk->Body.size() + record.size() > kMaxMsgLen)
        return false;
    SaveBodyRecord(no, record);
    talk->Body += record;
    return true;
}

TTalkRegistry::TStored TTalkRegistry::StoreMessage(int no, qint64 time, bool byCaller, char letter,
                                                   const QByteArray& text)
{
    TTalk* talk = Get(no);
    if (!talk)
        return {};
    TStored result;
    QByteArray record;
    if (IsStoredLetter(letter)) {
        record = BodyRecord(time, byCaller, letter, text);
        result.Stored = talk->Body.size() + record.size() <= kMaxMsgLen;
        // An overflowing record is dropped, but a confirmation change still goes to the store
        // below.
        if (!result.Stored)
            record.clear();
    }
    // Only 'c' and 'u' touch confirmation: 'c' sets it and 'u' clears it.
    const bool confirmed = letter == 'c';
    bool& flag = byCaller ? talk->CallerConfirmed : talk->CalleeConfirmed;
    // A repeated 'c' on an already confirmed side is no change, and the talk is not touched.
    result.ConfirmationChanged = (letter == 'c' || letter == 'u') && flag != confirmed;
    if (result.ConfirmationChanged) {
        TTalk changed = *talk;
        (byCaller ? changed.CallerConfirmed : changed.CalleeConfirmed) = confirmed;
        // The new confirmation and the body record are written together; memory follows only after
        // this succeeds.
        Save(changed, record);
    } else if (result.Stored) {
        SaveBodyRecord(no, record);
    }
    if (result.Stored)
        talk->Body += record;
    if (result.ConfirmationChanged) {
        flag = confirmed;
        fChanges.Touch(no);
    }
    return result;
}

// Appends an 'l' record to the body. Unknown talks, an overflow or a refused letter do nothing
// without an exception.
void TTalkRegistry::StoreLostConnection(int no, qint64 time, bool byCaller)
{
    try {
        Store(no, time, byCaller, 'l', {});
    } catch (const EDealingStoreError& e) {
        ReportStoreFailure(e);
        // When the store fails, the failure is reported and the record is still added to the
        // in-memory body, within the same size limit.
        const QByteArray record = BodyRecord(time, byCaller, 'l', {});
        if (TTalk* talk = Get(no); talk && talk->Body.size() + record.size() <= kMaxMsgLen)
            talk->Body += record;
    }
}

// Returns false for an unknown talk or when the flag already has that value.
bool TTalkRegistry::SetConfirmed(int no, bool byCaller, bool confirmed)
{
    TTalk* talk = Get(no);
    if (!talk)
        return false;
    if ((byCaller ? talk->CallerConfirmed : talk->CalleeConfirmed) == confirmed)
        return false;
    TTalk changed = *talk;
    (byCaller ? changed.CallerConfirmed : changed.CalleeConfirmed) = confirmed;
    Save(changed);
    *talk = std::move(changed);
    fChanges.Touch(no);
    return true;
}

// Only an active talk ends. Memory changes first and a store failure is only reported, so the talk
// is finished in memory either way.
bool TTalkRegistry::End(int no, qint64 time)
{
    TTalk* talk = Get(no);
    if (!talk || talk->Status != kActive)
        return false;
    talk->Status = kFinished;
    talk->End = time;
    try {
        Save(*talk);
    } catch (const EDealingStoreError& e) {
        ReportStoreFailure(e);
    }
    fChanges.Touch(no);
    return true;
}

TCMTalkTable TTalkRegistry::Record(int no) const
{
    const TTalk* talk = Find(no);
    if (!talk)
        return {};
    TCMTalkTable record;
    record.TalkNo = talk->No;
    record.StartDate = DecodeUnixDateTime(talk->Opening.Placed);
    record.EndDate = DecodeUnixDateTime(talk->End);
    record.Confirmed1 = talk->CallerConfirmed ? kConfirmed : kNotConfirmed;
    record.Confirmed2 = talk->CalleeConfirmed ? kConfirmed : kNotConfirmed;
    record.Status = talk->Status;
    record.User1 = PartyUserBlock(talk->Opening.Caller);
    record.Firm1 = PartyFirm(talk->Opening.Caller);
    record.User2 = PartyUserBlock(talk->Opening.Callee);
    record.Firm2 = PartyFirm(talk->Opening.Callee);
    record.Subject = talk->Opening.Subject;
    // The record is the same for both firms, so it tells the direction as the caller sees it.
    record.Direction = 'O';
    record.Flags = talk->Opening.Flags;
    return record;
}

TTalkRegistry::TListPage TTalkRegistry::ChangedAfter(int seqNum, const QString& firmID, int maxCount) const
{
    // Only talks of the given firm fill the page, up to maxCount records.
    const TChangeIndex::TPage page = fChanges.Page(seqNum, maxCount, [&](int no) {
        const TTalk* talk = Find(no);
        return talk && Concerns(*talk, firmID);
    });
    std::vector<TCMTalkTable> records;
    records.reserve(page.Numbers.size());
    for (const int no : page.Numbers)
        records.push_back(Record(no));
    return {EncodeList(records), page.Address, page.Last};
}

// Firm ids are compared through IdKey, and a party without a firm never matches.
bool TTalkRegistry::Concerns(const TTalk& talk, const QString& firmID)
{
    const QString key = IdKey(firmID);
    const auto isFirm = [&](const TTalkParty& party) { return party.Firm && IdKey(party.Firm->ID) == key; };
    return isFirm(talk.Opening.Caller) || isFirm(talk.Opening.Callee);
}

bool TTalkRegistry::IsStoredLetter(char letter)
{
    switch (letter) {
    case 'm': case 'w': case 'i': case 'f': case 'b': case 'l': case 't': case 'c': case 'u':
        return true;
    default:
        return false;
    }
}

// Layout: an 8-byte big-endian time, 'F' when the caller wrote it and 'T' otherwise, the letter,
// the text, then 0x01 and a newline. With empty text, the record is 12 bytes.
QByteArray TTalkRegistry::BodyRecord(qint64 time, bool byCaller, char letter, const QByteArray& text)
{
    QByteArray record(10, '\0');
    WriteBE64(record.data(), time);
    record[8] = byCaller ? 'F' : 'T';
    record[9] = letter;
    record += text;
    record += '\x01';
    record += '\n';
    return record;
}
