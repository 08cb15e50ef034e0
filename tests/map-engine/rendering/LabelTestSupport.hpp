#pragma once
// Set-up shared by the label tests: a manual clock, the fixed-advance text measurer (0.5 em a
// character, lines 1.2 em high), fresh global label switches and transition records.
#include <gtest/gtest.h>

#include <memory>

#include "map-engine/rendering/WyvoRenderingKitGlobalStates.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/TextMeasurer.hpp"
#include "platform/ui/ViewTransition.hpp"

namespace wyvo::testing {

class LabelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        clock = std::make_shared<ns::ManualClock>();
        ns::RunLoop::main().setClock(clock);
        ui::TextMeasurer::setDefaultMeasurer(std::make_shared<ui::FixedAdvanceTextMeasurer>());
        WyvoRenderingKitGlobalStates::sharedInstance().resetForTesting();
        ui::ViewTransition::resetForTesting();
    }
    void TearDown() override {
        ns::RunLoop::main().resetForTesting();
        ui::TextMeasurer::setDefaultMeasurer(nullptr);
        WyvoRenderingKitGlobalStates::sharedInstance().resetForTesting();
        ui::ViewTransition::resetForTesting();
    }
    static void drain() { ns::RunLoop::main().runUntilIdle(); }

    std::shared_ptr<ns::ManualClock> clock;
};

}  // namespace wyvo::testing
