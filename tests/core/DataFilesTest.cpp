/*
 * Checks where the program looks for its letterheads and pictures, and how it enters the user's
 * work folder at a desktop start. The search tests build an Installation, put files in some of its
 * three folders and compare the path or content that comes back. The start tests point HOME at a
 * temporary folder and run the command line option. Program folder, environment, letterhead folder
 * and current directory are shared by the whole process, so each test has to put back what it
 * changes.
 */
#include "core/DataFiles.h"
#include "cli/CommandLine.h"
#include "printing/Letterhead.h"
#include "support/Environment.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "ui/Picture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The folders of an installed program, under a temporary root: the program's folder usr/bin,
// the user's data folder home/.local/share/Zampalog and the installed files usr/share/zampalog.
class Installation
{
public:
    Installation()
        : m_dataHome("XDG_DATA_HOME", QFile::encodeName(m_root.filePath("home/.local/share")))
    {
        for (const QString &place :
             {QStringLiteral("program"), QStringLiteral("user"), QStringLiteral("installed")})
            QDir().mkpath(folder(place));
        DataFiles::setProgramFolder(folder(QStringLiteral("program")));
    }
    // An empty name ends the override. This body runs before the members are destroyed, so the
    // program folder no longer points into the temporary root when that is deleted.
    ~Installation() { DataFiles::setProgramFolder(QString()); }
    // A copy would end the override in its own destructor while the first object was still in use.
    Installation(const Installation &) = delete;
    Installation &operator=(const Installation &) = delete;

    QString folder(const QString &place) const
    {
        if (place == QLatin1String("program"))
            return m_root.filePath(QStringLiteral("usr/bin"));
        if (place == QLatin1String("user"))
            return m_root.filePath(QStringLiteral("home/.local/share/Zampalog"));
        // Any other name ends here, so a misspelled place means the installed folder.
        return m_root.filePath(QStringLiteral("usr/share/zampalog"));
    }
    QString put(const QString &place, const QString &name, const QByteArray &content) const
    {
        const QString path = QDir(folder(place)).filePath(name);
        QFile file(path);
        // QVERIFY cannot be used here, because it returns without a value and this method returns
        // a path. A failed write therefore stops the whole program.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private:
    // Must stay before m_dataHome: members are built in the order of declaration, and the
    // variable's value is made from this folder's path. Destruction runs the other way round.
    QTemporaryDir m_root;
    ScopedEnvironment m_dataHome;
};

// The first line names the folder, so the text read shows which copy was taken. The lines end in
// \r\n, and the reader must strip both characters for the comparison with "Ambulatorio user" to
// hold.
QByteArray letterhead(const QString &place)
{
    return QStringLiteral("Ambulatorio %1\r\nRiga 2\r\nRiga 3\r\nRiga 4\r\n").arg(place).toUtf8();
}

} // namespace

class DataFilesTest : public QObject
{
    Q_OBJECT

private slots:
    // Together the rows fix the order program, user, installed.
    void theFirstFolderHoldingTheFileWins_data()
    {
        QTest::addColumn<QStringList>("holders");
        QTest::addColumn<QString>("found");
        QTest::newRow("installed only") << QStringList{"installed"} << "installed";
        QTest::newRow("user before installed") << QStringList{"user", "installed"} << "user";
        QTest::newRow("program before user")
            << QStringList{"program", "user", "installed"} << "program";
        QTest::newRow("program before installed")
            << QStringList{"program", "installed"} << "program";
        QTest::newRow("user only") << QStringList{"user"} << "user";
        // Nowhere: the name beside the program, where the error message then points.
        QTest::newRow("nowhere") << QStringList{} << "program";
    }
    void theFirstFolderHoldingTheFileWins()
    {
        QFETCH(QStringList, holders);
        QFETCH(QString, found);
        Installation installation;
        for (const QString &place : holders)
            installation.put(place, "PTV-referti.txt", letterhead(place));
        const QString expected = QDir(installation.folder(found)).filePath("PTV-referti.txt");
        QCOMPARE(DataFiles::find("PTV-referti.txt"), expected);
        QCOMPARE(Letterhead::reportsFile(), expected);
        // In the "nowhere" row the path is only a name with no file behind it, so there is nothing
        // to read.
        if (!holders.isEmpty()) {
            MessageLog log;
            const auto lines = Letterhead::read(Letterhead::reportsFile());
            QVERIFY(lines);
            QCOMPARE(lines->first(), "Ambulatorio " + found);
            QVERIFY(log.all().isEmpty());
        }
    }

    // The program folder comes first in the search, but what it holds under this name is a
    // directory. It must be passed over in favour of the real file in the installed folder.
    void aFolderOfTheFileNameIsNoFile()
    {
        Installation installation;
        QDir().mkpath(QDir(installation.folder("program")).filePath("PTV-fattura.txt"));
        const QString installed = installation.put("installed", "PTV-fattura.txt", "x");
        QCOMPARE(Letterhead::invoiceFile(), installed);
    }

    void theTestFolderOfTheLetterheadIsTheOnlyPlace()
    {
        Installation installation;
        installation.put("user", "PTV-referti.txt", letterhead("user"));
        QTemporaryDir own;
        Letterhead::setFolder(own.path());
        const QString reports = Letterhead::reportsFile();
        // Reset before the comparison, because a failing QCOMPARE returns at once and would leave
        // the folder set for the tests that follow.
        Letterhead::setFolder(QString());
        QCOMPARE(reports, QDir(own.path()).filePath("PTV-referti.txt"));
    }

    void picturesFollowTheSameSearch_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("user") << "user";
        QTest::newRow("installed") << "installed";
        QTest::newRow("nowhere") << QString();
    }
    void picturesFollowTheSameSearch()
    {
        QFETCH(QString, place);
        // The build's own picture, beside this test, 160 by 120.
        QFile picture(QDir(QCoreApplication::applicationDirPath()).filePath("sv.gif"));
        QVERIFY(picture.open(QIODevice::ReadOnly));
        // Made after the build's picture has been opened. From here on the program folder is the
        // temporary one, so that picture beside the test cannot be found by the search and
        // "nowhere" really yields an empty pixmap.
        Installation installation;
        if (!place.isEmpty())
            installation.put(place, "sv.gif", picture.readAll());
        std::unique_ptr<QLabel> box(Picture::fromProgramFolder("Picture1", "sv.gif"));
        QCOMPARE(box->objectName(), "Picture1");
        if (place.isEmpty())
            QVERIFY(box->pixmap().isNull());
        else
            QCOMPARE(box->pixmap().size(), QSize(160, 120));
    }

    void theDesktopStartEntersTheUserWorkFolder()
    {
        QTemporaryDir home;
        const ScopedEnvironment homeVariable("HOME", QFile::encodeName(home.path()));
        const QString previous = QDir::currentPath();
        const QString folder = QDir(home.path()).filePath("Zampalog");
        QCOMPARE(DataFiles::userWorkFolder(), folder);

        // Created on the first start, entered as it is on the next ones.
        for (int start = 1; start <= 2; ++start) {
            QDir::setCurrent(previous);
            const std::optional<int> status = CommandLine::run({"zampalog", "--cartella-utente"});
            const QString current = QDir::currentPath();
            // The current directory is put back before the checks, since a failing check returns
            // and would leave the process inside a folder about to be deleted.
            QDir::setCurrent(previous);
            // An empty optional means that the command asks for no exit, so the program goes on; a
            // value would be the exit status.
            QVERIFY2(!status, "the interface starts after the command");
            QCOMPARE(current, folder);
        }
    }

    void aFileInTheWayStopsTheStart()
    {
        QTemporaryDir home;
        const ScopedEnvironment homeVariable("HOME", QFile::encodeName(home.path()));
        // An ordinary file with the folder's name makes it impossible to create the folder.
        QFile inTheWay(QDir(home.path()).filePath("Zampalog"));
        QVERIFY(inTheWay.open(QIODevice::WriteOnly));
        inTheWay.close();
        const QString previous = QDir::currentPath();

        QString reason;
        QVERIFY(!DataFiles::enterUserWorkFolder(reason));
        QCOMPARE(reason, QStringLiteral("impossibile creare la cartella \"%1\"")
                             .arg(QDir::toNativeSeparators(inTheWay.fileName())));
        // The same obstacle met through the command line gives exit status 1, and the current
        // directory must be the one from before.
        const std::optional<int> status = CommandLine::run({"zampalog", "--cartella-utente"});
        QVERIFY(status);
        QCOMPARE(*status, 1);
        QCOMPARE(QDir::currentPath(), previous);
    }
};

ZAMPALOG_TEST(DataFilesTest)
#include "DataFilesTest.moc"
