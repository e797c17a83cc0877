#pragma once

// Picks Qt Quick's own software renderer on a Linux machine without a GPU (no DRM render node),
// unless the user chose a backend. There Mesa's software OpenGL would start slower and keep
// about 55 MiB of LLVM mapped for the same picture. Call before the first window exists.
void chooseGraphicsBackend();
