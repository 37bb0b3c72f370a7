// Lander rules and physics: missions, terrain, sub-steps, engine, clamps and
// the touchdown judgement.
#include "bwk/arcade/lander_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using bwk::arcade::LanderState;
using bwk::arcade::TerrainPoint;

constexpr double kSubStep = LanderState::subStep;

// Returns a craft in flight at the start of the mission, with the score and the banked score at
// zero. Tests then overwrite only the fields they need.
LanderState flying(std::int32_t mission)
{
    LanderState l;
    l.setupMission(mission, 1, false);
    return l;
}

// Turns the terrain into pairs, which can be compared with a literal list and printed on failure.
std::vector<std::pair<double, double>> points(const LanderState& l)
{
    std::vector<std::pair<double, double>> out;
    for (const TerrainPoint& p : l.terrain)
        out.emplace_back(p.x, p.y);
    return out;
}

// Looks for a terrain point at exactly this place and does not interpolate, unlike groundHeight.
// The result -1 means that there is no such point, which the tests use to show that one was left
// out.
double heightAt(const LanderState& l, double x)
{
    for (const TerrainPoint& p : l.terrain)
        if (p.x == x)
            return p.y;
    return -1.0;
}

TEST(LanderMission, SetupPlacesTheCraftAtTheStart)
{
    LanderState l;
    l.bankedScore = 500;
    l.score = 900;
    l.message = "old";
    l.left = l.right = l.thrust = l.thrusting = true;
    l.vy = 3.0;
    l.angle = 0.2;
    l.time = 9.0;
    // With true as the last argument the banked 500 points stay and the score returns to them, so
    // the 900 are lost. With false, further down, both become zero.
    l.setupMission(2, 1, true);
    EXPECT_EQ(l.missionIndex, 2);
    EXPECT_EQ(l.status, 1);
    EXPECT_EQ(l.score, 500);
    EXPECT_EQ(l.bankedScore, 500);
    EXPECT_EQ(l.x, 100.0);
    EXPECT_EQ(l.y, 55.0);
    EXPECT_EQ(l.vx, 7.0);
    EXPECT_EQ(l.vy, 0.0);
    EXPECT_EQ(l.angle, 0.0);
    EXPECT_EQ(l.fuel, 92.0);
    EXPECT_EQ(l.time, 0.0);
    EXPECT_TRUE(l.message.empty());
    EXPECT_FALSE(l.left || l.right || l.thrust || l.thrusting);
    EXPECT_EQ(std::string(l.mission().name), "CROSSWIND");

    l.setupMission(2, 0, false);
    EXPECT_EQ(l.bankedScore, 0);
    EXPECT_EQ(l.score, 0);
    EXPECT_EQ(l.status, 0);
}

TEST(LanderMission, IndexIsClamped)
{
    EXPECT_EQ(flying(7).missionIndex, 5);
    EXPECT_EQ(flying(-1).missionIndex, 0);
}

TEST(LanderTerrain, MissionZero)
{
    // The ground has a point every 60 units, but those under the pad, 540 and 600, are replaced by
    // the pad's two ends at 495 and 615.
    const std::vector<std::pair<double, double>> expected = {
        {0, 258}, {60, 295}, {120, 283}, {180, 271}, {240, 259}, {300, 296}, {360, 284},
        {420, 272}, {480, 260}, {495, 290}, {615, 290}, {660, 273}, {720, 261}};
    EXPECT_EQ(points(flying(0)), expected);
}

TEST(LanderTerrain, LaterMissionsRaiseRidges)
{
    const LanderState one = flying(1);
    EXPECT_EQ(heightAt(one, 122), 290.0);
    EXPECT_EQ(heightAt(one, 228), 290.0);
    EXPECT_EQ(heightAt(one, 180), -1.0); // under the pad
    // Heights grow downwards, so 220 is a ridge compared with the 284 of mission 0 at the same
    // place.
    EXPECT_EQ(heightAt(one, 360), 220.0);

    const LanderState three = flying(3);
    EXPECT_EQ(heightAt(three, 360), 176.0);
    EXPECT_EQ(heightAt(three, 300), 304.0);

    const LanderState four = flying(4);
    EXPECT_EQ(heightAt(four, 300), 205.0);
    EXPECT_EQ(heightAt(four, 360), 176.0);
    // On this mission the ridge is wider: the points on both sides of 360 are raised as well, to
    // 205.
    EXPECT_EQ(heightAt(four, 420), 205.0);

    // The pad's two ends, at height 290, for each mission.
    const double padEnds[6][2] = {{495, 615}, {122, 228}, {503, 597}, {129, 211}, {513, 587}, {147, 213}};
    for (std::int32_t m = 0; m < 6; ++m) {
        const LanderState l = flying(m);
        // The points must be in strictly rising order. Two at the same place would leave
        // groundHeight no width to interpolate over.
        for (std::size_t i = 1; i < l.terrain.size(); ++i)
            EXPECT_LT(l.terrain[i - 1].x, l.terrain[i].x) << "mission " << m;
        EXPECT_EQ(heightAt(l, padEnds[m][0]), 290.0) << "mission " << m;
        EXPECT_EQ(heightAt(l, padEnds[m][1]), 290.0) << "mission " << m;
    }
}

TEST(LanderTerrain, GroundHeightInterpolatesAndClamps)
{
    const LanderState l = flying(0);
    struct Case {
        double x;
        double y;
    };
    // At 30, halfway between 258 and 295, the height is 276.5. Outside the terrain the first or
    // last height holds, so -50 gives 258 and 800 gives 261.
    const Case cases[] = {
        {0, 258}, {-50, 258}, {30, 276.5}, {60, 295}, {555, 290}, {495, 290}, {690, 267}, {720, 261}, {800, 261},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(l.groundHeight(c.x), c.y) << c.x;
}

// A long pause between frames must not turn into one huge move, so anything above 0.05 s counts as
// 0.05 s. Zero and negative times do nothing.
TEST(LanderUpdate, ClampsTheStepToFiftyMilliseconds)
{
    LanderState a = flying(0), b = flying(0);
    a.update(0.1);
    b.update(0.05);
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.y, b.y);
    // The time is a sum of sub-steps and carries their rounding, so it is compared with 0.05 only
    // approximately. The two crafts took the same steps and must agree exactly.
    EXPECT_NEAR(a.time, 0.05, 1e-15);

    LanderState c = flying(0);
    c.update(-1.0);
    c.update(0.0);
    EXPECT_EQ(c.time, 0.0);
}

TEST(LanderUpdate, AFrameIsThreeSubSteps)
{
    constexpr double frame = 0.016666666666666666;
    static_assert(kSubStep == 1.0 / 180.0);
    // A frame of 1/60 s is taken apart by subtracting sub-steps. Rounding leaves the third part a
    // hair shorter than 1/180, so the comparison has to step by this remainder and not by a third
    // kSubStep to match exactly.
    const double remainder = frame - kSubStep - kSubStep;
    EXPECT_EQ(remainder, 0.005555555555555554);

    LanderState byFrame = flying(4), bySteps = flying(4);
    byFrame.thrust = bySteps.thrust = true;
    byFrame.right = bySteps.right = true;
    byFrame.update(frame);
    bySteps.step(kSubStep);
    bySteps.step(kSubStep);
    bySteps.step(remainder);
    EXPECT_EQ(byFrame.time, bySteps.time);
    EXPECT_EQ(byFrame.x, bySteps.x);
    EXPECT_EQ(byFrame.y, bySteps.y);
    EXPECT_EQ(byFrame.vx, bySteps.vx);
    EXPECT_EQ(byFrame.vy, bySteps.vy);
    EXPECT_EQ(byFrame.angle, bySteps.angle);
    EXPECT_EQ(byFrame.fuel, bySteps.fuel);
}

TEST(LanderUpdate, RunsOnlyWhileFlyingAndStopsAtTouchdown)
{
    LanderState idle;
    idle.setupMission(0, 2, false);
    idle.update(0.05);
    EXPECT_EQ(idle.time, 0.0);

    // The first sub-step moves the craft by about 0.056, past the resting height of 272, so it
    // lands there. The other two must not add to the flight time.
    LanderState l = flying(0);
    l.x = 555.0;
    l.y = 271.99;
    l.vy = 10.0;
    l.update(0.016666666666666666);
    EXPECT_EQ(l.status, 3);
    EXPECT_EQ(l.time, kSubStep); // the later sub-steps did not run
}

TEST(LanderEngine, TheLastDropPushesProportionally)
{
    LanderState l = flying(0);
    l.fuel = 0.01;
    l.thrust = true;
    l.step(kSubStep);
    // 0.01 of the 0.0361 a full sub-step burns: 27.69 of the 50 units of push.
    EXPECT_TRUE(l.thrusting);
    EXPECT_EQ(l.fuel, 0.0);
    // Gravity adds 18/180 = 0.1 and the partial push takes away about 0.0769, which leaves 0.0231.
    EXPECT_EQ(l.vy, 0.023076923076923085);

    l.step(kSubStep);
    // Thrust is still held, but the tank is empty: thrusting tells whether the engine really
    // burns. Only gravity acts now, adding another 0.1.
    EXPECT_FALSE(l.thrusting);
    EXPECT_EQ(l.vy, 0.12307692307692308);
}

TEST(LanderEngine, FullThrustBurnsAndPushesAlongTheTilt)
{
    LanderState l = flying(0);
    l.thrust = true;
    l.step(kSubStep);
    // A full sub-step burns 6.5/180 = 0.0361 of the 100 units. The push of 50 against a gravity of
    // 18 gives (18 - 50)/180 = -0.1778, and an upright craft gets no sideways push.
    EXPECT_EQ(l.fuel, 99.96388888888889);
    EXPECT_EQ(l.vy, -0.17777777777777778);
    EXPECT_EQ(l.vx, 8.0);
}

TEST(LanderRotation, ControlsTurnCancelAndClamp)
{
    LanderState l = flying(0);
    l.angle = 0.3;
    // Left and right held together cancel each other. One alone turns the craft by 1.4/180 =
    // 0.0078 in a sub-step.
    l.left = l.right = true;
    l.step(kSubStep);
    EXPECT_EQ(l.angle, 0.3);

    l.right = false;
    l.step(kSubStep);
    EXPECT_EQ(l.angle, 0.2922222222222222);

    l.left = false;
    l.right = true;
    // One more sub-step would give about 2.2068, beyond the limit, so the angle must stop exactly
    // at it. The other side is mirrored.
    l.angle = 2.199;
    l.step(kSubStep);
    EXPECT_EQ(l.angle, LanderState::tiltLimit);
    l.right = false;
    l.left = true;
    l.angle = -2.199;
    l.step(kSubStep);
    EXPECT_EQ(l.angle, -LanderState::tiltLimit);
}

TEST(LanderBounds, WallsStopTheCraftAndTheCeilingRemovesUpwardSpeed)
{
    LanderState left = flying(0);
    left.x = 20.5;
    // 20.5 - 300/180 would be about 18.83, outside the wall at 20. The craft is put back on the
    // wall and loses its sideways speed, so it does not keep pressing against it.
    left.vx = -300.0;
    left.step(kSubStep);
    EXPECT_EQ(left.x, 20.0);
    EXPECT_EQ(left.vx, 0.0);

    LanderState right = flying(0);
    right.x = 699.5;
    right.vx = 300.0;
    right.step(kSubStep);
    EXPECT_EQ(right.x, 700.0);
    EXPECT_EQ(right.vx, 0.0);

    LanderState up = flying(0);
    up.y = 18.2;
    up.vy = -300.0;
    up.step(kSubStep);
    EXPECT_EQ(up.y, 18.0);
    EXPECT_EQ(up.vy, 0.0);
    // Touching the ceiling is not a crash; the flight goes on.
    EXPECT_EQ(up.status, 1);
}

TEST(LanderWind, GustsFollowTheFlightTime)
{
    EXPECT_EQ(flying(0).currentWind(), 0.0);
    EXPECT_EQ(flying(3).currentWind(), -2.6);

    LanderState l = flying(4);
    l.time = 1.7;
    EXPECT_NEAR(l.currentWind(), 2.188009923907516, 1e-12);

    // The step pushes with the wind at the new time (2.1784 at 1.70556 s).
    EXPECT_EQ(l.vx, 12.0);
    // The gust is taken after the time has moved on: 2.1784/180 = 0.0121025. The wind at the old
    // time would give 0.0121556, which this tolerance tells apart.
    l.step(kSubStep);
    EXPECT_NEAR(l.vx, 12.012102474188909, 1e-12);
}

// The touchdown cases use a step of 2^-8 s, so that speeds add up exactly.
constexpr double kTouchStep = 0.00390625;

// Where the craft is after the step: x (unchecked under wind), y and vy.
constexpr double kWindy = -1.0;

// One contact: the craft before the step, then the expected status, message and end state. An endX
// equal to kWindy skips the sideways checks, since wind moves the craft by an amount that is not
// listed.
struct TouchdownCase {
    const char* name;
    std::int32_t mission;
    double x, y, vx, vy, angle;
    std::int32_t status;
    const char* message;
    double endX, endY, endVy;
};

class LanderTouchdown : public testing::TestWithParam<TouchdownCase> {};

TEST_P(LanderTouchdown, JudgesTheContact)
{
    const TouchdownCase c = GetParam();
    LanderState l = flying(c.mission);
    l.x = c.x;
    l.y = c.y;
    l.vx = c.vx;
    l.vy = c.vy;
    l.angle = c.angle;
    l.left = l.right = true; // held together: no turn, and released at contact
    // Calls step directly, because update would cut the time into its own sub-steps and lose the
    // exact sums.
    l.step(kTouchStep);
    EXPECT_EQ(l.status, c.status);
    EXPECT_EQ(l.message, c.message);
    EXPECT_FALSE(l.left || l.right || l.thrust || l.thrusting);
    EXPECT_EQ(l.y, c.endY);
    EXPECT_EQ(l.vy, c.endVy);
    if (c.status == 3) {
        // A landing stops the craft and sets it upright, while a crash keeps the speed and angle
        // it had at contact.
        EXPECT_EQ(l.vx, 0.0);
        EXPECT_EQ(l.angle, 0.0);
    } else {
        EXPECT_EQ(l.angle, c.angle); // crashed: as the step left it
    }
    if (c.endX != kWindy) {
        EXPECT_EQ(l.x, c.endX); // landing leaves x alone
        if (c.status == 4) {
            EXPECT_EQ(l.vx, c.vx);
        }
    }
}

// The tilt limit of mission 0, 10 degrees in radians. Exactly this angle crashes, and the next
// smaller double still lands.
const double kMissionZeroTilt = 10 * 3.141592653589793 / 180;

const char* const kSoft = "Soft landing. Ready for the next mission?";
const char* const kAllDone = "All six missions complete. Nicely done!";
const char* const kAim = "Aim for the silver landing pad.";
// The reasons are judged in order, tilt before speed: a craft that is tilted and also moving up
// gets this message and not the one about speed.
const char* const kStraighten = "Straighten the lander before touchdown.";
const char* const kTooFast = "Too fast. Use thrust a little earlier.";

// The limits themselves already crash. Gravity adds 18 * 2^-8 = 0.0703125 in the step, so the case
// at the vertical limit starts that much below 25 and touches at exactly 25, while 24.9 ends at
// about 24.97 and lands. Both feet must be on the pad, which spans 495 to 615 on mission 0:
// centres at 596 and 514 are inside it, yet one foot is not. A landing snaps the craft to 272,
// whatever the step reached.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanderTouchdown,
    testing::Values(
        TouchdownCase{"SoftOnThePad", 0, 555, 271.99, 0, 10, 0, 3, kSoft, 555, 272, 0},
        TouchdownCase{"SoftOnTheFifthMission", 4, 550, 271.99, 5, 10, 0.05, 3, kSoft, kWindy, 272, 0},
        TouchdownCase{"SoftOnTheSixthMission", 5, 180, 271.99, 0, 10, 0, 3, kAllDone, kWindy, 272, 0},
        TouchdownCase{"RightFootBeyondThePad", 0, 596, 271.99, 0, 10, 0, 4, kAim, 596, 272.02933715820313, 10.0703125},
        TouchdownCase{"LeftFootBeyondThePad", 0, 514, 271.99, 0, 10, 0, 4, kAim, 514, 272.02933715820313, 10.0703125},
        TouchdownCase{"FarFromThePad", 0, 200, 249.5, 0, 5, 0, 4, kAim, 200, 249.51980590820312, 5.0703125},
        TouchdownCase{"AtTheVerticalLimit", 0, 555, 271.95, 0, 25 - 18 * kTouchStep, 0, 4, kTooFast, 555, 272.04765625, 25},
        TouchdownCase{"BelowTheVerticalLimit", 0, 555, 271.95, 0, 24.9, 0, 3, kSoft, 555, 272, 0},
        TouchdownCase{"AtTheHorizontalLimit", 0, 555, 271.99, 18, 10, 0, 4, kTooFast, 555.0703125, 272.02933715820313, 10.0703125},
        TouchdownCase{"BelowTheHorizontalLimit", 0, 555, 271.99, -17.99, 10, 0, 3, kSoft, 554.9297265625, 272, 0},
        TouchdownCase{"AtTheTiltLimit", 0, 555, 269.5, 0, 5, kMissionZeroTilt, 4, kStraighten, 555, 269.5198059082031, 5.0703125},
        TouchdownCase{"BelowTheTiltLimit", 0, 555, 269.5, 0, 5, std::nextafter(kMissionZeroTilt, 0.0), 3, kSoft, 555, 272, 0},
        TouchdownCase{"MovingUp", 0, 555, 273, 0, -5, 0, 4, kTooFast, 555, 272.9807434082031, -4.9296875},
        TouchdownCase{"MovingUpAndTilted", 0, 555, 271, 0, -5, 0.3, 4, kStraighten, 555, 270.9807434082031, -4.9296875},
        // Tilted to the limit the top is the lowest hull point and touches alone.
        TouchdownCase{"OnlyTheTopTouches", 0, 555, 282.5, 0, 0, LanderState::tiltLimit, 4, kStraighten, 555, 282.5002746582031, 0.0703125}),
    [](const testing::TestParamInfo<TouchdownCase>& info) { return info.param.name; });

TEST(LanderScore, LandingRewardCountsMissionAndWholeFuel)
{
    LanderState first = flying(0);
    first.x = 555;
    first.y = 271.99;
    first.vx = 0;
    first.vy = 10;
    first.fuel = 57.9;
    first.step(kTouchStep);
    ASSERT_EQ(first.status, 3);
    // The fuel counts in whole units: 57.9 gives 57 * 10 = 570 on top of 1100. The engine is off,
    // so the step burns nothing.
    EXPECT_EQ(first.score, 1670);

    LanderState last = flying(5);
    last.x = 180;
    last.y = 271.99;
    last.vx = 0;
    last.vy = 10;
    last.fuel = 40;
    last.step(kTouchStep);
    ASSERT_EQ(last.status, 3);
    // The sixth mission pays more than the pattern of the others: 1100 + 500 for the mission + 400
    // for the fuel makes 2000, and finishing the last mission adds another 2000.
    EXPECT_EQ(last.score, 4000);

    LanderState third = flying(2);
    third.bankedScore = third.score = 1000;
    third.x = 550;
    third.y = 271.99;
    third.vx = 0;
    third.vy = 10;
    third.fuel = 0.5;
    third.step(kTouchStep);
    ASSERT_EQ(third.status, 3);
    // The reward is added to the 1000 points already held. The third mission brings 200 more than
    // the first, and half a unit of fuel counts as none.
    EXPECT_EQ(third.score, 1000 + 1100 + 200);
}

} // namespace
