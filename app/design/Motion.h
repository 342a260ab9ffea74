// Whether screens animate, and the clock their painted motion runs on. Reduced motion follows
// the desktop's "enable-animations" setting (asked once of the settings portal, never waited
// for); tests pin both the setting and the clock. Main thread only.
#pragma once

#include <functional>
#include <optional>

namespace zelk::Motion {

// True when the desktop asks for no animations.
bool reduced();
// Pins `reduced()` (nothing: follow the desktop again).
void setReducedOverride(std::optional<bool> reduced);

// Seconds on a steady clock; only differences mean anything.
double now();
// Replaces the clock (an empty function: the steady clock again).
void setClock(std::function<double()> clock);

// The frame interval of every painted animation, in milliseconds.
inline constexpr int frameMs = 25;

} // namespace zelk::Motion
