/*
 * Checks the last step of writing a file: the finished temporary file takes the final name, or is
 * refused when that name is taken and must be kept. Each row works in a temporary folder of its
 * own and reads both names afterwards, since the return value alone would not show which content
 * survived.
 */
#include "core/Files.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A short write counts as a failure. The file closes on return, which flushes the bytes before the
// next step looks at them.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The marker tells a file that cannot be opened from an empty one.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

} // namespace

// A file written whole under its temporary name, then put in place.
class FilesTest : public QObject
{
    Q_OBJECT

private slots:
    void puttingAFileInPlace_data()
    {
        QTest::addColumn<bool>("targetThere");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("put");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("new name") << false << false << true << QByteArray("nuovo");
        QTest::newRow("new name, keeping") << false << true << true << QByteArray("nuovo");
        QTest::newRow("replacing") << true << false << true << QByteArray("nuovo");
        QTest::newRow("keeping what is there") << true << true << false << QByteArray("vecchio");
    }
    void puttingAFileInPlace()
    {
        QFETCH(bool, targetThere);
        QFETCH(bool, keep);
        QFETCH(bool, put);
        QFETCH(QByteArray, target);
        QTemporaryDir folder;
        const QString final = folder.filePath("copia.sqlite");
        const QString part = Files::partBeside(final);
        // Both names must lie in one folder, hence on one volume, where a rename can do without
        // copying.
        QCOMPARE(QFileInfo(part).absolutePath(), QFileInfo(final).absolutePath());
        QVERIFY(QFileInfo(part).fileName().startsWith(".copia.sqlite."));
        QVERIFY(part.endsWith(".part"));
        QVERIFY(write(part, "nuovo"));
        if (targetThere)
            QVERIFY(write(final, "vecchio"));
        QCOMPARE(
            Files::putInPlace(part, final, keep ? Files::Existing::Keep : Files::Existing::Replace),
            put);
        QCOMPARE(read(final), target);
        // A refused file stays under its temporary name, so what becomes of it is left to the
        // caller.
        QCOMPARE(QFile::exists(part), !put);
    }

    // With no source the call must fail and leave no empty file behind under the final name.
    void aMissingFileIsNotPut()
    {
        QTemporaryDir folder;
        QVERIFY(!Files::putInPlace(folder.filePath(".manca.1.part"), folder.filePath("manca")));
        QVERIFY(!QFile::exists(folder.filePath("manca")));
    }
};

ZAMPALOG_TEST(FilesTest)
#include "FilesTest.moc"
