#pragma once

class QWidget;

// Sizes on screen are given in twips (1440 to the inch) and become pixels at the widget's
// logical resolution, so a screen keeps its proportions on any display.
namespace Twips {

int toPixels(int twips, const QWidget *widget);
// For heights, at the vertical resolution.
int toPixelsHigh(int twips, const QWidget *widget);

} // namespace Twips
