#include "ui/Picture.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPixmap>

namespace Picture {

QLabel *fromProgramFolder(const QString &objectName, const QString &fileName)
{
    auto *box = new QLabel;
    box->setObjectName(objectName);
    const QPixmap picture(QDir(QCoreApplication::applicationDirPath()).filePath(fileName));
    if (!picture.isNull()) {
        box->setPixmap(picture);
        box->setFixedSize(picture.size());
    }
    return box;
}

} // namespace Picture
