#include "app/JobGate.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace gemmary {
namespace {

TEST(JobGateTest, OneJobAtATimeAndEveryChangeIsSignalled)
{
    JobGate gate;
    QSignalSpy changed(&gate, &JobGate::busyChanged);
    int cancels = 0;
    {
        std::optional<JobGate::Pass> first =
            gate.TryEnter(JobGate::OnClose::CancelThenClose, [&] { ++cancels; });
        ASSERT_TRUE(first);
        EXPECT_TRUE(gate.isBusy());
        EXPECT_EQ(gate.onClose(), JobGate::OnClose::CancelThenClose);

        // A second job is refused, and the first one's close rule and cancel stay.
        EXPECT_FALSE(gate.TryEnter(JobGate::OnClose::Wait));
        EXPECT_EQ(gate.onClose(), JobGate::OnClose::CancelThenClose);
        gate.CancelJob();
        EXPECT_EQ(cancels, 1);

        // A pass moved on still frees the gate once, when its last holder ends.
        JobGate::Pass moved = std::move(*first);
        first.reset();
        EXPECT_TRUE(gate.isBusy());
    }
    EXPECT_FALSE(gate.isBusy());
    gate.CancelJob(); // nothing runs: nothing to tell
    EXPECT_EQ(cancels, 1);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].toBool(), true);
    EXPECT_EQ(changed[1][0].toBool(), false);

    std::optional<JobGate::Pass> again = gate.TryEnter(JobGate::OnClose::Wait);
    EXPECT_TRUE(again);
    EXPECT_EQ(gate.onClose(), JobGate::OnClose::Wait);
}

} // namespace
} // namespace gemmary
