#pragma once

// Registers the fonts shipped inside the application (Inter, Outfit and the Material icon font)
// and makes Inter the default, so every machine shows the same type.
void loadAppFonts();
