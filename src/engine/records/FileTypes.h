#pragma once
// Small value types for the things that are easy to mix up: sizes, file times, file identity.

#include <QtGlobal>

#include <compare>
#include <cstddef>
#include <functional>
#include <limits>

namespace gemmary {

// A count of 100-nanosecond intervals since 1 January 1601. Whether it is UTC or local time is
// said by the field that holds it: the walk and the filter work in UTC, FileRecord keeps local time.
struct FileTime {
    qint64 ticks = 0;

    constexpr bool isNull() const { return ticks == 0; }
    constexpr auto operator<=>(const FileTime&) const = default;

    // 100 ns ticks between 1601-01-01 and 1970-01-01.
    static constexpr qint64 kUnixEpochTicks = 116444736000000000LL;
    static constexpr qint64 kTicksPerSecond = 10000000LL;

    // A time past either end of the range (a file stamped far beyond the year 30828 by a file
    // system with 64-bit seconds) becomes the end it passed, as a typed date bound does.
    static constexpr FileTime fromUnix(qint64 seconds, qint64 nanoseconds)
    {
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        constexpr qint64 kMin = std::numeric_limits<qint64>::min();
        constexpr qint64 kEpochSeconds = kUnixEpochTicks / kTicksPerSecond; // a whole number
        if (seconds > kMax / kTicksPerSecond - kEpochSeconds)
            return FileTime{kMax};
        if (seconds < kMin / kTicksPerSecond - kEpochSeconds)
            return FileTime{kMin};
        const qint64 ticks = (seconds + kEpochSeconds) * kTicksPerSecond;
        const qint64 fraction = nanoseconds / 100;
        if (fraction > 0 && ticks > kMax - fraction)
            return FileTime{kMax};
        if (fraction < 0 && ticks < kMin - fraction)
            return FileTime{kMin};
        return FileTime{ticks + fraction};
    }
    constexpr qint64 toUnixSeconds() const
    {
        // Floor division, so that times before 1970 land on the right second; the unix epoch is a
        // whole number of seconds, so it can be taken off after the division without overflow.
        const qint64 wholeSeconds = ticks / kTicksPerSecond - (ticks % kTicksPerSecond < 0 ? 1 : 0);
        return wholeSeconds - kUnixEpochTicks / kTicksPerSecond;
    }
};

// A byte count. Signed like the profile's 64-bit blocks, so that bounds compare as stored.
struct FileSize {
    qint64 bytes = 0;

    constexpr bool isNull() const { return bytes == 0; }
    constexpr auto operator<=>(const FileSize&) const = default;
};

// Which file a path leads to: two paths are the same file when this is equal.
struct FileId {
    quint64 device = 0;
    quint64 inode = 0;

    constexpr auto operator<=>(const FileId&) const = default;
};

struct FileIdHash {
    std::size_t operator()(const FileId& id) const noexcept
    {
        return std::hash<quint64>{}(id.inode * 0x9E3779B97F4A7C15ULL ^ id.device);
    }
};

// The attribute word, as the filter and the results see it.
namespace Attr {
inline constexpr quint32 ReadOnly = 0x01;
inline constexpr quint32 Hidden = 0x02;
inline constexpr quint32 System = 0x04;
inline constexpr quint32 Directory = 0x10;
inline constexpr quint32 Archive = 0x20;
inline constexpr quint32 All = 0x37;
} // namespace Attr

} // namespace gemmary
