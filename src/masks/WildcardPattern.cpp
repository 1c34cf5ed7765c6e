#include "masks/WildcardPattern.h"

#include <QChar>

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <queue>
#include <type_traits>
#include <utility>

namespace gemmary {

namespace {

constexpr char32_t kEscapedFirst = 0xDC80;
constexpr char32_t kEscapedLast = 0xDCFF;

} // namespace

// The state of one search. Each thread has one, which every pattern it searches uses in turn.
struct WildcardPattern::MatchState {
    std::u32string_view text;
    std::vector<Placement> placements; // by element
    std::vector<quint64> placedBits;   // by element: placed in this attempt
    qsizetype minPlaced = 0;
    qsizetype maxPlaced = -1;
    qsizetype covered = 0;
    qsizetype touched = 0; // plan entries the last attempt went through
    bool allWild = true;
    // Where the wildcard set begins and ends around each position of the text; made only for a
    // text that holds characters outside it.
    std::vector<qsizetype> nextWild;
    std::vector<qsizetype> nextNonWild;
    std::vector<qsizetype> prevNonWild;
};

WildcardPattern::MatchState& WildcardPattern::ThreadState()
{
    thread_local MatchState state;
    return state;
}

qsizetype WildcardPattern::Covered() { return ThreadState().covered; }

char32_t FoldCase(char32_t c)
{
    if (c < 0x80)
        return c >= U'a' && c <= U'z' ? c - 0x20 : c;
    if (c >= kEscapedFirst && c <= kEscapedLast)
        return c; // a byte that is not UTF-8 stands for itself
    return QChar::toUpper(c);
}

struct WildcardPattern::Parts {
    std::vector<Element> elements;
    std::vector<qint32> plan;
    std::u32string literals;
    std::vector<Block> blocks;
    std::vector<Piece> pieces;
    qsizetype firstBlock = -1;
    qsizetype firstOffset = 0;
};

WildcardPattern WildcardPattern::Compile(std::u32string_view pattern)
{
    WildcardPattern w;
    Parts parts;
    std::vector<Element>& elements = parts.elements;
    for (qsizetype i = 0; i < qsizetype(pattern.size());) {
        Element e;
        if (pattern[i] == U'?' || pattern[i] == U'*') {
            e.kind = pattern[i] == U'?' ? Kind::One : Kind::Run;
            ++i;
            w.minLength_ += e.kind == Kind::One ? 1 : 0;
        } else {
            e.kind = Kind::Literal;
            e.textOffset = qsizetype(parts.literals.size());
            for (; i < qsizetype(pattern.size()) && pattern[i] != U'?' && pattern[i] != U'*'; ++i)
                parts.literals.push_back(FoldCase(pattern[i]));
            e.textLength = qsizetype(parts.literals.size()) - e.textOffset;
            w.minLength_ += e.textLength;
        }
        elements.push_back(e);
    }

    // The plan: literals and the "?"s next to planned elements first, scanning from the left; then
    // the leftmost "?" left over; then the "*"s from the left.
    const qsizetype m = qsizetype(elements.size());
    std::vector<bool> planned(size_t(m), false);
    std::vector<bool> queued(size_t(m), false);
    std::priority_queue<qsizetype, std::vector<qsizetype>, std::greater<>> eligible;
    for (qsizetype i = 0; i < m; ++i) {
        if (elements[size_t(i)].kind == Kind::Literal) {
            eligible.push(i);
            queued[size_t(i)] = true;
        }
    }
    qsizetype nextOne = 0;
    qsizetype nextAny = 0;
    std::vector<qint32>& plan = parts.plan;
    plan.reserve(size_t(m));
    while (qsizetype(plan.size()) < m) {
        qsizetype x;
        if (!eligible.empty()) {
            x = eligible.top();
            eligible.pop();
        } else {
            while (nextOne < m && (planned[size_t(nextOne)] || elements[size_t(nextOne)].kind != Kind::One))
                ++nextOne;
            if (nextOne < m) {
                x = nextOne;
            } else {
                while (planned[size_t(nextAny)])
                    ++nextAny;
                x = nextAny;
            }
        }
        planned[size_t(x)] = true;
        plan.push_back(qint32(x));
        for (const qsizetype n : {x - 1, x + 1}) {
            if (n >= 0 && n < m && !planned[size_t(n)] && !queued[size_t(n)]
                && elements[size_t(n)].kind == Kind::One) {
                eligible.push(n);
                queued[size_t(n)] = true;
            }
        }
    }
    CompileBlocks(parts);
    w.Keep(parts);
    return w;
}

WildcardPattern& WildcardPattern::operator=(WildcardPattern&& other) noexcept
{
    storage_ = std::move(other.storage_);
    elements_ = std::exchange(other.elements_, {});
    plan_ = std::exchange(other.plan_, {});
    blocks_ = std::exchange(other.blocks_, {});
    pieces_ = std::exchange(other.pieces_, {});
    literals_ = std::exchange(other.literals_, {});
    minLength_ = std::exchange(other.minLength_, 0);
    firstBlock_ = std::exchange(other.firstBlock_, -1);
    firstOffset_ = std::exchange(other.firstOffset_, 0);
    return *this;
}

void WildcardPattern::Keep(const Parts& parts)
{
    // One block, each part at an offset aligned for its kind.
    std::size_t size = 0;
    const auto place = [&size](std::size_t count, std::size_t itemSize, std::size_t alignment) {
        size = (size + alignment - 1) / alignment * alignment;
        const std::size_t at = size;
        size += count * itemSize;
        return at;
    };
    const std::size_t elementsAt = place(parts.elements.size(), sizeof(Element), alignof(Element));
    const std::size_t blocksAt = place(parts.blocks.size(), sizeof(Block), alignof(Block));
    const std::size_t piecesAt = place(parts.pieces.size(), sizeof(Piece), alignof(Piece));
    const std::size_t planAt = place(parts.plan.size(), sizeof(qint32), alignof(qint32));
    const std::size_t literalsAt = place(parts.literals.size(), sizeof(char32_t), alignof(char32_t));
    // operator new gives room aligned for any of them.
    storage_ = std::make_unique_for_overwrite<std::byte[]>(size);
    std::byte* base = storage_.get();
    const auto copy = [base](const auto& from, std::size_t at) {
        using Item = typename std::decay_t<decltype(from)>::value_type;
        Item* to = reinterpret_cast<Item*>(base + at);
        std::uninitialized_copy(from.begin(), from.end(), to);
        return to;
    };
    elements_ = {copy(parts.elements, elementsAt), parts.elements.size()};
    blocks_ = {copy(parts.blocks, blocksAt), parts.blocks.size()};
    pieces_ = {copy(parts.pieces, piecesAt), parts.pieces.size()};
    plan_ = {copy(parts.plan, planAt), parts.plan.size()};
    literals_ = {copy(parts.literals, literalsAt), parts.literals.size()};
    firstBlock_ = parts.firstBlock;
    firstOffset_ = parts.firstOffset;
}

void WildcardPattern::CompileBlocks(Parts& parts)
{
    const std::vector<Element>& elements = parts.elements;
    std::vector<Piece>& pieces = parts.pieces;
    const qsizetype m = qsizetype(elements.size());
    for (qsizetype i = 0; i < m;) {
        if (elements[size_t(i)].kind == Kind::Run) {
            ++i;
            continue;
        }
        Block block;
        block.firstPiece = qsizetype(pieces.size());
        for (; i < m && elements[size_t(i)].kind != Kind::Run; ++i) {
            const Element& e = elements[size_t(i)];
            if (i == parts.plan.front()) {
                parts.firstBlock = qsizetype(parts.blocks.size());
                parts.firstOffset = block.length;
            }
            if (e.kind == Kind::Literal) {
                pieces.push_back(Piece{block.length, i, 0});
                block.length += e.textLength;
            } else {
                if (qsizetype(pieces.size()) > block.firstPiece && pieces.back().element < 0)
                    ++pieces.back().count;
                else
                    pieces.push_back(Piece{block.length, -1, 1});
                block.length += 1;
            }
        }
        block.pieceCount = qsizetype(pieces.size()) - block.firstPiece;
        parts.blocks.push_back(block);
    }
}

qsizetype WildcardPattern::Search(std::u32string_view text) const
{
    MatchState& s = ThreadState();
    const qsizetype length = qsizetype(text.size());
    s.covered = 0;
    // Every match places each literal and "?" on characters of its own.
    if (elements_.empty() || minLength_ > length)
        return -1;
    PrepareText(s, text);

    // The attempts below run exactly as planned; the checks around them only skip attempts whose
    // failure is certain, and end the search when no later attempt can succeed.
    const qsizetype qi = plan_.front();
    const Element& q = elements_[size_t(qi)];
    qsizetype lastUsefulStart = -2; // worked out at the first retry
    for (qsizetype windowStart = 0;;) {
        // q is first in the plan, so it is always fitted forward from the window start over the
        // rest of the text. Finding no place now, it finds none later either (and a "*" first in
        // the plan means a pattern of "*"s only, which then all stay empty).
        qsizetype qStart;
        if (q.kind == Kind::Literal) {
            qStart = FirstOccurrence(s, qi, windowStart);
        } else {
            qStart = NextWild(s, windowStart);
            if (qStart >= length)
                qStart = -1;
        }
        if (qStart < 0)
            return -1;

        bool worthTrying = true;
        if (firstBlock_ >= 0) {
            if (windowStart > 0) {
                if (lastUsefulStart == -2)
                    lastUsefulStart = LastUsefulFirstStart(s);
                if (qStart > lastUsefulStart)
                    return -1;
            }
            // A match lays q's block out around q, whatever order its pieces are placed in.
            worthTrying = BlockFits(s, blocks_[size_t(firstBlock_)], qStart - firstOffset_);
        }
        if (worthTrying && Attempt(s, windowStart)) {
            const qsizetype end = MatchEnd(s);
            if (end >= 0)
                return end;
        }
        windowStart = q.kind == Kind::Run ? s.placements[size_t(qi)].end + 1 : qStart + 1;
        if (windowStart >= length)
            return -1;
    }
}

bool WildcardPattern::BlockFits(const MatchState& s, const Block& block, qsizetype p) const
{
    if (p < 0 || p + block.length > qsizetype(s.text.size()))
        return false;
    for (qsizetype k = block.firstPiece; k < block.firstPiece + block.pieceCount; ++k) {
        const Piece& piece = pieces_[size_t(k)];
        const qsizetype at = p + piece.offset;
        if (piece.element >= 0) {
            if (!LiteralAt(s, elements_[size_t(piece.element)], at))
                return false;
        } else if (NextNonWild(s, at) < at + piece.count) {
            return false;
        }
    }
    return true;
}

qsizetype WildcardPattern::LastUsefulFirstStart(const MatchState& s) const
{
    // A match holds the blocks in pattern order without overlap. Placing them from the right,
    // each as far right as it fits, gives the latest start any match can give q's block.
    qsizetype limit = qsizetype(s.text.size());
    for (qsizetype b = qsizetype(blocks_.size()) - 1; b >= firstBlock_; --b) {
        const Block& block = blocks_[size_t(b)];
        qsizetype p = limit - block.length;
        while (p >= 0 && !BlockFits(s, block, p))
            --p;
        if (p < 0)
            return -1;
        limit = p;
    }
    return limit + firstOffset_;
}

bool WildcardPattern::Attempt(MatchState& s, qsizetype windowStart) const
{
    for (qsizetype k = 0; k < s.touched; ++k) {
        const qsizetype i = plan_[size_t(k)];
        s.placements[size_t(i)].state = State::Unplaced;
        s.placedBits[size_t(i / 64)] = 0;
    }
    s.minPlaced = qsizetype(elements_.size());
    s.maxPlaced = -1;
    s.touched = 0;
    for (const qint32 i : plan_) {
        ++s.touched;
        if (!Place(s, i, windowStart))
            return false;
    }
    return true;
}

bool WildcardPattern::Place(MatchState& s, qsizetype i, qsizetype windowStart) const
{
    const qsizetype m = qsizetype(elements_.size());
    const Element& e = elements_[size_t(i)];
    Placement& at = s.placements[size_t(i)];
    const auto placement = [&s](qsizetype k) -> const Placement& { return s.placements[size_t(k)]; };
    const qsizetype left = NearestPlacedLeft(s, i);
    const qsizetype right = NearestPlacedRight(s, i);
    const qsizetype lo = left >= 0 ? placement(left).end + 1 : windowStart;
    const qsizetype hi = right < m ? placement(right).start : qsizetype(s.text.size());
    const bool leftNeighbourPlaced = i > 0 && placement(i - 1).state == State::Placed;
    const bool rightNeighbourPlaced = i + 1 < m && placement(i + 1).state == State::Placed;

    if (rightNeighbourPlaced && !leftNeighbourPlaced) {
        // The window start plays no part backward.
        const qsizetype low = left >= 0 ? placement(left).end : -1;
        if (hi >= 1)
            FitBackward(s, i, hi - 1, low);
    } else {
        FitForward(s, i, lo, hi);
    }
    if (at.state != State::Placed) {
        if (e.kind != Kind::Run)
            return false;
        at.state = State::Empty;
        return true;
    }
    MarkPlaced(s, i);
    // Placed elements never move within an attempt: a gap to a placed neighbour already breaks
    // the end-to-end rule, so the attempt can stop here with the same outcome.
    if (leftNeighbourPlaced && placement(i - 1).end + 1 != at.start)
        return false;
    if (rightNeighbourPlaced && at.end + 1 != placement(i + 1).start)
        return false;
    return true;
}

void WildcardPattern::FitForward(MatchState& s, qsizetype i, qsizetype lo, qsizetype hi) const
{
    if (lo >= hi)
        return;
    const Element& e = elements_[size_t(i)];
    Placement& at = s.placements[size_t(i)];
    if (e.kind == Kind::Literal) {
        const qsizetype p = FirstOccurrence(s, i, lo);
        if (p >= 0 && p + e.textLength <= hi) {
            at.state = State::Placed;
            at.start = p;
            at.end = p + e.textLength - 1;
        }
        return;
    }
    const qsizetype p = NextWild(s, lo);
    if (p >= hi)
        return;
    const qsizetype maximum = e.kind == Kind::One ? 1 : kRunMaximum;
    at.state = State::Placed;
    at.start = p;
    at.end = std::min({NextNonWild(s, p), hi, p + maximum}) - 1;
}

void WildcardPattern::FitBackward(MatchState& s, qsizetype i, qsizetype p, qsizetype low) const
{
    const Element& e = elements_[size_t(i)];
    Placement& at = s.placements[size_t(i)];
    if (e.kind == Kind::Literal) {
        const qsizetype start = p - e.textLength + 1;
        if (start > low && start >= 0 && LiteralAt(s, e, start)) {
            at.state = State::Placed;
            at.start = start;
            at.end = p;
        }
        return;
    }
    if (p <= low && low > 0)
        return;
    if (!InWildcardSet(s.text[size_t(p)]))
        return;
    const qsizetype maximum = e.kind == Kind::One ? 1 : kRunMaximum;
    // The character at p is always taken, even at low = 0 and p = 0; the rest lie above low.
    const qsizetype start = std::min(p, std::max({low + 1, qsizetype(0), p - maximum + 1, PrevNonWild(s, p) + 1}));
    at.state = State::Placed;
    at.start = start;
    at.end = p;
}

void WildcardPattern::MarkPlaced(MatchState& s, qsizetype i)
{
    s.placedBits[size_t(i / 64)] |= quint64(1) << (i % 64);
    s.minPlaced = std::min(s.minPlaced, i);
    s.maxPlaced = std::max(s.maxPlaced, i);
}

qsizetype WildcardPattern::MatchEnd(MatchState& s) const
{
    qsizetype previousEnd = -1;
    bool any = false;
    qsizetype covered = 0;
    for (size_t i = 0; i < elements_.size(); ++i) {
        const Placement& e = s.placements[i];
        if (e.state != State::Placed)
            continue;
        if (any && e.start != previousEnd + 1)
            return -1;
        any = true;
        previousEnd = e.end;
        covered += e.end - e.start + 1;
    }
    if (!any)
        return -1;
    s.covered = covered;
    return previousEnd + 1;
}

qsizetype WildcardPattern::NearestPlacedLeft(const MatchState& s, qsizetype i)
{
    if (s.minPlaced >= i)
        return -1;
    qsizetype word = (i - 1) / 64;
    quint64 bits = s.placedBits[size_t(word)] & (~quint64(0) >> (63 - (i - 1) % 64));
    while (bits == 0)
        bits = s.placedBits[size_t(--word)];
    return word * 64 + 63 - std::countl_zero(bits);
}

qsizetype WildcardPattern::NearestPlacedRight(const MatchState& s, qsizetype i) const
{
    if (s.maxPlaced <= i)
        return qsizetype(elements_.size());
    qsizetype word = (i + 1) / 64;
    quint64 bits = s.placedBits[size_t(word)] & (~quint64(0) << ((i + 1) % 64));
    while (bits == 0)
        bits = s.placedBits[size_t(++word)];
    return word * 64 + std::countr_zero(bits);
}

void WildcardPattern::PrepareText(MatchState& s, std::u32string_view text) const
{
    s.text = text;
    // The state is the thread's: whatever pattern used it last, this one starts afresh.
    const size_t m = elements_.size();
    if (s.placements.size() < m)
        s.placements.resize(m);
    for (size_t i = 0; i < m; ++i)
        s.placements[i] = Placement{State::Unplaced, 0, 0, qsizetype(text.size()) + 1, -1};
    const size_t words = (m + 63) / 64;
    if (s.placedBits.size() < words)
        s.placedBits.resize(words);
    std::fill_n(s.placedBits.begin(), words, 0);
    s.touched = 0;

    const qsizetype length = qsizetype(text.size());
    s.allWild = std::all_of(text.begin(), text.end(), InWildcardSet);
    if (s.allWild)
        return;
    // Names rarely hold control characters; when they do, these tables keep each fit O(1).
    if (qsizetype(s.nextWild.size()) < length + 1) {
        s.nextWild.resize(size_t(length + 1));
        s.nextNonWild.resize(size_t(length + 1));
        s.prevNonWild.resize(size_t(length + 1));
    }
    qsizetype* nextWild = s.nextWild.data();
    qsizetype* nextNonWild = s.nextNonWild.data();
    qsizetype* prevNonWild = s.prevNonWild.data();
    nextWild[length] = length;
    nextNonWild[length] = length;
    for (qsizetype i = length - 1; i >= 0; --i) {
        const bool wild = InWildcardSet(text[size_t(i)]);
        nextWild[i] = wild ? i : nextWild[i + 1];
        nextNonWild[i] = wild ? nextNonWild[i + 1] : i;
    }
    qsizetype last = -1;
    for (qsizetype i = 0; i < length; ++i) {
        if (!InWildcardSet(text[size_t(i)]))
            last = i;
        prevNonWild[i] = last;
    }
}

qsizetype WildcardPattern::NextWild(const MatchState& s, qsizetype i)
{
    return s.allWild ? i : s.nextWild[size_t(i)];
}

qsizetype WildcardPattern::NextNonWild(const MatchState& s, qsizetype i)
{
    return s.allWild ? qsizetype(s.text.size()) : s.nextNonWild[size_t(i)];
}

qsizetype WildcardPattern::PrevNonWild(const MatchState& s, qsizetype i)
{
    return s.allWild ? -1 : s.prevNonWild[size_t(i)];
}

bool WildcardPattern::LiteralAt(const MatchState& s, const Element& e, qsizetype p) const
{
    return s.text.substr(size_t(p), size_t(e.textLength))
        == literals_.substr(size_t(e.textOffset), size_t(e.textLength));
}

qsizetype WildcardPattern::FirstOccurrence(MatchState& s, qsizetype i, qsizetype from) const
{
    const Element& e = elements_[size_t(i)];
    Placement& cache = s.placements[size_t(i)];
    // Later attempts ask again from further right; the answer stands while `from` has not passed it.
    if (cache.cacheFrom <= from && (cache.cacheFound < 0 || from <= cache.cacheFound))
        return cache.cacheFound;
    const char32_t first = literals_[size_t(e.textOffset)];
    const qsizetype last = qsizetype(s.text.size()) - e.textLength;
    qsizetype found = -1;
    for (qsizetype p = from; p <= last; ++p) {
        if (s.text[size_t(p)] == first && LiteralAt(s, e, p)) {
            found = p;
            break;
        }
    }
    cache.cacheFrom = from;
    cache.cacheFound = found;
    return found;
}

} // namespace gemmary
