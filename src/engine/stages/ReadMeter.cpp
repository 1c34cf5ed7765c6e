/*
 * Lists the long reads under way so that another thread can report the oldest, with a mutex for
 * the list and atomics for the byte counts.
 */
#include "engine/stages/ReadMeter.h"

#include <algorithm>

namespace gemmary {

std::optional<ReadMeter::NamedRead> ReadMeter::oldestNamedRead() const
{
    std::lock_guard lock(mutex_);
    if (named_.empty())
        return std::nullopt;
    // The lock keeps this scope alive while it is copied, for its destructor needs the same mutex
    // to unlist it.
    const Scope& scope = *named_.front();
    return NamedRead{scope.path_, scope.done_.load(std::memory_order_relaxed), scope.total_, scope.files_};
}

ReadMeter::Scope::Scope(ReadMeter* meter, const QByteArray& path, qint64 total, int files)
    : meter_(meter), total_(total), files_(files), named_(meter && total >= kNamedReadBytes)
{
    if (!named_)
        return;
    path_ = path;
    std::lock_guard lock(meter_->mutex_);
    meter_->named_.push_back(this);
}

ReadMeter::Scope::~Scope()
{
    if (!named_)
        return;
    std::lock_guard lock(meter_->mutex_);
    std::erase(meter_->named_, this);
}

} // namespace gemmary
