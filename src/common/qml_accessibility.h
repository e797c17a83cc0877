#pragma once

// What Qt 6.4's Qt Quick accessibility leaves out, put on the bus for screen readers:
// - every ProgressBar is a progress bar with a value (from, to and value), told again at every
//   fifth percent; Qt gives it only the role, so a reader could name a
//   transfer's progress but never say how far it is;
// - a page, and a control whose QML declares `property int accessibleRole`, shows that role (a
//   page as a pane, a choice as a check box or radio button, a text stop as a label); Qt puts
//   the control's own role there whatever Accessible.role says;
// - a ListView that declares `property string listName` is a list of its rows alone, named so,
//   in the order they show; its header's and footer's controls stand before and after it (Qt
//   would put them inside the list, or leave the rows without one).
// Call once, before the first window shows.
void installQmlAccessibility();
