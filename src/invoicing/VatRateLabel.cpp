#include "invoicing/VatRateLabel.h"

#include <QLabel>

namespace VatRateLabel {

QString text(int rate)
{
    return rate == 22 ? QStringLiteral("IVA 22%") : QStringLiteral("IVA 20%");
}

void show(QWidget *screen, const QString &control, int rate)
{
    const QWidget *box = screen->findChild<QWidget *>(control);
    for (QLabel *label : screen->findChildren<QLabel *>()) {
        if (box && label->buddy() == box)
            label->setText(text(rate));
    }
}

} // namespace VatRateLabel
