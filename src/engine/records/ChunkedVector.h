#pragma once
// A sequence that only grows at its end, kept in chunks of 2 MiB, for the walk's records of a
// whole tree. Unlike std::deque (blocks of 512 bytes: a million records made 140,000 allocations
// and as many page faults), a chunk is one mapping the kernel may back with a huge page. Elements
// never move: references stay valid as it grows.

#include <cstddef>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

namespace gemmary {

namespace chunks {
inline constexpr std::size_t kBytes = std::size_t(2) << 20;
// kBytes of zeroed memory aligned to kBytes, with the advice to use a huge page; throws
// std::bad_alloc when the system has none.
void* Allocate();
void Free(void* chunk);
} // namespace chunks

template <typename T>
class ChunkedVector {
    static_assert(sizeof(T) <= chunks::kBytes && alignof(T) <= 4096);

public:
    static constexpr std::size_t kPerChunk = chunks::kBytes / sizeof(T);

    ChunkedVector() = default;
    ChunkedVector(ChunkedVector&& other) noexcept
        : chunks_(std::move(other.chunks_)), size_(std::exchange(other.size_, 0))
    {
    }
    ChunkedVector& operator=(ChunkedVector&& other) noexcept
    {
        if (this != &other) {
            clear();
            chunks_ = std::move(other.chunks_);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    ChunkedVector(const ChunkedVector&) = delete;
    ChunkedVector& operator=(const ChunkedVector&) = delete;
    ~ChunkedVector() { clear(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T& operator[](std::size_t i) { return *at(i); }
    const T& operator[](std::size_t i) const { return *at(i); }
    T& back() { return *at(size_ - 1); }
    const T& back() const { return *at(size_ - 1); }

    template <typename... Args>
    T& emplace_back(Args&&... args)
    {
        if (size_ == chunks_.size() * kPerChunk) {
            chunks_.reserve(chunks_.size() + 1);
            chunks_.push_back(static_cast<T*>(chunks::Allocate()));
        }
        T* slot = at(size_);
        try {
            ::new (static_cast<void*>(slot)) T(std::forward<Args>(args)...);
        } catch (...) {
            if (size_ % kPerChunk == 0) {
                chunks::Free(chunks_.back());
                chunks_.pop_back();
            }
            throw;
        }
        ++size_;
        return *slot;
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    void clear()
    {
        for (std::size_t i = 0; i < size_; ++i)
            at(i)->~T();
        for (T* chunk : chunks_)
            chunks::Free(chunk);
        chunks_.clear();
        size_ = 0;
    }

    template <typename Owner, typename Value>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        Iterator(Owner* owner, std::size_t index) : owner_(owner), index_(index) {}
        reference operator*() const { return (*owner_)[index_]; }
        pointer operator->() const { return &(*owner_)[index_]; }
        Iterator& operator++()
        {
            ++index_;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator was = *this;
            ++index_;
            return was;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        Owner* owner_ = nullptr;
        std::size_t index_ = 0;
    };
    using iterator = Iterator<ChunkedVector, T>;
    using const_iterator = Iterator<const ChunkedVector, const T>;
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size_); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size_); }

private:
    T* at(std::size_t i) const { return chunks_[i / kPerChunk] + i % kPerChunk; }

    std::vector<T*> chunks_;
    std::size_t size_ = 0;
};

} // namespace gemmary
