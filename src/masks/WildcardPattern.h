#pragma once
// One compiled wildcard pattern: "?" takes exactly one character, "*" a run of characters (possibly
// none), everything else stands for itself; there is no escape character.
//
// The search places the pattern's pieces one at a time in a fixed plan order (literals first), each
// at the first position that fits, and takes the first arrangement whose pieces lie end to end; only
// then does it move its window start on. It is deliberately not a backtracking matcher: users' stored
// mask lists mean what this search answers, including where a backtracking matcher would differ.
//
// Texts are code points (see DecodeChars): an invalid UTF-8 byte is one character of its own.

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gemmary {

// Simple Unicode upper case; a-z become A-Z, other ASCII and escaped bytes (U+DC80..U+DCFF) stay.
char32_t FoldCase(char32_t c);

// The characters a wildcard may take: every character a file name can hold. A Linux name may
// contain tabs, newlines and other control characters; were they outside the set, "*.*" would
// silently pass over such files in every search.
constexpr bool InWildcardSet(char32_t c)
{
    return c != 0;
}

class WildcardPattern {
public:
    static constexpr qsizetype kRunMaximum = 0x7FFF;

    WildcardPattern() = default;
    WildcardPattern(WildcardPattern&& other) noexcept { *this = std::move(other); }
    // The pattern moved from is left empty: it finds nothing.
    WildcardPattern& operator=(WildcardPattern&& other) noexcept;

    // Literal characters are folded with FoldCase here; the texts searched are expected folded.
    static WildcardPattern Compile(std::u32string_view pattern);

    // One past the end of the match found, or -1. The match state is the thread's, shared by
    // every pattern (a long mask list keeps only what its patterns are): threads may search one
    // pattern at once. Allocates only when a text is longer, or a pattern has more elements, than
    // any the thread searched before.
    qsizetype Search(std::u32string_view text) const;
    // After a Search that returned 0 or more, and before the thread's next Search: the number of
    // characters the match covers.
    static qsizetype Covered();

private:
    enum class Kind : quint8 { Literal, One, Run };
    enum class State : quint8 { Unplaced, Empty, Placed };

    struct Element {
        Kind kind = Kind::Literal;
        qsizetype textOffset = 0; // literals: into literals_
        qsizetype textLength = 0;
    };
    // Where one search put an element.
    struct Placement {
        State state = State::Unplaced;
        qsizetype start = 0;
        qsizetype end = 0; // inclusive
        // Literals: the first occurrence at or after cacheFrom (-1: none), valid for one text.
        qsizetype cacheFrom = 0;
        qsizetype cacheFound = -1;
    };
    struct MatchState;
    static MatchState& ThreadState();

    // A block: a maximal stretch of elements without "*"; a match lays it out on exactly
    // `length` characters. Its pieces are literals and stretches of "?" at fixed offsets.
    struct Block {
        qsizetype firstPiece = 0;
        qsizetype pieceCount = 0;
        qsizetype length = 0;
    };
    struct Piece {
        qsizetype offset = 0;
        qsizetype element = -1; // a literal, or -1 for `count` "?"s
        qsizetype count = 0;
    };

    // The compiled pattern, kept in one block (a mask list may hold a million patterns).
    struct Parts;
    void Keep(const Parts& parts);
    static void CompileBlocks(Parts& parts);
    bool BlockFits(const MatchState& s, const Block& block, qsizetype p) const;
    qsizetype LastUsefulFirstStart(const MatchState& s) const;
    bool Attempt(MatchState& s, qsizetype windowStart) const;
    bool Place(MatchState& s, qsizetype i, qsizetype windowStart) const;
    void FitForward(MatchState& s, qsizetype i, qsizetype lo, qsizetype hi) const;
    void FitBackward(MatchState& s, qsizetype i, qsizetype p, qsizetype low) const;
    static void MarkPlaced(MatchState& s, qsizetype i);
    qsizetype MatchEnd(MatchState& s) const;
    static qsizetype NearestPlacedLeft(const MatchState& s, qsizetype i);
    qsizetype NearestPlacedRight(const MatchState& s, qsizetype i) const;

    void PrepareText(MatchState& s, std::u32string_view text) const;
    static qsizetype NextWild(const MatchState& s, qsizetype i);
    static qsizetype NextNonWild(const MatchState& s, qsizetype i);
    static qsizetype PrevNonWild(const MatchState& s, qsizetype i);
    bool LiteralAt(const MatchState& s, const Element& e, qsizetype p) const;
    qsizetype FirstOccurrence(MatchState& s, qsizetype i, qsizetype from) const;

    std::unique_ptr<std::byte[]> storage_; // what the views below show
    std::span<const Element> elements_;    // pattern order; neighbours are the adjacent indexes
    std::span<const qint32> plan_;         // element indexes
    std::span<const Block> blocks_;
    std::span<const Piece> pieces_;
    std::u32string_view literals_;
    qsizetype minLength_ = 0;        // characters every match needs: literals and "?"s
    qsizetype firstBlock_ = -1;      // the block of the element placed first, unless that is a "*"
    qsizetype firstOffset_ = 0;      // where that element lies in its block
};

} // namespace gemmary
