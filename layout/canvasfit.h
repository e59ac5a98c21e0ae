#pragma once
// How a designer window is fitted around its canvas inside the main window's
// client area: its size, its place, and whether it needs scroll bars.

#include "layout/geometry.h"

namespace pv::layout {

struct DesignerWindowFit
{
    CanvasView view;            // canvas size and whether the horizontal bar shows
    bool verticalScrollBar = false; // LRSBAR
    int width = 0;              // outer size of the window
    int height = 0;
    int x = 0;                  // bottom-left corner in the client area (y up)
    int y = 0;
};

// Border and caption the window adds around its canvas.
inline constexpr int kWindowFrameWidth = 6;
inline constexpr int kWindowFrameHeight = 25;
inline constexpr int kScrollBarWidth = 18;

DesignerWindowFit fitDesignerWindow(int canvasWidth, int canvasHeight, int clientWidth, int clientHeight);

} // namespace pv::layout
