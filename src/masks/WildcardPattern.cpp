#include "masks/WildcardPattern.h"

#include <QChar>

#include <algorithm>
#include <bit>
#include <functional>
#include <queue>

namespace gemmary {

namespace {

constexpr char32_t kEscapedFirst = 0xDC80;
constexpr char32_t kEscapedLast = 0xDCFF;

// Where the wildcard set begins and ends around each position of the text being searched.
// A search uses them only while it runs, so every pattern of a thread can share one set.
struct TextTables {
    std::vector<qsizetype> nextWild;
    std::vector<qsizetype> nextNonWild;
    std::vector<qsizetype> prevNonWild;
};

TextTables& SharedTables()
{
    thread_local TextTables tables;
    return tables;
}

} // namespace

char32_t FoldCase(char32_t c)
{
    if (c < 0x80)
        return c >= U'a' && c <= U'z' ? c - 0x20 : c;
    if (c >= kEscapedFirst && c <= kEscapedLast)
        return c; // a byte that is not UTF-8 stands for itself
    return QChar::toUpper(c);
}

WildcardPattern WildcardPattern::Compile(std::u32string_view pattern)
{
    WildcardPattern w;
    w.elements_.reserve(pattern.size());
    for (qsizetype i = 0; i < qsizetype(pattern.size());) {
        Element e;
        if (pattern[i] == U'?' || pattern[i] == U'*') {
            e.kind = pattern[i] == U'?' ? Kind::One : Kind::Run;
            ++i;
            w.minLength_ += e.kind == Kind::One ? 1 : 0;
        } else {
            e.kind = Kind::Literal;
            e.textOffset = qsizetype(w.literals_.size());
            for (; i < qsizetype(pattern.size()) && pattern[i] != U'?' && pattern[i] != U'*'; ++i)
                w.literals_.push_back(FoldCase(pattern[i]));
            e.textLength = qsizetype(w.literals_.size()) - e.textOffset;
            w.minLength_ += e.textLength;
        }
        w.elements_.push_back(e);
    }

    // The plan: literals and the "?"s next to planned elements first, scanning from the left; then
    // the leftmost "?" left over; then the "*"s from the left.
    const qsizetype m = qsizetype(w.elements_.size());
    std::vector<bool> planned(size_t(m), false);
    std::vector<bool> queued(size_t(m), false);
    std::priority_queue<qsizetype, std::vector<qsizetype>, std::greater<>> eligible;
    for (qsizetype i = 0; i < m; ++i) {
        if (w.elements_[size_t(i)].kind == Kind::Literal) {
            eligible.push(i);
            queued[size_t(i)] = true;
        }
    }
    qsizetype nextOne = 0;
    qsizetype nextAny = 0;
    w.plan_.reserve(size_t(m));
    while (qsizetype(w.plan_.size()) < m) {
        qsizetype x;
        if (!eligible.empty()) {
            x = eligible.top();
            eligible.pop();
        } else {
            while (nextOne < m && (planned[size_t(nextOne)] || w.elements_[size_t(nextOne)].kind != Kind::One))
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
        w.plan_.push_back(qint32(x));
        for (const qsizetype n : {x - 1, x + 1}) {
            if (n >= 0 && n < m && !planned[size_t(n)] && !queued[size_t(n)]
                && w.elements_[size_t(n)].kind == Kind::One) {
                eligible.push(n);
                queued[size_t(n)] = true;
            }
        }
    }
    w.placedBits_.assign(size_t((m + 63) / 64), 0);
    w.CompileBlocks();
    return w;
}

void WildcardPattern::CompileBlocks()
{
    const qsizetype m = qsizetype(elements_.size());
    for (qsizetype i = 0; i < m;) {
        if (elements_[size_t(i)].kind == Kind::Run) {
            ++i;
            continue;
        }
        Block block;
        block.firstPiece = qsizetype(pieces_.size());
        for (; i < m && elements_[size_t(i)].kind != Kind::Run; ++i) {
            const Element& e = elements_[size_t(i)];
            if (i == plan_.front()) {
                firstBlock_ = qsizetype(blocks_.size());
                firstOffset_ = block.length;
            }
            if (e.kind == Kind::Literal) {
                pieces_.push_back(Piece{block.length, i, 0});
                block.length += e.textLength;
            } else {
                if (qsizetype(pieces_.size()) > block.firstPiece && pieces_.back().element < 0)
                    ++pieces_.back().count;
                else
                    pieces_.push_back(Piece{block.length, -1, 1});
                block.length += 1;
            }
        }
        block.pieceCount = qsizetype(pieces_.size()) - block.firstPiece;
        blocks_.push_back(block);
    }
}

qsizetype WildcardPattern::Search(std::u32string_view text)
{
    const qsizetype length = qsizetype(text.size());
    covered_ = 0;
    // Every match places each literal and "?" on characters of its own.
    if (elements_.empty() || minLength_ > length)
        return -1;
    PrepareText(text);

    // The attempts below run exactly as planned; the checks around them only skip attempts whose
    // failure is certain, and end the search when no later attempt can succeed.
    Element& q = elements_[size_t(plan_.front())];
    qsizetype lastUsefulStart = -2; // worked out at the first retry
    for (qsizetype windowStart = 0;;) {
        // q is first in the plan, so it is always fitted forward from the window start over the
        // rest of the text. Finding no place now, it finds none later either (and a "*" first in
        // the plan means a pattern of "*"s only, which then all stay empty).
        qsizetype qStart;
        if (q.kind == Kind::Literal) {
            qStart = FirstOccurrence(q, windowStart);
        } else {
            qStart = NextWild(windowStart);
            if (qStart >= length)
                qStart = -1;
        }
        if (qStart < 0)
            return -1;

        bool worthTrying = true;
        if (firstBlock_ >= 0) {
            if (windowStart > 0) {
                if (lastUsefulStart == -2)
                    lastUsefulStart = LastUsefulFirstStart();
                if (qStart > lastUsefulStart)
                    return -1;
            }
            // A match lays q's block out around q, whatever order its pieces are placed in.
            worthTrying = BlockFits(blocks_[size_t(firstBlock_)], qStart - firstOffset_);
        }
        if (worthTrying && Attempt(windowStart)) {
            const qsizetype end = MatchEnd();
            if (end >= 0)
                return end;
        }
        windowStart = q.kind == Kind::Run ? q.end + 1 : qStart + 1;
        if (windowStart >= length)
            return -1;
    }
}

bool WildcardPattern::BlockFits(const Block& block, qsizetype p) const
{
    if (p < 0 || p + block.length > qsizetype(text_.size()))
        return false;
    for (qsizetype k = block.firstPiece; k < block.firstPiece + block.pieceCount; ++k) {
        const Piece& piece = pieces_[size_t(k)];
        const qsizetype at = p + piece.offset;
        if (piece.element >= 0) {
            if (!LiteralAt(elements_[size_t(piece.element)], at))
                return false;
        } else if (NextNonWild(at) < at + piece.count) {
            return false;
        }
    }
    return true;
}

qsizetype WildcardPattern::LastUsefulFirstStart() const
{
    // A match holds the blocks in pattern order without overlap. Placing them from the right,
    // each as far right as it fits, gives the latest start any match can give q's block.
    qsizetype limit = qsizetype(text_.size());
    for (qsizetype b = qsizetype(blocks_.size()) - 1; b >= firstBlock_; --b) {
        const Block& block = blocks_[size_t(b)];
        qsizetype p = limit - block.length;
        while (p >= 0 && !BlockFits(block, p))
            --p;
        if (p < 0)
            return -1;
        limit = p;
    }
    return limit + firstOffset_;
}

bool WildcardPattern::Attempt(qsizetype windowStart)
{
    for (qsizetype k = 0; k < touched_; ++k) {
        const qsizetype i = plan_[size_t(k)];
        elements_[size_t(i)].state = State::Unplaced;
        placedBits_[size_t(i / 64)] = 0;
    }
    minPlaced_ = qsizetype(elements_.size());
    maxPlaced_ = -1;
    touched_ = 0;
    for (const qint32 i : plan_) {
        ++touched_;
        if (!Place(i, windowStart))
            return false;
    }
    return true;
}

bool WildcardPattern::Place(qsizetype i, qsizetype windowStart)
{
    const qsizetype m = qsizetype(elements_.size());
    Element& e = elements_[size_t(i)];
    const qsizetype left = NearestPlacedLeft(i);
    const qsizetype right = NearestPlacedRight(i);
    const qsizetype lo = left >= 0 ? elements_[size_t(left)].end + 1 : windowStart;
    const qsizetype hi = right < m ? elements_[size_t(right)].start : qsizetype(text_.size());
    const bool leftNeighbourPlaced = i > 0 && elements_[size_t(i - 1)].state == State::Placed;
    const bool rightNeighbourPlaced = i + 1 < m && elements_[size_t(i + 1)].state == State::Placed;

    if (rightNeighbourPlaced && !leftNeighbourPlaced) {
        // The window start plays no part backward.
        const qsizetype low = left >= 0 ? elements_[size_t(left)].end : -1;
        if (hi >= 1)
            FitBackward(e, hi - 1, low);
    } else {
        FitForward(e, lo, hi);
    }
    if (e.state != State::Placed) {
        if (e.kind != Kind::Run)
            return false;
        e.state = State::Empty;
        return true;
    }
    MarkPlaced(i);
    // Placed elements never move within an attempt: a gap to a placed neighbour already breaks
    // the end-to-end rule, so the attempt can stop here with the same outcome.
    if (leftNeighbourPlaced && elements_[size_t(i - 1)].end + 1 != e.start)
        return false;
    if (rightNeighbourPlaced && e.end + 1 != elements_[size_t(i + 1)].start)
        return false;
    return true;
}

void WildcardPattern::FitForward(Element& e, qsizetype lo, qsizetype hi)
{
    if (lo >= hi)
        return;
    if (e.kind == Kind::Literal) {
        const qsizetype p = FirstOccurrence(e, lo);
        if (p >= 0 && p + e.textLength <= hi) {
            e.state = State::Placed;
            e.start = p;
            e.end = p + e.textLength - 1;
        }
        return;
    }
    const qsizetype p = NextWild(lo);
    if (p >= hi)
        return;
    const qsizetype maximum = e.kind == Kind::One ? 1 : kRunMaximum;
    e.state = State::Placed;
    e.start = p;
    e.end = std::min({NextNonWild(p), hi, p + maximum}) - 1;
}

void WildcardPattern::FitBackward(Element& e, qsizetype p, qsizetype low)
{
    if (e.kind == Kind::Literal) {
        const qsizetype start = p - e.textLength + 1;
        if (start > low && start >= 0 && LiteralAt(e, start)) {
            e.state = State::Placed;
            e.start = start;
            e.end = p;
        }
        return;
    }
    if (p <= low && low > 0)
        return;
    if (!InWildcardSet(text_[size_t(p)]))
        return;
    const qsizetype maximum = e.kind == Kind::One ? 1 : kRunMaximum;
    // The character at p is always taken, even at low = 0 and p = 0; the rest lie above low.
    const qsizetype start = std::min(p, std::max({low + 1, qsizetype(0), p - maximum + 1, PrevNonWild(p) + 1}));
    e.state = State::Placed;
    e.start = start;
    e.end = p;
}

void WildcardPattern::MarkPlaced(qsizetype i)
{
    placedBits_[size_t(i / 64)] |= quint64(1) << (i % 64);
    minPlaced_ = std::min(minPlaced_, i);
    maxPlaced_ = std::max(maxPlaced_, i);
}

qsizetype WildcardPattern::MatchEnd()
{
    qsizetype previousEnd = -1;
    bool any = false;
    qsizetype covered = 0;
    for (const Element& e : elements_) {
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
    covered_ = covered;
    return previousEnd + 1;
}

qsizetype WildcardPattern::NearestPlacedLeft(qsizetype i) const
{
    if (minPlaced_ >= i)
        return -1;
    qsizetype word = (i - 1) / 64;
    quint64 bits = placedBits_[size_t(word)] & (~quint64(0) >> (63 - (i - 1) % 64));
    while (bits == 0)
        bits = placedBits_[size_t(--word)];
    return word * 64 + 63 - std::countl_zero(bits);
}

qsizetype WildcardPattern::NearestPlacedRight(qsizetype i) const
{
    if (maxPlaced_ <= i)
        return qsizetype(elements_.size());
    qsizetype word = (i + 1) / 64;
    quint64 bits = placedBits_[size_t(word)] & (~quint64(0) << ((i + 1) % 64));
    while (bits == 0)
        bits = placedBits_[size_t(++word)];
    return word * 64 + std::countr_zero(bits);
}

void WildcardPattern::PrepareText(std::u32string_view text)
{
    text_ = text;
    for (Element& e : elements_) {
        e.cacheFrom = qsizetype(text.size()) + 1;
        e.cacheFound = -1;
    }
    const qsizetype length = qsizetype(text.size());
    allWild_ = std::all_of(text.begin(), text.end(), InWildcardSet);
    if (allWild_)
        return;
    // Names rarely hold control characters; when they do, these tables keep each fit O(1).
    TextTables& tables = SharedTables();
    if (qsizetype(tables.nextWild.size()) < length + 1) {
        tables.nextWild.resize(size_t(length + 1));
        tables.nextNonWild.resize(size_t(length + 1));
        tables.prevNonWild.resize(size_t(length + 1));
    }
    qsizetype* nextWild = tables.nextWild.data();
    qsizetype* nextNonWild = tables.nextNonWild.data();
    qsizetype* prevNonWild = tables.prevNonWild.data();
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
    nextWild_ = nextWild;
    nextNonWild_ = nextNonWild;
    prevNonWild_ = prevNonWild;
}

qsizetype WildcardPattern::NextWild(qsizetype i) const
{
    return allWild_ ? i : nextWild_[i];
}

qsizetype WildcardPattern::NextNonWild(qsizetype i) const
{
    return allWild_ ? qsizetype(text_.size()) : nextNonWild_[i];
}

qsizetype WildcardPattern::PrevNonWild(qsizetype i) const
{
    return allWild_ ? -1 : prevNonWild_[i];
}

bool WildcardPattern::LiteralAt(const Element& e, qsizetype p) const
{
    return text_.substr(size_t(p), size_t(e.textLength))
        == std::u32string_view(literals_).substr(size_t(e.textOffset), size_t(e.textLength));
}

qsizetype WildcardPattern::FirstOccurrence(Element& e, qsizetype from) const
{
    // Later attempts ask again from further right; the answer stands while `from` has not passed it.
    if (e.cacheFrom <= from && (e.cacheFound < 0 || from <= e.cacheFound))
        return e.cacheFound;
    const char32_t first = literals_[size_t(e.textOffset)];
    const qsizetype last = qsizetype(text_.size()) - e.textLength;
    qsizetype found = -1;
    for (qsizetype p = from; p <= last; ++p) {
        if (text_[size_t(p)] == first && LiteralAt(e, p)) {
            found = p;
            break;
        }
    }
    e.cacheFrom = from;
    e.cacheFound = found;
    return found;
}

} // namespace gemmary
