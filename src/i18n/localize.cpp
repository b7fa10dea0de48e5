/*
 * Holds the compiled-in message table and serves messages through the TConsts singleton, which
 * asks the translator for the key in the "Consts" section and hands over the compiled-in default.
 * Plural groups are resolved after lookup: Pluralize replaces one "%[...]" group per number.
 * GetPluralConst tries the language text, then the escape-converted default, then returns the text
 * unresolved. FormatPlaces fills "%s" and "%d" places by position. The defaults map is keyed in
 * lower case, so every lookup lowers the name first.
 */
#include "i18n/localize.h"

#include "diag/error.h"
#include "i18n/translate.h"

#include <cstdlib>

namespace {

// One row of the message table: the key as code and the language sources spell it, and its English
// text.
struct TConstEntry {
    const char* Key;
    const char* Default; // nullptr: the language sources alone give the text
};

// English defaults. Deal-type names have none: they come from the language sources only.
const TConstEntry kConsts[] = {
    {"DoLogout", "Logout?"},
    {"PrgDone", "Are you sure you want to quit?"},
    {"UnfinishedConversationsExist", "There are active talks (%d). %s"},
    {"OffLine", "(connection lost)"},
    {"SubjectNeeded", "Subject is not specified"},
    {"FirmActive", "Online"},
    {"FirmNotActive", "Offline"},
    {"ConfirmUnfinishedTicketReq", "Not all significant fields are specified. Confirm the deal?"},
    {"ConfirmTicketReq", "Confirm the deal?"},
    {"UnconfirmTicketReq", "Revoke deal confirmation?"},
    {"InterruptSemiConfirmed", "Conterparty has confirmed the deal. End the negotiations?"},
    {"InterruptChangedTicket", "The ticket is being edited. End the negotiations?"},
    {"DiscardTicketChanges", "Revert ticket to the last saved values?"},
    {"ConfirmCaptionMismatch", "Unable to confirm the deal"},
    {"ConfirmTicketMismatch", "You ticket differs from the counterparty's one:\r\n%s\r\nAsk your conterparty to revoke "
                              "the deal confirmation and to correct any mismatched fields."},
    {"IncomingCall", "[%s] Incoming call"},
    {"OutgoingCall", "Outgoing call"},
    {"CallRefused", "Counterparty %s has rejected the call"},
    {"Hangup", "Hangup"},
    {"CounterpartyRecall", "Call the counterparty again"},
    {"ViewTicketAction", "View Ticket..."},
    {"EditTicketAction", "Edit Ticket..."},
    {"AnotherTicketMain", "Create another one ticket for the negotiations %s?"},
    {"AnotherTicketText", "You have already created %d ticket%[;s] for this negotiations\r\n(%d - confirmed, %d - "
                          "cancelled, %d - extracted)."},
    {"NoMoreQuroTicketsMain", "Cannot create another one ticket for the negotiations %s"},
    {"NoMoreQuroTicketsText", "You have already created the ticket that is sent to Kovi Exchange for execution."},
    {"ConfirmTicketMain", "Are you sure to confirm the ticket?"},
    {"ConfirmTicketText", "You won't be able to edit the ticket later, it will be sent to back-office for processing."},
    {"CancelTicketMain", "Are you sure to cancel the ticket?"},
    {"CancelTicketText", "You won't be able to edit the ticket later."},
    {"UnsavedTicketMain", "Are you sure to drop the changes?"},
    {"UnsavedTicketText", "All changes made to the ticket would be lost."},
    {"ConfirmOrderText", "You won't be able to edit the ticket later, it will be sent to Kovi Exchange for execution."},
    {"ConfirmCancelTrade", "Are you sure to withdraw QURO order #%d ?"},
    {"TestSystem", "Test"},
    {"ProdSystem", "Production"},
    {"PrivateCommNotFound", "The comments are not available. Perhaps the negotiations were conducted on another computer."},
    {"LoadPrivateCommError", "Error loading the comments \"%s\""},
    {"MsgTimeout", "The user %s has lost connection. Your last phrase \"%s\" was not sent. The call is terminated."},
    {"MsgTimeoutNoText", "The user %s has lost connection. The call is terminated."},
    {"DblKoviDealing", "Perhaps another instance of KOVI Dealing is running on this computer."},
    {"AsyncAdminMsg", "System message received"},
    {"AlertCaption", "Attention"},
    {"ConnectionAlert", "Connection established"},
    {"DisconnectAlert", "Connection lost. %s"},
    {"IncomingCallAlert", "Incoming Call"},
    {"CallAcceptedAlert", "%s call accepted"},
    {"CallRejectedAlert", "%s call rejected"},
    {"CallCancelledAlert", "%s call cancelled"},
    {"ReciveWordAlert", "%s transmitted the word"},
    {"PreConfirmationAlert", "%s agreed to the terms of the deal"},
    {"UnPreConfirmationAlert", "%s didn't agree to the terms of the deal"},
    {"ConfirmationAlert", "%s confirmed the deal"},
    {"UnConfirmationAlert", "%s revoked deal confirmation"},
    {"PlaySoundError", "Error playing sound"},
    {"CloseButton", "Close"},
    {"YesButton", "Yes"},
    {"NoButton", "No"},
    {"OkButton", "OK"},
    {"CancelButton", "Cancel"},
    {"PwdMismatch", "The entered passwords do not match. Enter the same password twice."},
    {"PwdBadChars", "New password cannot include spaces or '=', '#' and ';' symbols."},
    {"PwdComplexity", "New password must include at least one capital letter, one lowercase letter, one digit or "
                      "special symbol."},
    {"PwdTooShort", "Minimum password length is 8 symbols."},
    {"PwdRepChar", "New password cannot include more then %d recurring symbols in a row."},
    {"PwdRepeat", "New password cannot repeat your previous one."},
    {"PwdExpired", "The password has expired. Only password change is available. Set a new password and logon again."},
    {"PwdAboutToExpire", "The password is about to expire in %d %[day;days]. Set a new password please."},
    {"PwdChangeNow", "Change Password Now..."},
    {"PwdChangeLater", "Later"},
    {"AutoUpdateTitle", "The version of software installed on your computer is out of date"},
    {"AutoUpdateBody", "A new version of KOVI Dealing %s is available on official site %s"},
    {"AutoUpdateGoTo", "Open web-site"},
    {"DealTypeUNKNOWN", nullptr},
    {"DealTypeFX", nullptr},
    {"DealTypeFXSWAP", nullptr},
    {"DealTypeIBL", nullptr},
    {"DealTypeSPOT", nullptr},
    {"DealTypeREPO", nullptr},
    {"ChatInitializing", "Initializing KOVI Chat..."},
    {"ChatInitError", "Error initializing KOVI Chat: %s"},
    {"ChatAuthorizing", "Logging in KOVI Chat..."},
    {"ChatNotLoggedOn", "Not logged in KOVI Chat"},
    {"CallNotConnected", "There is no connection to the dealing server"},
    {"CallsPartlyPlaced", "Not every call could be placed.\r\nCalled: %s\r\nNot called: %s"},
    {"CallsNonePlaced", "No call could be placed.\r\nNot called: %s"},
    {"TicketNotSent", "The ticket was not sent: there is no connection to the dealing server."},
};

// The two-form rule of English, the three-form rule of Russian.
int PluralForm(qsizetype forms, int number)
{
    if (forms == 2)
        return (std::llabs(number) % 10 == 1 && number != 11) ? 0 : 1;
    // Three forms: 1, 21 and 101 take form 0; 2–4 and 22–24 take form 1; 0, 5–9 and anything
    // ending in 10–14 of its hundred take form 2, so 112 gives 2 and 23 gives 1. llabs makes
    // negative numbers follow the same rule.
    const long long n = std::llabs(number);
    if (n == 0 || (n % 100 >= 10 && n % 100 <= 14))
        return 2;
    if (n % 10 == 1)
        return 0;
    if (n % 10 >= 2 && n % 10 <= 4)
        return 1;
    return 2;
}

} // namespace

TConsts::TConsts() : fSection(QStringLiteral("Consts"))
{
    // Only entries with a default are stored, so deal-type keys are absent from the map and
    // Default gives an empty string for them until SetValue adds one.
    for (const TConstEntry& entry : kConsts) {
        if (entry.Default)
            fItems.insert(QString::fromLatin1(entry.Key).toLower(), QString::fromUtf8(entry.Default));
    }
}

TConsts& TConsts::Instance()
{
    // Function-local static: built on the first call, with its defaults filled once.
    static TConsts instance;
    return instance;
}

const QStringList& TConsts::Keys()
{
    // Built once on the first call. Unlike the map, it keeps every entry, deal types included, in
    // table order and with the original spelling.
    static const QStringList keys = [] {
        QStringList list;
        for (const TConstEntry& entry : kConsts)
            list.append(QString::fromLatin1(entry.Key));
        return list;
    }();
    return keys;
}

QString TConsts::Default(const QString& Name) const
{
    // Lowering here and in the constructor makes lookup ignore letter case: "doLogout" and
    // "DoLogout" find the same default.
    return fItems.value(Name.toLower());
}

QString TConsts::GetValue(const QString& Name) const
{
    // The translator is asked for this key in the "Consts" section, with the default handed over
    // as the fallback value.
    return Translator().Translate(fSection, Name, Default(Name));
}

void TConsts::SetValue(const QString& Name, const QString& Value)
{
    // Stored under the lowered name, so any spelling of the key replaces the compiled-in default;
    // a key with no default gets one.
    fItems.insert(Name.toLower(), Value);
}

QString GetConst(const QString& Name)
{
    return TConsts::Instance().GetValue(Name);
}

QString Pluralize(const QString& S, int N)
{
    // Only the first group is handled; later groups are left for later calls.
    const qsizetype open = S.indexOf(QLatin1String("%["));
    if (open < 0)
        return S;
    const qsizetype close = S.indexOf(u']', open + 2);
    if (close < 0)
        return S; // an unclosed group is no group
    // "in %d %[day;days]." gives the group "day;days", the text between "%[" and the first "]"
    // after it.
    const QString group = S.mid(open + 2, close - open - 2);
    if (group.contains(QLatin1String("%[")))
        throw EKoviError(QStringLiteral("Cannot pluralize folded string %1").arg(S));
    const QStringList forms = group.split(u';');
    // Forms past the third have no rule that picks them.
    const QString form = forms.size() == 1 ? forms[0] : forms[PluralForm(qMin<qsizetype>(forms.size(), 3), N)];
    // Everything outside the group, later groups included, is kept as it was.
    return S.left(open) % form % S.mid(close + 1);
}

QString PluralizeAll(const QString& S, const QList<int>& Numbers)
{
    QString result = S;
    // Each call consumes the first group still present, so the k-th number meets the k-th group.
    // Surplus numbers leave the text unchanged, and missing ones leave later groups as written.
    for (int number : Numbers)
        result = Pluralize(result, number);
    return result;
}

QString GetPluralConst(const QString& Name, const QList<int>& Numbers)
{
    // The language text comes first; a nested group in it raises EKoviError, which is caught here.
    const QString text = GetConst(Name);
    try {
        return PluralizeAll(text, Numbers);
    } catch (const EKoviError&) {
    }
    // Reached only when the language text has a nested group; the compiled-in default is
    // escape-converted before its groups are resolved.
    const QString fallback = ConvertEscapes(TConsts::Instance().Default(Name));
    try {
        return PluralizeAll(fallback, Numbers);
    } catch (const EKoviError&) {
        // When both texts hold a nested group, the language text is returned with its groups
        // unresolved.
        return text;
    }
}

QString FormatPlaces(const QString& Text, const QStringList& Args)
{
    QString result;
    qsizetype next = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        // A place needs both characters and a remaining argument; a '%' followed by anything else,
        // or any place once Args run out, is copied as written.
        if (Text[i] == u'%' && i + 1 < Text.size() && (Text[i + 1] == u's' || Text[i + 1] == u'd')
            && next < Args.size()) {
            // "Called: %s\r\nNot called: %s" with {"A", "B"} fills A, then B; with only {"A"}, the
            // second "%s" stays.
            result += Args[next++];
            // Skips the place letter so it is not copied after the argument.
            ++i;
        } else {
            result += Text[i];
        }
    }
    return result;
}
