/*
 * Declares the display options and their per-mode talk settings as plain values compared member by
 * member. TVisualOptions keeps the two TTalkSettings side by side, and each TTalkSettings takes
 * its word mode at construction, which decides its defaults.
 */
#pragma once
// Display options: language, colour scheme, the word mode of new calls, and the talk display
// of each word mode ("Reuters" for the hard word, "Bloomberg" for the soft one).

#include "settings/font_settings.h"

#include <QString>

class TXmlElement;

class TTalkSettings {
public:
    using TFontSettings = ::TFontSettings;

    explicit TTalkSettings(bool aHardWord);

    bool HardWord() const { return fHardWord; }
    bool CapsLock() const { return fCapsLock; }
    void SetCapsLock(bool Value) { fCapsLock = Value; }
    bool ShowTickets() const { return fShowTickets; }
    void SetShowTickets(bool Value) { fShowTickets = Value; }
    bool ShowTimeStamps() const { return fShowTimeStamps; }
    void SetShowTimeStamps(bool Value) { fShowTimeStamps = Value; }
    TFontSettings& TalkFonts() { return fTalkFonts; }
    const TFontSettings& TalkFonts() const { return fTalkFonts; }
    TFontSettings& PrintFonts() { return fPrintFonts; }
    const TFontSettings& PrintFonts() const { return fPrintFonts; }

    void Reset();
    void Load(const TXmlElement* Source);
    void Save(TXmlElement& Target) const;

    // Compares every member, the word mode included, so settings of the two modes never compare
    // equal.
    bool operator==(const TTalkSettings&) const = default;

private:
    // Set only by the constructor and never stored in the file; Reset and Load derive the
    // caps-lock and tickets defaults from it, so those options start on for the hard word and off
    // for the soft one.
    bool fHardWord;
    bool fCapsLock;
    bool fShowTickets;
    bool fShowTimeStamps = false;
    TFontSettings fTalkFonts;
    TFontSettings fPrintFonts;
};

class TVisualOptions {
public:
    using TTalkSettings = ::TTalkSettings;

    TVisualOptions();

    // The translator's language when the options were first reset.
    const QString& Default_Language() const { return fDefault_Language; }
    const QString& Language() const { return fLanguage; }
    void SetLanguage(const QString& Value) { fLanguage = Value; }
    const QString& ColorScheme() const { return fColorScheme; }
    void SetColorScheme(const QString& Value) { fColorScheme = Value; }
    bool HardWordTransmission() const { return fHardWordTransmission; }
    void SetHardWordTransmission(bool Value) { fHardWordTransmission = Value; }
    TTalkSettings& Reuters() { return fReuters; }
    const TTalkSettings& Reuters() const { return fReuters; }
    TTalkSettings& Bloomberg() { return fBloomberg; }
    const TTalkSettings& Bloomberg() const { return fBloomberg; }

    void Reset();
    void Load(const TXmlElement* Source);
    void Save(TXmlElement& Target) const;

    // Also compares the captured default language and its flag, so two objects with the same
    // visible options can still differ.
    bool operator==(const TVisualOptions&) const = default;

private:
    QString fDefault_Language;
    // Guards fDefault_Language so the translator is asked only once per object.
    bool fLanguageTaken = false;
    QString fLanguage;
    QString fColorScheme;
    bool fHardWordTransmission = true;
    TTalkSettings fReuters;
    TTalkSettings fBloomberg;
};
