#pragma once

#include <QRect>
#include <QSize>

namespace WindowGeometry {

// The smallest window at which every screen still works.
inline constexpr QSize minimumSize{360, 560};
// A phone-like column on a large screen.
inline constexpr QSize preferredSize{480, 860};

// Where the window opens on a screen whose free area (without panels and docks) is available:
// the stored geometry when there is a valid one, else the preferred size centred; in both cases
// no larger than the area (but never under the minimum) and moved wholly inside it.
QRect fit(const QRect &available, const QRect &stored = {});

} // namespace WindowGeometry
