/*
 * Turns the settings tree into an XML document with the root "Dealing" and one child per part, and
 * back again. LoadFromFile resets to the full defaults, reads the file and hands the bytes to
 * LoadFromXml. LoadFromXml loads into a copy and swaps it in only when every part has loaded. Any
 * failure ends in KeepAside, which renames the file and logs why. SaveToFile serialises first,
 * then creates the folder and writes the file with owner-only permissions.
 */
#include "settings/settings.h"

#include "diag/data_folders.h"
#include "diag/logging.h"
#include "diag/save_file.h"
#include "settings/settings_error.h"
#include "settings/xml_element.h"
#include "settings/xml_values.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kRootTag = QStringLiteral("Dealing");
const QString kGlobalOptions = QStringLiteral("GlobalOptions");
const QString kNotifications = QStringLiteral("Notifications");
const QString kAbbreviations = QStringLiteral("Abbreviations");
const QString kVisualOptions = QStringLiteral("VisualOptions");
const QString kPositions = QStringLiteral("Positions");

// The whole file, or the reason it cannot be had.
bool ReadWholeFile(const QString& fileName, QByteArray& bytes, QString& reason)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return false;
    }
    bytes = file.read(kMaxXmlDocumentSize + 1); // one more tells the parser it is too large
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return false;
    }
    return true;
}

// `used` says what the program goes on with: the defaults, or what could be read.
void KeepAside(const QString& fileName, const QString& reason, const QString& used)
{
    QString message;
    const QString aside = TKoviChatSettings::KeptAsideName(fileName);
    // isFile is false for a missing path or a folder; then, as after a failed rename, the second
    // message is used and the file stays where it is.
    if (QFileInfo(fileName).isFile() && QFile::rename(fileName, aside))
        message = QStringLiteral("The settings file \"%1\" could not be read (%2). It was kept as \"%3\"; %4")
                      .arg(QDir::toNativeSeparators(fileName), reason, QDir::toNativeSeparators(aside), used);
    else
        message = QStringLiteral("The settings file \"%1\" could not be read (%2) nor kept aside; %3")
                      .arg(QDir::toNativeSeparators(fileName), reason, used);
    LogException(EKoviChatSettingsError(message), false);
}

const QString kDefaultsUsed = QStringLiteral("the default settings are used.");

} // namespace

TKoviChatSettings::TKoviChatSettings() = default; // each part resets itself

void TKoviChatSettings::Reset(bool Full)
{
    // Full reaches only the global options and the abbreviations; the other three parts have a
    // single reset.
    fGlobalOptions.Reset(Full);
    fNotifications.Reset();
    fAbbreviations.Reset(Full);
    fVisualOptions.Reset();
    fPositions.Reset();
}

QStringList TKoviChatSettings::LoadFromXml(const QByteArray& Xml)
{
    QString error;
    const std::unique_ptr<TXmlElement> root = ParseXmlDocument(Xml, &error);
    if (!root)
        throw EKoviChatSettingsError(QStringLiteral("not an XML document: %1").arg(error));
    if (root->Name() != kRootTag)
        throw EKoviChatSettingsError(
            QStringLiteral("the root element is \"%1\", not \"%2\"").arg(root->Name().left(40), kRootTag));
    // Loaded into a copy so that an error half-way leaves nothing half-loaded. A value that does
    // not convert costs only itself: the dealer's identity and requisites survive a bad number.
    TKoviChatSettings loaded(*this);
    // Created before the part loads so that it gathers the values they fail to convert; its list
    // is the result.
    const TValueErrors errors;
    loaded.fGlobalOptions.Load(root->Child(kGlobalOptions));
    loaded.fNotifications.Load(root->Child(kNotifications));
    loaded.fAbbreviations.Load(root->Child(kAbbreviations));
    loaded.fVisualOptions.Load(root->Child(kVisualOptions));
    loaded.fPositions.Load(root->Child(kPositions));
    *this = loaded;
    return errors.Errors();
}

QByteArray TKoviChatSettings::SaveToXml() const
{
    TXmlElement root(kRootTag);
    fGlobalOptions.Save(root.AddChild(kGlobalOptions));
    fNotifications.Save(root.AddChild(kNotifications));
    fAbbreviations.Save(root.AddChild(kAbbreviations));
    fVisualOptions.Save(root.AddChild(kVisualOptions));
    fPositions.Save(root.AddChild(kPositions));
    return WriteXmlDocument(root);
}

void TKoviChatSettings::LoadFromFile(const QString& FileName)
{
    // Resetting first means the copy that LoadFromXml loads into starts from the defaults, so a
    // value that fails to convert falls back to its default rather than to an earlier value.
    Reset(true);
    if (!QFileInfo::exists(FileName))
        return;
    QByteArray bytes;
    QString reason;
    if (ReadWholeFile(FileName, bytes, reason)) {
        try {
            const QStringList badValues = LoadFromXml(bytes);
            // The file is renamed even though its good values were taken, so the next save writes
            // a fresh one.
            if (!badValues.isEmpty())
                KeepAside(FileName, badValues.join(QStringLiteral("; ")),
                          QStringLiteral("these values take their defaults, the others are used."));
            return;
        } catch (const std::exception& e) {
            reason = ExceptionMessage(e);
        }
    }
    // A failed load has changed nothing: the defaults set above stay.
    KeepAside(FileName, reason, kDefaultsUsed);
}

void TKoviChatSettings::SaveToFile(const QString& FileName) const
{
    const QByteArray bytes = SaveToXml();
    QDir().mkpath(QFileInfo(FileName).absolutePath());
    QString error;
    // Owner only from the first byte: the password never sits in a file others can read.
    if (!SaveWholeFile(FileName, bytes, error, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw EKoviChatSettingsError(QStringLiteral("The settings file \"%1\" could not be written: %2")
                                         .arg(QDir::toNativeSeparators(FileName), error));
}

QString TKoviChatSettings::DefaultFileName()
{
    return GetDataFolder(dfRoaming) + QStringLiteral("settings.xml");
}

QString TKoviChatSettings::KeptAsideName(const QString& FileName)
{
    const QString base =
        FileName + QStringLiteral(".corrupt-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    // QFileInfo::exists follows links and reports false for a dangling one, which isSymLink
    // catches. With base and base-2 both taken, the result is base-3.
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + u'-' + QString::number(n);
    return name;
}

TKoviChatSettings& SettingsInstance()
{
    // The lambda runs once, on the first call, so the requisites source is registered exactly
    // once, with the function-local object that lives until exit.
    static TKoviChatSettings* instance = [] {
        static TKoviChatSettings settings;
        SetOwnRequisitesSource(&settings.GlobalOptions());
        return &settings;
    }();
    return *instance;
}
