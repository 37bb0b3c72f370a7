#include "bwk/arcade/lander_state.h"

#include "bwk/arcade/portable_trig.h"

#include <algorithm>
#include <cmath>

namespace bwk::arcade {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kWorldWidth = 720.0;
constexpr double kHullReach = 28.0; // beyond the farthest hull point, sqrt(20^2 + 18^2)

struct HullPoint {
    double x;
    double y;
};

// Craft frame, y down: the two feet first, then the shoulders, then the top.
constexpr HullPoint hullPoints[] = {{-20, 18}, {20, 18}, {-10, 6}, {10, 6}, {0, -13}};

constexpr const char* kSoftLanding = "Soft landing. Ready for the next mission?";
constexpr const char* kAllComplete = "All six missions complete. Nicely done!";
constexpr const char* kMissedPad = "Aim for the silver landing pad.";
constexpr const char* kTooTilted = "Straighten the lander before touchdown.";
constexpr const char* kTooFast = "Too fast. Use thrust a little earlier.";

constexpr std::int32_t kLastMission = static_cast<std::int32_t>(landerMissions.size()) - 1;

std::int32_t clampMission(std::int32_t m)
{
    return m < 0 ? 0 : (m > kLastMission ? kLastMission : m);
}

// The smallest ground y (its highest point) that groundHeight can give for x
// between fromX and toX: the points of the segments it interpolates there,
// and the last point.
double highestGroundNear(const std::vector<TerrainPoint>& terrain, double fromX, double toX)
{
    if (terrain.empty())
        return LanderState::padY;
    const double low = fromX < 0.0 ? 0.0 : (fromX > kWorldWidth ? kWorldWidth : fromX);
    const double high = toX < 0.0 ? 0.0 : (toX > kWorldWidth ? kWorldWidth : toX);
    // The segments that groundHeight uses for x in [low, high], and the last point.
    double top = terrain.back().y;
    for (std::size_t k = 1; k < terrain.size(); ++k) {
        if (terrain[k].x >= low)
            top = std::min(top, std::min(terrain[k - 1].y, terrain[k].y));
        if (terrain[k].x >= high)
            break;
    }
    return top;
}

} // namespace

void LanderState::setupMission(std::int32_t m, std::uint8_t newStatus, bool keepScore)
{
    if (!keepScore)
        bankedScore = 0;
    score = bankedScore;
    missionIndex = clampMission(m);
    status = newStatus;

    const LanderMission& row = landerMissions[static_cast<std::size_t>(missionIndex)];
    x = row.startX;
    vx = row.startVX;
    fuel = row.fuel;
    y = startY;
    vy = angle = time = 0.0;
    message.clear();
    left = right = thrust = thrusting = false;

    const double half = row.padWidth * 0.5;
    const double padLeft = row.padX - half;
    const double padRight = row.padX + half;
    terrain.clear();
    for (std::int32_t i = 0; i <= 12; ++i) {
        const double px = 60.0 * i;
        if (padLeft <= px && px <= padRight)
            continue;
        std::int32_t py = 258 + (37 * i + 19 * missionIndex) % 49;
        if (missionIndex >= 1 && i == 6)
            py = missionIndex <= 2 ? 220 : 176;
        if (missionIndex >= 4 && (i == 5 || i == 7))
            py = 205;
        terrain.push_back({px, static_cast<double>(py)});
    }
    terrain.push_back({padLeft, padY});
    terrain.push_back({padRight, padY});
    std::sort(terrain.begin(), terrain.end(),
              [](const TerrainPoint& a, const TerrainPoint& b) { return a.x < b.x; });
}

void LanderState::update(double dt)
{
    if (status != 1)
        return;
    // Written so that NaN counts as 0.
    double d = dt > largestUpdate ? largestUpdate : (dt > 0.0 ? dt : 0.0);
    while (status == 1 && d > 0.0) {
        const double h = std::min(subStep, d);
        step(h);
        d -= h;
    }
}

void LanderState::step(double h)
{
    const LanderMission& m = mission();

    // Both controls held cancel exactly.
    if (left && !right)
        angle -= rotationRate * h;
    else if (right && !left)
        angle += rotationRate * h;
    angle = angle < -tiltLimit ? -tiltLimit : (angle > tiltLimit ? tiltLimit : angle);

    time += h;

    double a = 0.0;
    if (thrust && fuel > 0.0) {
        thrusting = true;
        const double burn = fuelBurn * h;
        a = std::min(fuel / burn, 1.0) * engineAcceleration;
        fuel = std::max(fuel - burn, 0.0);
    } else {
        thrusting = false;
    }

    double s, c;
    portableSinCos(angle, s, c);

    // Without gusts the gust term is a signed zero, and adding the wind (a
    // non-zero value or +0) gives the wind either way: skipping the two sines
    // changes no bit.
    double gustTerm = 0.0;
    if (m.gust != 0.0)
        gustTerm = (0.35 * portableSin(2.7 * time) + 0.65 * portableSin(1.3 * time)) * m.gust;
    vx = ((gustTerm + m.wind) + s * a) * h + vx;
    x = vx * h + x;
    vy = (m.gravity - c * a) * h + vy;
    y = vy * h + y;

    if (x < wallLeft) {
        x = wallLeft;
        vx = 0.0;
    } else if (x > wallRight) {
        x = wallRight;
        vx = 0.0;
    }
    if (y < ceiling) {
        y = ceiling;
        vy = std::max(vy, 0.0);
    }

    // Under any hull point the ground is an interpolation between two terrain
    // points that lie within the hull's reach (26.9 units) of x, or the last
    // point, so it is never above the highest of those (up to rounding far
    // below the margin of 1). A hull point clearly above them cannot touch and
    // its ground lookup is skipped, and so is the whole hull while its centre
    // is more than the reach above them; the outcome is the same.
    const double highest = highestGroundNear(terrain, x - kHullReach, x + kHullReach) - 1.0;
    bool touches = false;
    if (y + kHullReach >= highest) {
        for (const HullPoint& p : hullPoints) {
            const double px = (x + p.x * c) - p.y * s;
            const double py = (y + p.x * s) + p.y * c;
            if (py >= highest && py >= groundHeight(px)) {
                touches = true;
                break;
            }
        }
    }
    if (!touches)
        return;

    const double half = m.padWidth * 0.5;
    const double padLeft = m.padX - half;
    const double padRight = m.padX + half;
    bool onPad = true;
    for (int foot = 0; foot < 2; ++foot) {
        const double px = (x + hullPoints[foot].x * c) - hullPoints[foot].y * s;
        onPad = onPad && padLeft <= px && px <= padRight;
    }
    const double tilt = m.maxTiltDeg * kPi / 180.0;
    const bool upright = std::fabs(angle) < tilt;
    const bool landed = onPad && vy >= 0.0 && vy < m.maxVSpeed && std::fabs(vx) < m.maxHSpeed && upright;

    if (landed) {
        status = 3;
        const bool last = missionIndex == kLastMission;
        message = last ? kAllComplete : kSoftLanding;
        score += (last ? 3100 : 1100) + 100 * missionIndex + 10 * static_cast<std::int32_t>(fuel);
        vx = vy = angle = 0.0;
        y = landedY;
    } else {
        status = 4;
        message = !onPad ? kMissedPad : (!upright ? kTooTilted : kTooFast);
    }
    left = right = thrust = thrusting = false;
}

double LanderState::groundHeight(double atX) const
{
    if (terrain.empty())
        return padY; // only before the first mission is set up
    const double cx = atX < 0.0 ? 0.0 : (atX > kWorldWidth ? kWorldWidth : atX);
    for (std::size_t k = 1; k < terrain.size(); ++k) {
        const TerrainPoint& p = terrain[k - 1];
        const TerrainPoint& q = terrain[k];
        if (q.x >= cx)
            return p.y + (cx - p.x) * (q.y - p.y) / (q.x - p.x);
    }
    return terrain.back().y;
}

const LanderMission& LanderState::mission() const
{
    return landerMissions[static_cast<std::size_t>(clampMission(missionIndex))];
}

double LanderState::currentWind() const
{
    const LanderMission& m = mission();
    return m.wind + (0.65 * portableSin(1.3 * time) + 0.35 * portableSin(2.7 * time)) * m.gust;
}

} // namespace bwk::arcade
