/*
 * Writes the IVA caption, with or without a rate, on the labels tied to a named box.
 */
#include "invoicing/VatRateLabel.h"

#include <QLabel>

namespace VatRateLabel {

QString text(int rate)
{
    return QStringLiteral("IVA %1%").arg(rate);
}

namespace {

void setCaption(QWidget *screen, const QString &control, const QString &caption)
{
    const QWidget *box = screen->findChild<QWidget *>(control);
    for (QLabel *label : screen->findChildren<QLabel *>()) {
        // Labels are matched by buddy. Without the check on box, an unknown control name would
        // give null and match every label that has no buddy.
        if (box && label->buddy() == box)
            label->setText(caption);
    }
}

} // namespace

void show(QWidget *screen, const QString &control, int rate)
{
    setCaption(screen, control, text(rate));
}

void showNone(QWidget *screen, const QString &control)
{
    setCaption(screen, control, QStringLiteral("IVA"));
}

} // namespace VatRateLabel
