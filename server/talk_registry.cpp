#include "server/talk_registry.h"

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
    const int no = fTalks.empty() ? 1 : fTalks.rbegin()->first + 1;
    TTalk& talk = fTalks[no];
    talk.No = no;
    talk.Opening = opening;
    talk.Status = status;
    talk.End = end;
    fChanges.Touch(no);
    return no;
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

bool TTalkRegistry::Store(int no, qint64 time, bool byCaller, char letter, const QByteArray& text)
{
    TTalk* talk = Get(no);
    if (!talk || !IsStoredLetter(letter))
        return false;
    const QByteArray record = BodyRecord(time, byCaller, letter, text);
    // The body must still fit one message when a dealer asks for it.
    if (talk->Body.size() + record.size() > kMaxMsgLen)
        return false;
    talk->Body += record;
    return true;
}

bool TTalkRegistry::SetConfirmed(int no, bool byCaller, bool confirmed)
{
    TTalk* talk = Get(no);
    if (!talk)
        return false;
    bool& flag = byCaller ? talk->CallerConfirmed : talk->CalleeConfirmed;
    if (flag == confirmed)
        return false;
    flag = confirmed;
    fChanges.Touch(no);
    return true;
}

bool TTalkRegistry::End(int no, qint64 time)
{
    TTalk* talk = Get(no);
    if (!talk || talk->Status != kActive)
        return false;
    talk->Status = kFinished;
    talk->End = time;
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
