#include "window_geometry.h"

#include <algorithm>

namespace WindowGeometry {

namespace {

int bounded(int wanted, int smallest, int largest)
{
    return std::max(smallest, std::min(wanted, largest));
}

int inside(int start, int length, int areaStart, int areaLength)
{
    // Past the far edge first, so that a window wider than the area keeps its near edge shown.
    const int latest = areaStart + areaLength - length;
    return std::max(areaStart, std::min(start, latest));
}

} // namespace

QSize minimumFor(const QRect &available)
{
    // An area of nothing (a screen not known yet) leaves the minimum as it is.
    if (available.isEmpty()) {
        return minimumSize;
    }
    return minimumSize.boundedTo(available.size());
}

QRect fit(const QRect &available, const QRect &stored)
{
    const bool useStored = stored.isValid() && !stored.isEmpty();
    const QSize wanted = useStored ? stored.size() : preferredSize;
    const QSize smallest = minimumFor(available);
    const QSize size(bounded(wanted.width(), smallest.width(), available.width()),
                     bounded(wanted.height(), smallest.height(), available.height()));
    const QPoint start = useStored
                             ? stored.topLeft()
                             : QPoint(available.x() + (available.width() - size.width()) / 2,
                                      available.y() + (available.height() - size.height()) / 2);
    return {QPoint(inside(start.x(), size.width(), available.x(), available.width()),
                   inside(start.y(), size.height(), available.y(), available.height())),
            size};
}

} // namespace WindowGeometry
