/*
 * Writes an invoice's IVA rate into the caption of the label whose buddy is the named control.
 */
#include "invoicing/VatRateLabel.h"

#include <QLabel>

namespace VatRateLabel {

QString text(int rate)
{
    return QStringLiteral("IVA %1%").arg(rate);
}

void show(QWidget *screen, const QString &control, int rate)
{
    const QWidget *box = screen->findChild<QWidget *>(control);
    for (QLabel *label : screen->findChildren<QLabel *>()) {
        // Without the test on box, a missing control would match every label that has no buddy.
        if (box && label->buddy() == box)
            label->setText(text(rate));
    }
}

} // namespace VatRateLabel
