/*
 * A takings window of fixed size that gives the search the text of its date box just as typed.
 */
#include "invoicing/GiornaliereS.h"

#include <QLayout>
#include <QLineEdit>

GiornaliereS::GiornaliereS()
    : TakingsScreen(QStringLiteral("GiornaliereS"), QStringLiteral("Fatture Giornaliere"),
                    QStringLiteral("Data odierna"))
{
    // A fixed border, without minimise and maximise buttons.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The window takes its layout's size hint and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

std::optional<QString> GiornaliereS::dateToFind()
{
    return dateBox()->text();
}
