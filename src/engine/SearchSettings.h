#pragma once
// The configuration one search runs with, and its place in the user's profile.

#include "engine/walk/FileFilter.h"

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

namespace gemmary {

class MountTable;

struct SearchSettings {
    QString lastSaveFile;
    QString fileMask = QStringLiteral("*.*");
    FileFilter filter;
    QString drives;
    // Whether a search takes unchanged files' checksums from the checksum cache.
    bool checksumCache = true;
    // Whether Delete compares each file with a copy that stays, byte for byte, right before it goes.
    bool compareBeforeDelete = true;

    bool operator==(const SearchSettings&) const = default;
};

// The profile: QSettings in INI format, organisation "Brellow Software Inc.", application "Gemmary".
// Load never fails: what cannot be read takes its default. An empty path list becomes the mount
// points of the local fixed disks of `mounts`.
SearchSettings LoadSearchSettings(QSettings& profile, const MountTable& mounts);
// Writes every value. A text is written as plain text, or, when it holds bytes that are not
// UTF-8 (U+DC80..U+DCFF, see PathText.h), as the block of its bytes, so that any path reads back
// exactly. Returns false when the profile could not be written (nothing else is lost).
bool SaveSearchSettings(QSettings& profile, const SearchSettings& settings);

// The user's profile: ~/.config/Brellow Software Inc./Gemmary.conf ($XDG_CONFIG_HOME honoured).
// Only a regular file is read; a FIFO or device there gives a profile that reads as the defaults
// and cannot be saved.
std::unique_ptr<QSettings> OpenUserProfile();
// Why the profile file `fileName` cannot be written, in the system's words ("Permission denied"),
// found by trying what writing it takes (making its folder, a new file there, the file itself); an
// empty text when nothing stands in the way now.
QString ProfileWriteCause(const QString& fileName);

// The profile's keys for the filter's bounds ("Options/Min Size Filter"), for messages.
enum class FilterBound { MinSize, MaxSize, MinDate, MaxDate };
QString ProfileKey(FilterBound bound);

// Convenience for the programs: the user's profile file and this machine's mount table.
SearchSettings LoadUserSearchSettings();
bool SaveUserSearchSettings(const SearchSettings& settings);

// Cuts a path-list or mask-list text: a piece between two separators counts even when empty,
// the piece after the last separator only when it is not empty.
QStringList SplitList(const QString& text, const QString& separator);

} // namespace gemmary
