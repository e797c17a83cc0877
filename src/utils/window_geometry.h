#pragma once

#include <QRect>
#include <QSize>

namespace WindowGeometry {

// The smallest window at which every screen still works without scrolling the page.
inline constexpr QSize minimumSize{360, 560};
// A phone-like column on a large screen.
inline constexpr QSize preferredSize{480, 860};

// The minimum on a free area that may be smaller than it (a laptop screen at twice the scale:
// 1280x720 gives 640x360 minus the panels): never larger than the area, where the pages scroll.
QSize minimumFor(const QRect &available);

// Where the window opens on a screen whose free area (without panels and docks, and without the
// window's frame) is available: the stored geometry when there is a valid one, else the
// preferred size centred; in both cases no smaller than the minimum for the area, no larger
// than the area, and moved wholly inside it.
QRect fit(const QRect &available, const QRect &stored = {});

} // namespace WindowGeometry
