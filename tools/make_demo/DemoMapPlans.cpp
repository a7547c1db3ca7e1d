#include "DemoMapPlans.h"

#include "DemoStageLooks.h"

namespace demomaps {

namespace {

const Plan kDemo = {
    100,
    demoground::kDemoRiver,
    {{10, 30, 3}, {24, 44, 2}, {48, 90, 3}, {34, 100, 2}},
    {{40, 36}, {30, 42}, {52, 40}},
};

// The keep stands where the demo stage's does, so the act opens on it; the mill sits upstream to
// the east, the ferry just across the river and the fort deep on the far side. The scouts roam the
// far bank.
const Plan kLanding = {
    demoground::kSteppeGround,
    {+1, 2300},
    {{10, 30, 3}, {40, 20, 2}, {50, 104, 3}, {26, 82, 2}},
    {{30, 40}, {44, 36}, {40, 50}},
};

} // namespace

const Plan& PlanOf(int stageNumber) {
    const int act = demostagelooks::kSecondActFirst;
    return stageNumber == act || stageNumber == act + 1 ? kLanding : kDemo;
}

} // namespace demomaps
