#pragma once

#include <QString>

class QWidget;

// The IVA box's caption carries the invoice's own rate: "IVA 20%" as it always has, "IVA 21%",
// "IVA 22%" for invoices computed at those rates.
namespace VatRateLabel {
QString text(int rate);
// Sets the caption of the label that stands for `control` on `screen`.
void show(QWidget *screen, const QString &control, int rate);
// Sets that caption to "IVA" alone, for a screen that shows no invoice yet.
void showNone(QWidget *screen, const QString &control);
} // namespace VatRateLabel
