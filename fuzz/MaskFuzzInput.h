#pragma once
// One fuzz input through the whole mask engine. The bytes are cut at NUL: the first piece is a
// mask-list text, the second a search root, the rest paths. The list is built and asked about
// every path; the first piece is also compiled as one pattern and searched in the other pieces,
// and for small cases compared with the plain transcription of the search.
// Shared by the libFuzzer target and the test that replays tests/data/mask_corpus.

#include "base/PathText.h"
#include "masks/MaskList.h"
#include "masks/PlainWildcardSearch.h"
#include "masks/WildcardPattern.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gemmary::fuzz {

// False when the search contradicts itself or the plain transcription.
inline bool RunMaskInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kMaxPieces = 16;
    // The transcription is slow (attempts x elements x text); keep its cases small.
    constexpr std::size_t kPlainPatternLimit = 24;
    constexpr std::size_t kPlainTextLimit = 96;

    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<QByteArrayView> pieces;
    qsizetype from = 0;
    while (pieces.size() + 1 < kMaxPieces) {
        const qsizetype cut = input.indexOf('\0', from);
        if (cut < 0)
            break;
        pieces.push_back(input.sliced(from, cut - from));
        from = cut + 1;
    }
    pieces.push_back(input.sliced(from));

    MaskList list;
    list.Build(pieces[0], pieces.size() > 1 ? pieces[1] : QByteArrayView());
    for (std::size_t i = 2; i < pieces.size(); ++i)
        list.Accepts(pieces[i]);
    if (pieces.size() == 1)
        list.Accepts(pieces[0]);

    const std::u32string pattern = DecodeChars(pieces[0]);
    if (pattern.empty())
        return true;
    WildcardPattern fast = WildcardPattern::Compile(pattern);
    const bool comparePlain = pattern.size() <= kPlainPatternLimit;
    reference::PlainWildcardSearch plain(comparePlain ? pattern : std::u32string());
    std::u32string text;
    for (std::size_t i = pieces.size() == 1 ? 0 : 1; i < pieces.size(); ++i) {
        DecodeChars(pieces[i], text);
        for (char32_t& c : text)
            c = FoldCase(c);
        const qsizetype length = qsizetype(text.size());
        const qsizetype end = fast.Search(text);
        if (end < -1 || end > length)
            return false;
        // Placed pieces lie end to end inside the text.
        if (end >= 0 && (fast.Covered() < 0 || fast.Covered() > end))
            return false;
        if (comparePlain && text.size() <= kPlainTextLimit) {
            if (plain.Search(text) != end)
                return false;
            if (end >= 0 && plain.Covered() != fast.Covered())
                return false;
        }
    }
    return true;
}

} // namespace gemmary::fuzz
