/*
 * Fits windows and status-bar panels into the room they have, using only integer rectangle and
 * width arithmetic, with no state kept between calls. ScreenFor gives the index of the screen area
 * a frame belongs to, or -1 when there are none. FitRectInto then brings a frame inside one area.
 * PanelWidths shares one row's width among panels by dropping whole panels before it shrinks the
 * spring.
 */
#include "app/Fitting.h"

#include <algorithm>
#include <cmath>

namespace tv {

QRect FitRectInto(const QRect &frame, const QRect &area)
{
    const int width = std::min(frame.width(), area.width());
    const int height = std::min(frame.height(), area.height());
    // The width was capped at the area's width, so the clamp's upper bound never falls below its
    // lower. For example, with an area from 0 and 1920 wide and a frame at 1800 and 400 wide, the
    // bound is 1520, and the frame moves there.
    const int x = std::clamp(frame.x(), area.left(), area.left() + area.width() - width);
    const int y = std::clamp(frame.y(), area.top(), area.top() + area.height() - height);
    return {x, y, width, height};
}

int ScreenFor(const QRect &frame, const QList<QRect> &areas)
{
    int best = -1;
    qint64 most = 0;
    for (int i = 0; i < areas.size(); ++i) {
        const QRect common = areas[i].intersected(frame);
        // Taken in 64 bits so that large areas cannot overflow an int. Because the comparison
        // below is strict, a tie keeps the earlier screen.
        const qint64 size = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (size > most) {
            most = size;
            best = i;
        }
    }
    if (best >= 0)
        return best;
    // Off every screen: the one whose area lies nearest to the frame.
    double nearest = 0;
    for (int i = 0; i < areas.size(); ++i) {
        const QRect &a = areas[i];
        // The gap between the facing edges, or 0 where they overlap in that direction: an area
        // from 1920 and a frame ending at 1800 give 120.
        const int dx = std::max({a.left() - frame.right(), frame.left() - a.right(), 0});
        const int dy = std::max({a.top() - frame.bottom(), frame.top() - a.bottom(), 0});
        const double distance = std::hypot(double(dx), double(dy));
        if (best < 0 || distance < nearest) {
            nearest = distance;
            best = i;
        }
    }
    return best;
}

QList<int> PanelWidths(const QList<int> &need, int spring, const QList<int> &yieldOrder, int gap, int room)
{
    QList<int> widths = need;
    // What the panels other than the spring take, gaps included; the spring's gap is counted with them.
    int others = 0;
    for (int i = 0; i < need.size(); ++i)
        if (i != spring)
            others += need[i] + gap;
    for (int i : yieldOrder) {
        // Panels stop giving way as soon as the spring's need fits. For example, with needs
        // {50,100,80}, spring 1, gap 5 and room 200, the others take 140; dropping panel 2 leaves
        // 55, and the spring gets 145.
        if (others + need[spring] <= room)
            break;
        others -= need[i] + gap;
        widths[i] = 0;
    }
    widths[spring] = std::max(0, room - others);
    return widths;
}

} // namespace tv
