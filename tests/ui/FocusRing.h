#pragma once
// For the tests that look for a focus rectangle: the share of a ring's pixels
// that have a colour, a dotted rectangle covering about half of them.

#include <functional>

#include <QImage>
#include <QRect>

// The share of the pixels on the edge of `ring` in `image` for which `hit`
// holds, 0 to 1.
inline double ShareOnRing(const QImage& image, const QRect& ring,
                          const std::function<bool(QRgb)>& hit)
{
    int hits = 0, all = 0;
    for (int y = ring.top(); y <= ring.bottom(); ++y)
        for (int x = ring.left(); x <= ring.right(); ++x) {
            if (y != ring.top() && y != ring.bottom() && x != ring.left() && x != ring.right())
                continue;
            ++all;
            hits += hit(image.pixel(x, y));
        }
    return all ? static_cast<double>(hits) / all : 0.0;
}
