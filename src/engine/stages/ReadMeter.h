#pragma once
// What the reading threads have read so far, so that a progress bar can move inside long reads.
// Counting is one relaxed atomic add per buffer; a read long enough to be worth naming also says
// which file it is, for the message line.

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace gemmary {

class ReadMeter {
public:
    // Reads of this many bytes or more are named while they last.
    static constexpr qint64 kNamedReadBytes = qint64(64) << 20;

    void Add(qint64 bytes) { bytes_.fetch_add(bytes, std::memory_order_relaxed); }
    qint64 bytes() const { return bytes_.load(std::memory_order_relaxed); }

    struct NamedRead {
        QByteArray path;
        qint64 done = 0;
        qint64 total = 0;
        int files = 1; // files read side by side, `total` bytes in all
    };
    // The named read that began first among those still running.
    std::optional<NamedRead> oldestNamedRead() const;

    // One file's read (or one side-by-side comparison of `files` files, `total` bytes in all,
    // named by the first) for as long as it lasts. Without a meter it counts nothing.
    class Scope {
    public:
        Scope(ReadMeter* meter, const QByteArray& path, qint64 total, int files = 1);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        void Add(qint64 bytes)
        {
            if (!meter_)
                return;
            meter_->Add(bytes);
            done_.fetch_add(bytes, std::memory_order_relaxed);
        }

    private:
        friend class ReadMeter;
        ReadMeter* meter_;
        QByteArray path_;
        qint64 total_;
        int files_;
        std::atomic<qint64> done_{0};
        bool named_;
    };

private:
    std::atomic<qint64> bytes_{0};
    mutable std::mutex mutex_;
    std::vector<const Scope*> named_; // in the order they began
};

} // namespace gemmary
