/*
 * Holds the display settings in memory and moves them to and from the settings file's element
 * tree. TVisualOptions owns one TTalkSettings per word mode and forwards Reset, Load and Save to
 * both, each under its own child element. Every value has a default that Reset applies and that
 * Load uses for a value the file lacks or leaves empty, so loading a partial file gives the same
 * result as resetting and then applying only what it holds.
 */
#include "settings/visual_options.h"

#include "i18n/translate.h"
#include "settings/xml_values.h"
#include "talk/colorizer.h"

namespace {

// Child element names in the settings file; renaming one makes existing files lose that value,
// which then reads back as its default.
const QString kCapsLock = QStringLiteral("CapsLock");
const QString kShowTickets = QStringLiteral("ShowTickets");
const QString kShowTimeStamps = QStringLiteral("ShowTimeStamps");
const QString kTalkFont = QStringLiteral("TalkFont");
const QString kPrintFont = QStringLiteral("PrintFont");

const QString kLanguage = QStringLiteral("Language");
const QString kColorScheme = QStringLiteral("ColorScheme");
const QString kHardWordTransmission = QStringLiteral("HardWordTransmission");
const QString kReuters = QStringLiteral("Reuters");
const QString kBloomberg = QStringLiteral("Bloomberg");

} // namespace

// Reset runs again so the fonts also get their mode's defaults, which the initialisers do not set.
TTalkSettings::TTalkSettings(bool aHardWord) : fHardWord(aHardWord), fCapsLock(aHardWord), fShowTickets(aHardWord)
{
    Reset();
}

void TTalkSettings::Reset()
{
    fCapsLock = fHardWord;
    fShowTickets = fHardWord;
    fShowTimeStamps = false;
    fTalkFonts.SetFontDefaults(false, fHardWord);
    fPrintFonts.SetFontDefaults(true, fHardWord);
}

// A null Source keeps the current values. Otherwise each value is read afresh, so a value missing
// from the file goes back to its default rather than keeping what was in memory.
void TTalkSettings::Load(const TXmlElement* Source)
{
    if (!Source)
        return;
    fCapsLock = ReadChildValue(*Source, kCapsLock, fHardWord);
    fShowTickets = ReadChildValue(*Source, kShowTickets, fHardWord);
    fShowTimeStamps = ReadChildValue(*Source, kShowTimeStamps, false);
    fTalkFonts.LoadFontNode(Source->Child(kTalkFont));
    fPrintFonts.LoadFontNode(Source->Child(kPrintFont));
}

void TTalkSettings::Save(TXmlElement& Target) const
{
    WriteChildValue(Target, kCapsLock, fCapsLock);
    WriteChildValue(Target, kShowTickets, fShowTickets);
    WriteChildValue(Target, kShowTimeStamps, fShowTimeStamps);
    fTalkFonts.SaveFontNode(Target.AddChild(kTalkFont));
    fPrintFonts.SaveFontNode(Target.AddChild(kPrintFont));
}

TVisualOptions::TVisualOptions() : fReuters(true), fBloomberg(false)
{
    Reset();
}

void TVisualOptions::Reset()
{
    // Only the first Reset asks the translator; later calls restore that same language even after
    // the translator's language has changed.
    if (!fLanguageTaken) {
        fDefault_Language = Translator().Language();
        fLanguageTaken = true;
    }
    fLanguage = fDefault_Language;
    const TKoviChatColorScheme* scheme = ColorizerInstance().Default();
    fColorScheme = scheme ? scheme->Name() : QString();
    fHardWordTransmission = true;
    fReuters.Reset();
    fBloomberg.Reset();
}

void TVisualOptions::Load(const TXmlElement* Source)
{
    if (!Source)
        return;
    fLanguage = ReadChildValue(*Source, kLanguage, fDefault_Language);
    const TKoviChatColorScheme* scheme = ColorizerInstance().Default();
    fColorScheme = ReadChildValue(*Source, kColorScheme, scheme ? scheme->Name() : QString());
    fHardWordTransmission = ReadChildValue(*Source, kHardWordTransmission, true);
    fReuters.Load(Source->Child(kReuters));
    fBloomberg.Load(Source->Child(kBloomberg));
}

void TVisualOptions::Save(TXmlElement& Target) const
{
    WriteChildValue(Target, kLanguage, fLanguage);
    WriteChildValue(Target, kColorScheme, fColorScheme);
    WriteChildValue(Target, kHardWordTransmission, fHardWordTransmission);
    fReuters.Save(Target.AddChild(kReuters));
    fBloomberg.Save(Target.AddChild(kBloomberg));
}
