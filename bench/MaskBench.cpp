// The mask engine's cost: a pattern is compiled once per mask list and searched for every file.
// Hostile cases show that the planned search stays far from the quadratic or exponential
// behaviour a naive implementation would show on long names.
#include "masks/MaskList.h"
#include "masks/WildcardPattern.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

using gemmary::WildcardPattern;

constexpr int kLongName = 4000;

std::u32string Repeat(std::u32string_view piece, int times)
{
    std::u32string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// kLongName - 1 times "A", then `last`.
std::u32string AsThen(char32_t last)
{
    std::u32string out(size_t(kLongName - 1), U'A');
    out.push_back(last);
    return out;
}

std::u32string RandomText(std::u32string_view alphabet, int length, unsigned seed)
{
    std::mt19937 random(seed);
    std::u32string out(size_t(length), U' ');
    for (char32_t& c : out)
        c = alphabet[random() % alphabet.size()];
    return out;
}

void SearchCase(benchmark::State& state, std::u32string pattern, std::u32string text)
{
    WildcardPattern compiled = WildcardPattern::Compile(pattern);
    qsizetype end = 0;
    for (auto _ : state) {
        end = compiled.Search(text);
        benchmark::DoNotOptimize(end);
    }
    state.counters["end"] = double(end);
    state.counters["pattern"] = double(pattern.size());
    state.counters["text"] = double(text.size());
}

// Stars and question marks only, on a 4,000-character name.
void BM_StarsAndQuestions_ShortPattern(benchmark::State& state)
{
    SearchCase(state, Repeat(U"*?", 32), std::u32string(kLongName, U'A'));
}
BENCHMARK(BM_StarsAndQuestions_ShortPattern);

void BM_StarsAndQuestions_LongPattern(benchmark::State& state)
{
    SearchCase(state, Repeat(U"*?", kLongName / 2), std::u32string(kLongName, U'A'));
}
BENCHMARK(BM_StarsAndQuestions_LongPattern);

void BM_StarsAndQuestions_RandomPatternAndName(benchmark::State& state)
{
    SearchCase(state, RandomText(U"*??", kLongName, 1), RandomText(U"AB.\x00C9", kLongName, 2));
}
BENCHMARK(BM_StarsAndQuestions_RandomPatternAndName);

// Names made of control characters, which a Linux name may hold.
void BM_StarsAndQuestions_ControlCharactersInName(benchmark::State& state)
{
    SearchCase(state, Repeat(U"?*?", 100), Repeat(U"A\n", kLongName / 2));
}
BENCHMARK(BM_StarsAndQuestions_ControlCharactersInName);

void BM_StarsAndQuestions_OnlyControlCharacters(benchmark::State& state)
{
    SearchCase(state, U"*?*?*", std::u32string(kLongName, U'\x01'));
}
BENCHMARK(BM_StarsAndQuestions_OnlyControlCharacters);

// The classic killer of backtracking matchers.
void BM_Literals_ManyStarsNoMatch(benchmark::State& state)
{
    SearchCase(state, Repeat(U"*A", 20) + U"*B", std::u32string(kLongName, U'A'));
}
BENCHMARK(BM_Literals_ManyStarsNoMatch);

// Every attempt fails only at its last piece: one attempt per position.
void BM_Literals_OneAttemptPerPosition(benchmark::State& state)
{
    SearchCase(state, U"A?B", AsThen(U'B'));
}
BENCHMARK(BM_Literals_OneAttemptPerPosition);

void BM_Literals_ManyQuestionsBetween(benchmark::State& state)
{
    std::u32string pattern(1, U'A');
    pattern.append(size_t(state.range(0)), U'?');
    pattern.push_back(U'B');
    SearchCase(state, pattern, AsThen(U'B'));
}
BENCHMARK(BM_Literals_ManyQuestionsBetween)->Arg(10)->Arg(100)->Arg(1000);

void BM_Compile_LongPattern(benchmark::State& state)
{
    const std::u32string pattern = RandomText(U"*?AB", kLongName, 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(WildcardPattern::Compile(pattern));
}
BENCHMARK(BM_Compile_LongPattern);

// What a walk pays per file: a typical list on a typical path.
void BM_MaskList_TypicalPath(benchmark::State& state)
{
    gemmary::MaskList list;
    list.Build("*.jpg;*.png;*.gif;~tmp*;*\\.cache\\*\\*.*;~*\\thumbnails\\*\\", "/home/user");
    const QByteArray path = "/home/user/Pictures/2023/Holiday in Sm\xC3\xA5land/IMG_20230714_183012.jpg";
    bool accepted = false;
    for (auto _ : state) {
        accepted = list.Accepts(path);
        benchmark::DoNotOptimize(accepted);
    }
    state.counters["accepted"] = accepted ? 1 : 0;
}
BENCHMARK(BM_MaskList_TypicalPath);

void BM_MaskList_LongHostileName(benchmark::State& state)
{
    gemmary::MaskList list;
    list.Build(QByteArray("*.txt;") + QByteArray(200, '?') + "*;*?*?*?*?*?*?*?*?;~*\\a*\\*", "/data");
    const QByteArray path = "/data/" + QByteArray(kLongName, 'a');
    bool accepted = false;
    for (auto _ : state) {
        accepted = list.Accepts(path);
        benchmark::DoNotOptimize(accepted);
    }
    state.counters["accepted"] = accepted ? 1 : 0;
}
BENCHMARK(BM_MaskList_LongHostileName);

} // namespace
