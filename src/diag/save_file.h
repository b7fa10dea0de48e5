#pragma once
// Files the dealer cares about (settings, private comments, exports) are replaced whole or left as
// they were: the bytes go to a temporary file beside the target, which is renamed over it only
// once every byte has reached the disk.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

// True when `fileName` now holds exactly `bytes`. False with the reason in `error` otherwise; the
// old file is then untouched and no temporary file is left. `permissions` are set before the
// first byte is written.
bool SaveWholeFile(const QString& fileName, const QByteArray& bytes, QString& error,
                   std::optional<QFileDevice::Permissions> permissions = std::nullopt);
