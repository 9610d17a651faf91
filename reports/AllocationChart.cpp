/*
 * Builds the slices of the allocation pie from the analysis grid, together with what the chart
 * needs to draw them readably: colours that can be told apart and label boxes that do not overlap.
 * AllocationSlices reads the cash and each holding's market value, then formats every share of one
 * common sum. SliceColours extends a fixed ten-colour palette with greedy farthest-point picks in
 * L*a*b*. PieLabelBoxes places each label at the end of an arm leaving its slice's middle angle,
 * and LabelledSlices keeps labels greedily, starting from the largest slice. All functions are
 * pure and share no state.
 */
#include "reports/AllocationChart.h"

#include "app/VbCompat.h"

#include <QPointF>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace tv {

namespace {

constexpr int kNameColumn = 0;
constexpr int kCashColumn = 8;
constexpr int kMarketValueColumn = 15;

double sliceValue(const QString &cell)
{
    const double v = Val(cell);
    // NaN, infinities, zero and negative values all become 0, so a single bad cell can neither
    // make the whole non-finite nor reduce it.
    return std::isfinite(v) && v > 0 ? v : 0;
}

// The chart leaves this gap between the pie and the foot of a label's arm, and lifts a label this far
// above its arm.
constexpr double kArmGap = 5;
constexpr double kLabelLift = 3;

struct Lab
{
    // L* is lightness; a and b are the two opponent colour axes.
    double l, a, b;
};

// sRGB through CIE XYZ (D65 white) into L*a*b*.
Lab toLab(const QColor &c)
{
    const auto linear = [](int channel) {
        const double v = channel / 255.0;
        // Undoes the sRGB gamma. Channel 128 gives v ≈ 0.502, which is above 0.04045, so the
        // result is ((0.502 + 0.055) / 1.055)^2.4 ≈ 0.216.
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double r = linear(c.red()), g = linear(c.green()), b = linear(c.blue());
    // X and Z are divided by the D65 white's X and Z, so pure white comes out at about (1, 1, 1),
    // that is L* 100 with a* and b* at 0.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const auto f = [](double t) {
        // Below (6/29)^3 the linear piece replaces the cube root, avoiding its infinite slope at
        // 0. Black gives f = 16/116, which yields L* = 0.
        return t > 216.0 / 24389 ? std::cbrt(t) : t * 24389 / 27 / 116 + 16.0 / 116;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double deltaE(const Lab &p, const Lab &q)
{
    // CIE76 distance: the plain Euclidean distance across the three coordinates.
    return std::hypot(p.l - q.l, p.a - q.a, p.b - q.b);
}

QPointF along(double degrees, double length)
{
    const double a = degrees * M_PI / 180;
    // Angles run clockwise from twelve o'clock in screen coordinates, with y pointing down. 90
    // degrees at length 10 gives (10, 0); 0 degrees gives (0, -10).
    return {length * std::sin(a), -length * std::cos(a)};
}

} // namespace

QList<PieSlice> AllocationSlices(const TextGrid &grid, int totalsRow)
{
    QList<PieSlice> slices;
    slices << PieSlice{kCashSlice, sliceValue(grid.text(totalsRow, kCashColumn)), QString()};
    // Row 0 is the header and totalsRow itself is left out, so a totalsRow of 1 or less yields
    // only the cash slice.
    for (int r = 1; r < totalsRow; ++r)
        slices << PieSlice{grid.text(r, kNameColumn), sliceValue(grid.text(r, kMarketValueColumn)),
                           QString()};

    Sum whole;
    for (const PieSlice &s : slices)
        whole.add(s.value);
    // Every share divides by this one sum. If all values were clamped to 0, or the sum is not
    // finite, the list is empty and 0/0 is never formatted. For example, cash 300 and one holding
    // 100 give 75.0% and 25.0%.
    if (!(whole.value() > 0) || !std::isfinite(whole.value()))
        return {};
    for (PieSlice &s : slices)
        s.percent = Format(s.value / whole.value(), QStringLiteral("0.0%"));
    return slices;
}

QString LegendText(const PieSlice &slice)
{
    return slice.name + u' ' + slice.percent;
}

QList<QColor> SliceColours(int count)
{
    static const QList<QColor> palette = {
        QColor(0x1f77b4), QColor(0xff7f0e), QColor(0x2ca02c), QColor(0xd62728), QColor(0x9467bd),
        QColor(0x8c564b), QColor(0xe377c2), QColor(0x7f7f7f), QColor(0xbcbd22), QColor(0x17becf)};
    // A negative count takes nothing. Up to ten slices take the palette in order and return here.
    QList<QColor> colours = palette.mid(0, std::max(count, 0));
    if (count <= palette.size())
        return colours;

    // Shades neither so pale that they fade into the white behind the pie nor so dark that they all look
    // black, every 4 degrees of hue.
    struct Candidate
    {
        QColor colour;
        Lab lab;
        double nearest; // the distance to the nearest colour taken
    };
    std::vector<Candidate> pool;
    // 90 hues times 4 saturations times 4 values gives 1440 candidates.
    for (int hue = 0; hue < 360; hue += 4)
        for (const float saturation : {0.3f, 0.55f, 0.8f, 1.0f})
            for (const float value : {0.45f, 0.65f, 0.85f, 1.0f}) {
                const QColor c = QColor::fromHsvF(hue / 360.0f, saturation, value);
                // nearest starts at the largest double, so any candidate can win until the first
                // colour is taken.
                pool.push_back({c, toLab(c), std::numeric_limits<double>::max()});
            }
    const auto taken = [&pool](const QColor &c) {
        const Lab lab = toLab(c);
        for (Candidate &k : pool)
            k.nearest = std::min(k.nearest, deltaE(k.lab, lab));
    };
    // The palette colours count as taken first, which keeps every pick away from them.
    for (const QColor &c : colours)
        taken(c);
    // Each round takes the candidate whose nearest taken colour lies farthest away, then lowers
    // every candidate's nearest distance against it. A picked candidate drops to 0 itself, so
    // colours repeat only once every candidate is at 0.
    while (colours.size() < count) {
        const auto farthest =
            std::max_element(pool.begin(), pool.end(),
                             [](const Candidate &a, const Candidate &b) { return a.nearest < b.nearest; });
        colours << farthest->colour;
        taken(farthest->colour);
    }
    return colours;
}

double SliceColourDistance(const QColor &a, const QColor &b)
{
    return deltaE(toLab(a), toLab(b));
}

QList<QRectF> PieLabelBoxes(const QList<double> &values, double radius, const QList<QSizeF> &labelSizes)
{
    const double whole = std::accumulate(values.begin(), values.end(), 0.0);
    QList<QRectF> boxes;
    // A sum that is 0 or below, or NaN, or a radius that is not above 0, gives no boxes at all.
    if (!(whole > 0) || !(radius > 0))
        return boxes;
    double start = 0;
    for (int i = 0; i < values.size(); ++i) {
        // Each slice's arc in degrees. Values 1 and 3 give spans of 90 and 270, with middles at 45
        // and 225.
        const double span = 360 * values[i] / whole;
        const double middle = start + span / 2;
        start += span;
        double arm = std::fmod(middle, 360);
        // Arms within 10 degrees of straight down are pushed out to 170 or 190, so a label under
        // the pie still leans to one side. Exactly 180 is left alone and counts as the left half.
        if (arm > 170 && arm < 180)
            arm = 170;
        else if (arm > 180 && arm < 190)
            arm = 190;
        // The arm starts kArmGap outside the rim at the slice's middle, then runs radius ×
        // kLabelArmFactor in the arm's direction, which may have been bent.
        const QPointF end = along(middle, radius + kArmGap) + along(arm, radius * kLabelArmFactor);
        const QSizeF size = labelSizes.value(i);
        // On the right half the box starts at the arm's end; on the left half it ends there.
        const double left = arm < 180 ? end.x() : end.x() - size.width();
        // The box's bottom edge sits kLabelLift above the arm's end.
        boxes << QRectF(left, end.y() - kLabelLift - size.height(), size.width(), size.height());
    }
    return boxes;
}

QList<bool> LabelledSlices(const QList<double> &values, double radius, const QList<QSizeF> &labelSizes)
{
    // With no boxes, because the whole or the radius was not above 0, every slice stays
    // unlabelled.
    const QList<QRectF> boxes = PieLabelBoxes(values, radius, labelSizes);
    QList<bool> shown(values.size(), false);
    QList<int> bySize(boxes.size());
    std::iota(bySize.begin(), bySize.end(), 0);
    // Equal slices keep their order, so the same pie is always labelled alike.
    std::stable_sort(bySize.begin(), bySize.end(), [&](int a, int b) { return values[a] > values[b]; });
    QList<QRectF> drawn;
    // A box is kept only if it meets none of the boxes already kept, so a larger slice always wins
    // over a smaller one it would overlap.
    for (int i : bySize) {
        if (std::none_of(drawn.begin(), drawn.end(),
                         [&](const QRectF &d) { return d.intersects(boxes[i]); })) {
            shown[i] = true;
            drawn << boxes[i];
        }
    }
    return shown;
}

} // namespace tv
