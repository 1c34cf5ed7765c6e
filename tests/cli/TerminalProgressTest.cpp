/*
 * Drives TerminalProgress against a temporary file and reads back the bytes it wrote. The second
 * constructor argument says whether the output counts as a terminal: with true, lines are redrawn
 * in place, with false, nothing may appear.
 */
#include "cli/TerminalProgress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace gemmary::cli {
namespace {

// Flushes and rewinds first, since a C stream needs repositioning between writing and reading.
std::string Written(std::FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    std::string text;
    // An int, so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += char(c);
    return text;
}

TEST(TerminalProgressTest, TheLineMovesInsideAStepAndNeverBack)
{
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        TerminalProgress progress(out, true);
        progress.setRange(4);
        progress.setMessage(QStringLiteral("Looking"));
        std::this_thread::sleep_for(std::chrono::milliseconds(120)); // past the redraw pause
        // Half of the step ending at 4 in a range of 4 is 2 of 4, hence the 50% below.
        progress.stepPart(4, 1, 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        progress.setMessage(QStringLiteral("/big.img  (1 of 2)"));
        const std::string text = Written(out);
        // Each redraw returns to column one and clears the line before the text.
        EXPECT_NE(text.find("\r\033[K[  0%] Looking"), std::string::npos) << text;
        EXPECT_NE(text.find("\r\033[K[ 50%] Looking"), std::string::npos) << text;
        EXPECT_NE(text.find("\r\033[K[ 50%] /big.img  (1 of 2)"), std::string::npos) << text;
    }
    std::fclose(out);
}

TEST(TerminalProgressTest, NotATerminalNothingIsWritten)
{
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        TerminalProgress progress(out, false);
        progress.setRange(2);
        progress.stepPart(2, 1, 2);
        progress.step(2);
    }
    // Read after the scope closes, so output from the destructor would be caught too.
    EXPECT_EQ(Written(out), "");
    std::fclose(out);
}

} // namespace
} // namespace gemmary::cli
