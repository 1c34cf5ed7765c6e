#pragma once
// The walk's message line, throttled: a walk passes millions of entries, the line changes at most
// about ten times a second. The latest news wins: the folder being entered or the running count.

#include "base/DisplayPath.h"
#include "engine/Progress.h"
#include "engine/text/Texts.h"

#include <QByteArray>
#include <QString>

#include <chrono>

namespace gemmary {

class WalkProgress {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kInterval = std::chrono::milliseconds(100);
    static constexpr int kEventsPerClockRead = 8;

    explicit WalkProgress(ProgressSink& sink) : sink_(sink) {}

    void EnterFolder(const QByteArray& folderAsPassed)
    {
        folder_ = folderAsPassed;
        pending_ = Pending::Folder;
        Tick();
    }
    void Found(qsizetype files, qint32 folders)
    {
        files_ = files;
        folders_ = folders;
        pending_ = Pending::Count;
        Tick();
    }
    // Shows what is pending now (at the end of a walk, so that the last count is exact).
    void Flush()
    {
        switch (pending_) {
        case Pending::None:
            return;
        case Pending::Folder:
            sink_.setMessage(DisplayPath(folder_));
            break;
        case Pending::Count:
            sink_.setMessage(FoundFilesText(files_, folders_));
            break;
        }
        pending_ = Pending::None;
    }

private:
    enum class Pending : quint8 { None, Folder, Count };

    void Tick()
    {
        // The first event is shown at once; after that the clock is read every few events only.
        if (--untilClockRead_ > 0)
            return;
        untilClockRead_ = kEventsPerClockRead;
        const Clock::time_point now = Clock::now();
        if (shownOnce_ && now - lastShown_ < kInterval)
            return;
        shownOnce_ = true;
        lastShown_ = now;
        Flush();
    }

    ProgressSink& sink_;
    QByteArray folder_;
    qsizetype files_ = 0;
    qint32 folders_ = 0;
    Pending pending_ = Pending::None;
    int untilClockRead_ = 1;
    bool shownOnce_ = false;
    Clock::time_point lastShown_;
};

} // namespace gemmary
