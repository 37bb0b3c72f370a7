// The lunar-lander game: six fixed missions in a 720 x 350 world (x to the
// right, y downwards), flown with rotation and a fuel-limited engine against
// gravity, wind and gusts, in fixed sub-steps of at most 1/180 s.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bwk::arcade {

struct TerrainPoint {
    double x;
    double y;
};

struct LanderMission {
    double startX;
    double startVX;
    double padX;       // pad centre
    double padWidth;
    double fuel;       // at the start
    double gravity;
    double wind;
    double gust;
    double maxVSpeed;
    double maxHSpeed;
    double maxTiltDeg;
    const char* name;
};

inline constexpr std::array<LanderMission, 6> landerMissions{{
    {110, 8, 555, 120, 100, 18, 0, 0, 25, 18, 10, "CROSSING"},
    {610, -9, 175, 106, 96, 19, 0, 0, 24, 16, 9, "RETURN FLIGHT"},
    {100, 7, 550, 94, 92, 20, 2.2, 0, 23, 15, 8, "CROSSWIND"},
    {620, -9, 170, 82, 88, 21, -2.6, 0, 22, 14, 8, "HIGH RIDGE"},
    {95, 12, 550, 74, 84, 22, 1.7, 2.8, 21, 13, 7, "GUSTS"},
    {625, -12, 180, 66, 80, 23, -2.2, 3.5, 20, 12, 6, "PRECISION"},
}};

struct LanderState {
    static constexpr double startY = 55.0;
    static constexpr double largestUpdate = 0.05;
    static constexpr double subStep = 0.005555555555555556; // 1/180 s
    static constexpr double rotationRate = 1.4;
    static constexpr double tiltLimit = 2.199114857512855;  // 0.7 pi
    static constexpr double engineAcceleration = 50.0;
    static constexpr double fuelBurn = 6.5;
    static constexpr double wallLeft = 20.0;
    static constexpr double wallRight = 700.0;
    static constexpr double ceiling = 18.0;
    static constexpr double padY = 290.0;
    static constexpr double landedY = 272.0;

    std::int32_t status = 0;       // 0 idle, 1 flying, 2 paused, 3 landed, 4 crashed
    std::int32_t missionIndex = 0; // row of landerMissions
    std::int32_t score = 0;
    std::int32_t bankedScore = 0;  // score when the mission began
    double x = 0.0;                // craft centre
    double y = 0.0;                // downwards
    double vx = 0.0;
    double vy = 0.0;               // positive downwards
    double angle = 0.0;            // radians, positive turns the top to the right
    double fuel = 0.0;
    double time = 0.0;             // seconds flown in this mission
    std::vector<TerrainPoint> terrain; // ground polyline, sorted by x
    bool left = false;
    bool right = false;
    bool thrust = false;
    bool thrusting = false;        // the engine burned in the last sub-step
    std::string message;           // outcome of the last touchdown, UTF-8

    // Puts the craft at the start of a mission (clamped to 0..5); without
    // keepScore the banked score is dropped first.
    void setupMission(std::int32_t mission, std::uint8_t newStatus, bool keepScore);
    // Advances the flight by dt seconds (clamped to [0, 0.05]) while flying.
    void update(double dt);
    // One physics sub-step of h seconds.
    void step(double h);

    double groundHeight(double atX) const;
    const LanderMission& mission() const;
    // Horizontal wind acceleration now, gusts included.
    double currentWind() const;
};

} // namespace bwk::arcade
