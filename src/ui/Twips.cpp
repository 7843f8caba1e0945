/*
 * Scales twips by the widget's dpi, dropping fractions: 100 at 96 dpi gives 6.
 */
#include "ui/Twips.h"

#include <QWidget>

namespace Twips {

int toPixels(int twips, const QWidget *widget)
{
    return twips * widget->logicalDpiX() / 1440;
}

int toPixelsHigh(int twips, const QWidget *widget)
{
    return twips * widget->logicalDpiY() / 1440;
}

} // namespace Twips
