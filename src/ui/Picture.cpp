/*
 * Wraps a picture from the program's data files in a label.
 */
#include "ui/Picture.h"

#include "core/DataFiles.h"

#include <QLabel>
#include <QPixmap>

namespace Picture {

QLabel *fromProgramFolder(const QString &objectName, const QString &fileName)
{
    auto *box = new QLabel;
    box->setObjectName(objectName);
    const QPixmap picture(DataFiles::find(fileName));
    if (!picture.isNull()) {
        box->setPixmap(picture);
        box->setFixedSize(picture.size());
    }
    // The label has no parent, so the caller must take ownership.
    return box;
}

} // namespace Picture
