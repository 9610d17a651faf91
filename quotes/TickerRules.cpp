/*
 * Builds the ticker's scrolling text, turns it by one character per step, and finds room for the
 * ticker strip outside the desktop's work area. The placement compares the screen with its
 * available area and takes the first band the work area leaves uncovered, in the order bottom,
 * top, left, right. When no band is found, it falls back to the screen's bottom-right corner.
 */
#include "quotes/TickerRules.h"

#include "app/VbCompat.h"

#include <algorithm>

namespace tv {

QString TickerText(const QString &indexPrice, const QString &indexChange, double marketValue,
                   double totalAssets)
{
    // The three trailing spaces leave a gap between the end and the start once RotateLeft wraps
    // the text around.
    return QStringLiteral("上证") + indexPrice + u' ' + indexChange + QStringLiteral(" 资金") +
           TwoDecimalText(marketValue) + u' ' + TwoDecimalText(totalAssets) + QStringLiteral("   ");
}

QString RotateLeft(const QString &text)
{
    if (text.isEmpty())
        return text;
    // A surrogate pair moves as one, so a character outside the basic plane is never split. For
    // example, "abc" becomes "bca".
    const qsizetype first =
        (text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate()) ? 2 : 1;
    return text.mid(first) + text.left(first);
}

QRect FindTrayNotifyWindow(const QRect &screen, const QRect &available)
{
    // An empty screen gives a ticker-sized rectangle at the origin.
    if (screen.isEmpty())
        return QRect(0, 0, kTickerWidth, kTickerHeight);
    const int width = std::min(kTickerWidth, screen.width());
    const int height = std::min(kTickerHeight, screen.height());
    const QRect free = available.intersected(screen);
    if (!free.isEmpty()) {
        const int bottom = screen.bottom() - free.bottom();
        const int top = free.top() - screen.top();
        const int left = free.left() - screen.left();
        const int right = screen.right() - free.right();
        const int farRight = screen.right() - width + 1;
        const int farBottom = screen.bottom() - height + 1;
        // The band keeps its gap as its height. For a 1920×1080 screen with a work area of
        // 1920×1040 at 0,0, the bottom gap is 1079 − 1039 = 40, so the strip is kTickerWidth wide,
        // 40 high, at y 1040, against the right edge.
        if (bottom > 0)
            return QRect(farRight, free.bottom() + 1, width, bottom);
        if (top > 0)
            return QRect(farRight, screen.top(), width, top);
        if (left > 0)
            return QRect(screen.left(), farBottom, left, height);
        if (right > 0)
            return QRect(free.right() + 1, farBottom, right, height);
    }
    // This is the corner placement, used when the work area is empty or covers the whole screen.
    return QRect(screen.right() - width + 1, screen.bottom() - height + 1, width, height);
}

} // namespace tv
