/*
 * Finds one match of a wildcard pattern by fitting its elements in a fixed order that favours
 * literals. The constructor cuts the pattern into elements and ranks them into a plan. Search
 * follows that plan from a moving window start, fits each element between those already placed,
 * and accepts an attempt only if the placed pieces touch end to end. Within an attempt nothing
 * placed is moved again. The elements keep the state of the latest attempt, so Covered has meaning
 * only after a Search that did not return -1.
 */
#pragma once
// The planned first-fit search written out step by step, with no shortcuts and no care for speed.
// WildcardPattern must give the same answers; the tests and the fuzz target compare the two.

#include "masks/WildcardPattern.h"

#include <string>
#include <string_view>
#include <vector>

namespace gemmary::reference {

class PlainWildcardSearch {
public:
    explicit PlainWildcardSearch(std::u32string_view pattern)
    {
        for (size_t i = 0; i < pattern.size();) {
            Element e;
            if (pattern[i] == U'?' || pattern[i] == U'*') {
                e.kind = pattern[i] == U'?' ? One : Run;
                // A run's limit is 32767 characters: "**" on 40000 characters takes 32767 and then
                // 7233.
                e.maximum = e.kind == One ? 1 : 0x7FFF;
                ++i;
            } else {
                e.kind = Literal;
                // Neighbouring plain characters become one element, so a literal is never empty
                // and two literals never stand side by side.
                for (; i < pattern.size() && pattern[i] != U'?' && pattern[i] != U'*'; ++i)
                    e.text.push_back(FoldCase(pattern[i]));
            }
            elements_.push_back(e);
        }
        const int m = int(elements_.size());
        std::vector<bool> planned(size_t(m), false);
        const auto isPlanned = [&](int k) { return k >= 0 && k < m && planned[size_t(k)]; };
        while (int(plan_.size()) < m) {
            int pick = -1;
            // The leftmost literal, or "?" beside a planned element, goes first; a lone "?" and
            // then the runs follow only when there is none. "?B*" is planned as 1, 0, 2 and "?*B"
            // as 2, 0, 1.
            for (int k = 0; k < m && pick < 0; ++k) {
                if (planned[size_t(k)])
                    continue;
                const Element& e = elements_[size_t(k)];
                if (e.kind == Literal || (e.kind == One && (isPlanned(k - 1) || isPlanned(k + 1))))
                    pick = k;
            }
            for (int k = 0; k < m && pick < 0; ++k) {
                if (!planned[size_t(k)] && elements_[size_t(k)].kind == One)
                    pick = k;
            }
            for (int k = 0; k < m && pick < 0; ++k) {
                if (!planned[size_t(k)])
                    pick = k;
            }
            planned[size_t(pick)] = true;
            plan_.push_back(pick);
        }
    }

    int Search(std::u32string_view text)
    {
        text_ = text;
        const int length = int(text.size());
        int windowStart = 0;
        for (;;) {
            bool ok = true;
            for (Element& e : elements_)
                e.state = Unplaced;
            for (const int k : plan_) {
                if (!Place(k, windowStart)) {
                    ok = false;
                    break;
                }
            }
            if (ok) {
                const int end = MatchEnd();
                if (end >= 0)
                    return end;
            }
            // An empty pattern has no first planned element to move the window by, and matches
            // nothing.
            if (plan_.empty())
                return -1;
            const Element& q = elements_[size_t(plan_.front())];
            // A literal gives up only its first character, so overlapping occurrences are still
            // tried: "?AA" on "AAA" fails with AA at 0, then matches with AA at 1. A wildcard
            // skips all it took. A literal not found from here on cannot be found from a later
            // start either.
            if (q.state == Placed)
                windowStart = q.kind == Literal ? q.start + 1 : q.end + 1;
            else if (q.kind == Literal)
                return -1;
            else
                windowStart += 1;
            if (windowStart >= length)
                return -1;
        }
    }

    int Covered() const
    {
        int sum = 0;
        for (const Element& e : elements_) {
            if (e.state == Placed)
                sum += e.end - e.start + 1;
        }
        return sum;
    }

private:
    enum Kind { Literal, One, Run };
    enum State { Unplaced, Empty, Placed };
    struct Element {
        Kind kind = Literal;
        std::u32string text;
        int maximum = 0;
        // The positions count only while this is Placed; end is the last character taken, not the
        // one after it.
        State state = Unplaced;
        int start = 0;
        int end = 0;
    };

    bool Placed_(int k) const { return k >= 0 && k < int(elements_.size()) && elements_[size_t(k)].state == Placed; }

    bool Place(int k, int windowStart)
    {
        Element& e = elements_[size_t(k)];
        const int m = int(elements_.size());
        int left = k - 1;
        while (left >= 0 && elements_[size_t(left)].state != Placed)
            --left;
        int right = k + 1;
        while (right < m && elements_[size_t(right)].state != Placed)
            ++right;
        const int lo = left >= 0 ? elements_[size_t(left)].end + 1 : windowStart;
        const int hi = right < m ? elements_[size_t(right)].start : int(text_.size());
        // Only the direct neighbours choose the direction, while the limits come from the nearest
        // placed elements, however far away. Backward there is a single try, ending right before
        // the right neighbour.
        if (Placed_(k + 1) && !Placed_(k - 1)) {
            const int low = left >= 0 ? elements_[size_t(left)].end : -1;
            if (hi >= 1)
                FitBackward(e, hi - 1, low);
        } else {
            // The start may slide past a gap, which MatchEnd then rejects: "A?B" on "AXXB" puts B
            // at 3, though "?" ended at 1.
            for (int p = lo; p < hi && e.state != Placed; ++p)
                FitForward(e, p, hi);
        }
        if (e.state == Placed)
            return true;
        // A run may take nothing; a literal or "?" without a place ends the attempt.
        if (e.kind == Run) {
            e.state = Empty;
            return true;
        }
        return false;
    }

    void FitForward(Element& e, int p, int hi)
    {
        if (e.kind == Literal) {
            const int n = int(e.text.size());
            if (p + n <= hi && text_.substr(size_t(p), size_t(n)) == e.text) {
                e.state = Placed;
                e.start = p;
                e.end = p + n - 1;
            }
            return;
        }
        int taken = 0;
        while (p + taken < hi && taken < e.maximum && InWildcardSet(text_[size_t(p + taken)]))
            ++taken;
        if (taken > 0) {
            e.state = Placed;
            e.start = p;
            e.end = p + taken - 1;
        }
    }

    void FitBackward(Element& e, int p, int low)
    {
        if (e.kind == Literal) {
            const int n = int(e.text.size());
            const int start = p - n + 1;
            if (start > low && start >= 0 && text_.substr(size_t(start), size_t(n)) == e.text) {
                e.state = Placed;
                e.start = start;
                e.end = p;
            }
            return;
        }
        // With low at 0 the fit goes on and may take position 0 a second time. For "***." on "B."
        // the first and third runs both hold position 0, and MatchEnd refuses the attempt.
        if (p <= low && low > 0)
            return;
        int taken = 0;
        int pos = p;
        for (;;) {
            if (!InWildcardSet(text_[size_t(pos)]))
                break;
            ++taken;
            --pos;
            if (taken == e.maximum || pos <= low || pos < 0)
                break;
        }
        if (taken > 0) {
            e.state = Placed;
            e.start = p - taken + 1;
            e.end = p;
        }
    }

    int MatchEnd() const
    {
        int previousEnd = -1;
        bool any = false;
        for (const Element& e : elements_) {
            if (e.state != Placed)
                continue;
            if (any && e.start != previousEnd + 1)
                return -1;
            any = true;
            previousEnd = e.end;
        }
        return any ? previousEnd + 1 : -1;
    }

    std::vector<Element> elements_;
    std::vector<int> plan_;
    // A view of the caller's text, which must stay alive while Search runs.
    std::u32string_view text_;
};

} // namespace gemmary::reference
