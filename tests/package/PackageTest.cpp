/*
 * Checks an unpacked package tree from two sides. External tools and the packaged program are
 * started as child processes, while the path, plugin, driver and printing checks call the
 * program's own classes inside the test process. The tests share one temporary tree, m_root, which
 * initTestCase fills before the others run; if that step fails, Qt Test runs none of them. Tests
 * that change process-wide state, such as environment variables, the program folder or the
 * settings file, put it back through scoped objects, so the order of the tests does not matter to
 * them. A slot ending in _data supplies the rows for the slot of the same name.
 */
#include "core/DataFiles.h"
#include "core/Modules.h"
#include "core/Settings.h"
#include "core/tax/StsNetwork.h"
#include "core/tax/StudioData.h"
#include "printing/Letterhead.h"
#include "printing/PainterPage.h"
#include "support/Environment.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The Debian package as a clinic's computer gets it: unpacked with dpkg-deb, checked with the
// validators of the desktop and of Debian, and its program run from the unpacked tree. The
// package_build test makes the package from this build folder first.

namespace {

// The build passes the ZAMPALOG_ macros as string literals. They are joined to the neighbouring
// literals by the preprocessor's rules, so a macro that expands to anything else does not compile.
const QString PackageFile = QStringLiteral(ZAMPALOG_PACKAGE_FILE);
const QString Metainfo =
    QStringLiteral("usr/share/metainfo/" ZAMPALOG_APPSTREAM_ID ".metainfo.xml");
// Paths inside the package carry no leading slash, because they are joined to the root of the
// unpacked tree with filePath. An absolute path would not land below that root.
const QString DesktopEntry = QStringLiteral("usr/share/applications/zampalog.desktop");
const QString Program = QStringLiteral("usr/bin/zampalog");

struct Run
{
    // Stays -1 unless the process ends by itself. An exit code on Linux lies between 0 and 255, so
    // -1 cannot be mistaken for one, and a check for status 0 also fails on a crash, a timeout or
    // a program that never started.
    int status = -1;
    QString output; // standard output and standard error, as they came
};

// Starts a program, waits for its end and returns its exit status with all it printed. It never
// fails the test itself: the caller compares the status and shows the output as the reason.
Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // With one merged channel an error message keeps its place among the normal lines, and a
    // caller that prints the output cannot miss it.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    // Waits ten minutes at most (600000 ms). A process still running after that is killed when the
    // QProcess is destroyed at the end of this function.
    if (process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    result.output = QString::fromUtf8(process.readAll());
    // A program that could not start has printed nothing, so the reason given by QProcess is
    // added; otherwise the failed check would show an empty message.
    if (result.status == -1)
        result.output +=
            QStringLiteral("\n%1 did not finish: %2").arg(program, process.errorString());
    return result;
}

// The program placed in the unpacked tree, for as long as it lives.
class ProgramFolder
{
public:
    // The folder is set for the whole test process, not for one object. The destructor undoes it
    // even when a failed check returns early from the test.
    explicit ProgramFolder(const QString &folder) { DataFiles::setProgramFolder(folder); }
    ~ProgramFolder() { DataFiles::setProgramFolder(QString()); }
    // A copy would undo the setting when it is destroyed, while the first object still counts on
    // it.
    ProgramFolder(const ProgramFolder &) = delete;
    ProgramFolder &operator=(const ProgramFolder &) = delete;
};

// The environment for starting the program on a computer without a display. It begins as a copy of
// the current one, so PATH and the rest stay as they are and only the Qt platform changes.
QProcessEnvironment headless()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

} // namespace

class PackageTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test.
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        QVERIFY2(QFileInfo(PackageFile).isFile(),
                 qPrintable(PackageFile + " is missing: the package_build test makes it"));
        // Option -x only extracts the files: nothing is installed, no maintainer script runs and
        // no root rights are needed.
        const Run unpack = run(QStringLiteral("dpkg-deb"), {"-x", PackageFile, m_root.path()});
        QVERIFY2(unpack.status == 0, qPrintable(unpack.output));
    }

    void installsEachFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        // The second value is compared in both directions: the program must be executable, and the
        // other files must not be.
        QTest::newRow("program") << Program << true;
        // Where the installed program looks for it: ../lib/zampalog/modules from its folder.
        QTest::newRow("network plugin")
            << "usr/lib/zampalog/modules/libzampalog_network.so" << false;
        QTest::newRow("desktop entry") << DesktopEntry << false;
        QTest::newRow("AppStream") << Metainfo << false;
        QTest::newRow("manual") << "usr/share/man/man1/zampalog.1.gz" << false;
        QTest::newRow("copyright") << "usr/share/doc/zampalog/copyright" << false;
        // The changelog's file name comes from the build, as the literal joined to the folder
        // here.
        QTest::newRow("changelog") << "usr/share/doc/zampalog/" ZAMPALOG_CHANGELOG << false;
        for (const char *name : {"sv.gif", "animali.jpg"})
            QTest::newRow(name) << QStringLiteral("usr/share/zampalog/%1").arg(name) << false;
    }

    // The letterhead samples are another vet's: a clinic never gets them.
    void installsNoSampleLetterhead()
    {
        for (const char *name : {"PTV-referti.txt", "PTV-fattura.txt"})
            QVERIFY2(!QFile::exists(m_root.filePath(QStringLiteral("usr/share/zampalog/") + name)),
                     name);
    }
    // Runs once for each row above, so one missing file does not hide the state of the others.
    void installsEachFile()
    {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        const QFileInfo file(m_root.filePath(path));
        QVERIFY2(file.isFile(), qPrintable(path));
        QCOMPARE(file.isExecutable(), executable);
    }

    void iconAtEachSizeOfTheTheme_data()
    {
        QTest::addColumn<int>("size");
        for (const int size : {16, 32, 48, 64, 128, 256})
            QTest::addRow("%d", size) << size;
    }
    void iconAtEachSizeOfTheTheme()
    {
        QFETCH(int, size);
        // One arg call fills both places marked %1: 48 gives 48x48.
        const QImage icon(m_root.filePath(
            QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/zampalog.png").arg(size)));
        // An image that is missing or unreadable loads as a null image of size 0x0, so this check
        // fails first and the pixels below are read only from a real picture.
        QCOMPARE(icon.size(), QSize(size, size));
        // The shape fills the middle and leaves the corners clear.
        QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    }

    void validatorsAccept_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("desktop entry")
            << "desktop-file-validate" << QStringList{m_root.filePath(DesktopEntry)};
        // With --no-net the result does not depend on the network or on the web addresses in the
        // file being reachable.
        QTest::newRow("AppStream")
            << "appstreamcli" << QStringList{"validate", "--no-net", m_root.filePath(Metainfo)};
        // Lintian gets the package file itself, not the unpacked tree, since it also judges the
        // control data. Option --fail-on turns errors and warnings into a non-zero exit status.
        QTest::newRow("lintian") << "lintian"
                                 << QStringList{"--fail-on", "error,warning", PackageFile};
    }
    void validatorsAccept()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, arguments);
        // A missing validator fails the test instead of skipping it, so a package cannot pass
        // unchecked.
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
                 qPrintable(tool + " is missing: scripts/install-deps installs it"));
        const Run check = run(tool, arguments);
        QVERIFY2(check.status == 0, qPrintable(check.output));
        // The exit status alone is not enough, because a validator may print a warning and still
        // end with 0. The two words are therefore searched in the output as well, in any mix of
        // capitals.
        static const QRegularExpression complaint(QStringLiteral("(error|warning)"),
                                                  QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(!check.output.contains(complaint), qPrintable(check.output));
    }

    // The comparison covers the whole merged output, so a single extra line, even a Qt warning on
    // standard error, fails the test.
    void programShowsItsVersion()
    {
        const Run version = run(m_root.filePath(Program), {"--version"}, headless());
        QCOMPARE(version.status, 0);
        QCOMPARE(version.output, QStringLiteral("Zampalog " ZAMPALOG_VERSION "\n"));
    }

    // Takes the options from the program's own help and looks for each in the manual page, so an
    // option added to the program without a manual entry fails here.
    void manualListsEveryCommand()
    {
        const Run help = run(m_root.filePath(Program), {"--help"}, headless());
        QCOMPARE(help.status, 0);
        // Takes the long options that open a help line after exactly two spaces, up to the next
        // space. A line that begins with a short form, such as "  -h, --help", is not taken. The
        // multiline option lets ^ match at the start of each line.
        static const QRegularExpression option(QStringLiteral("^  (--\\S+)"),
                                               QRegularExpression::MultilineOption);
        QStringList options;
        for (const QRegularExpressionMatch &match : option.globalMatch(help.output))
            options << match.captured(1);
        // Proves that the expression still fits the layout of the help text. With an empty list
        // the loop below would check nothing and pass.
        QVERIFY2(options.contains("--cartella-utente"), qPrintable(help.output));

        const Run manual = run(QStringLiteral("gzip"),
                               {"-dc", m_root.filePath("usr/share/man/man1/zampalog.1.gz")});
        QCOMPARE(manual.status, 0);
        for (QString name : std::as_const(options)) {
            // The manual's source writes a hyphen as \-, so --cartella-utente is searched as
            // \-\-cartella\-utente, in bold, right after the .TP that opens an entry. The loop
            // takes each name by value because it is changed here.
            name.replace(QLatin1Char('-'), QLatin1String("\\-"));
            QVERIFY2(manual.output.contains(QStringLiteral(".TP\n\\fB%1\\fR").arg(name)),
                     qPrintable(name));
        }
    }

    // What the program loads or starts while it runs comes with the package, or is
    // recommended by it. The libraries it is linked with come from dpkg-shlibdeps, with the
    // lowest version that has what the program calls (when the library's package gives one).
    void namesWhatTheProgramNeeds_data()
    {
        // The field is the one of the package's control data in which the name must stand. The
        // last column tells whether a lowest version must come with it; false means that there
        // must be none.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("package");
        QTest::addColumn<bool>("versioned");
        QTest::newRow("SQLite driver") << "Depends"
                                       << "libqt6sql6-sqlite" << false;
        QTest::newRow("server driver") << "Depends"
                                       << "libqt6sql6-psql" << false;
        QTest::newRow("server client library") << "Depends"
                                               << "libpq5" << false;
        QTest::newRow("mail library") << "Depends"
                                      << "libcurl4" << true;
        QTest::newRow("schema checks") << "Depends"
                                       << "libxml2" << true;
        QTest::newRow("zipped tax files") << "Depends"
                                          << "libzip4" << true;
        QTest::newRow("fiscal codes' encryption") << "Depends"
                                                  << "libssl3" << true;
        QTest::newRow("password hashing") << "Depends"
                                          << "libsodium23" << true;
        QTest::newRow("SQLite's own calls") << "Depends"
                                            << "libsqlite3-0" << true;
        QTest::newRow("printing") << "Depends"
                                  << "libqt6printsupport6" << true;
        QTest::newRow("network plugin") << "Depends"
                                        << "libqt6network6" << true;
        QTest::newRow("Qt's Italian texts") << "Depends"
                                            << "qt6-translations-l10n" << false;
        QTest::newRow("printing font") << "Depends"
                                       << "fonts-liberation" << false;
        QTest::newRow("Access import") << "Recommends"
                                       << "mdbtools" << false;
        QTest::newRow("server copies") << "Recommends"
                                       << "postgresql-client" << false;
        QTest::newRow("opening files") << "Recommends"
                                       << "xdg-utils" << false;
    }
    void namesWhatTheProgramNeeds()
    {
        QFETCH(QString, field);
        QFETCH(QString, package);
        QFETCH(bool, versioned);
        // Asked for a single field, dpkg-deb prints its value without the field's name, so the
        // output can be split at the commas directly.
        const Run control = run(QStringLiteral("dpkg-deb"), {"-f", PackageFile, field});
        QCOMPARE(control.status, 0);
        // Splits an entry into the package name and an optional part in brackets: "libzip4 (>= N)"
        // gives "libzip4" and "(>= N)", while "mdbtools" gives an empty second part. An entry with
        // alternatives, such as "a | b", does not match and fails the test.
        static const QRegularExpression entry(QStringLiteral("^([^\\s(]+)\\s*(\\(.*\\))?$"));
        QHash<QString, QString> versions;
        for (const QString &named : control.output.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // The text after a comma starts with a space and the last entry ends with a newline;
            // simplified removes both before the match.
            const QRegularExpressionMatch match = entry.match(named.simplified());
            QVERIFY2(match.hasMatch(), qPrintable(named));
            versions.insert(match.captured(1), match.captured(2));
        }
        // Must come before the version check: for a package that is absent, value returns an empty
        // string, which would pass as a correct entry without a version.
        QVERIFY2(versions.contains(package), qPrintable(field + ": " + control.output));
        // Only the form "(>= " counts as a lowest version, and the equality works both ways: a
        // version where none is expected fails too.
        QVERIFY2(versions.value(package).startsWith(QLatin1String("(>= ")) == versioned,
                 qPrintable(field + ": " + control.output));
    }

    // The installed program finds the network plugin where the package puts it, and the plugin
    // is of the program's own version.
    void theInstalledPluginIsWhereTheProgramLooks()
    {
        // Modules gives folders for the running test, not for the package. The way from the test's
        // folder to the last of them is therefore taken as a relative path and applied to usr/bin
        // of the unpacked tree. For example, ../lib/zampalog/modules becomes
        // usr/lib/zampalog/modules once cleanPath has resolved the "..".
        const QDir programFolder(QCoreApplication::applicationDirPath());
        const QString installed = programFolder.relativeFilePath(Modules::folders().constLast());
        const QString plugin = QDir::cleanPath(m_root.filePath(
            QStringLiteral("usr/bin/%1/%2").arg(installed, StsNetwork::PluginFile)));
        QVERIFY2(QFileInfo(plugin).isFile(), qPrintable(plugin));
        QPluginLoader loader(plugin);
        // The metadata is read without loading the library, so a wrong interface identifier is
        // reported before any code of the plugin runs.
        QCOMPARE(loader.metaData().value("IID").toString(),
                 QStringLiteral(ZAMPALOG_STS_NETWORK_IID));
        // Loads the plugin. The cast gives null both when loading fails and when the object does
        // not offer the interface, so one check covers both.
        QVERIFY2(qobject_cast<StsNetworkPlugin *>(loader.instance()),
                 qPrintable(loader.errorString()));
    }

    // Nothing installed names the folder the package was built in: the program looks for its
    // files and plugins only relative to itself.
    void nothingNamesTheBuildFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("program") << Program;
        QTest::newRow("network plugin") << "usr/lib/zampalog/modules/libzampalog_network.so";
    }
    void nothingNamesTheBuildFolder()
    {
        QFETCH(QString, path);
        QFile file(m_root.filePath(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The raw bytes are searched, so a folder left in a library search path or in a source
        // file name compiled into the binary is found too. The folder names are encoded as file
        // names are on this system, to compare like with like.
        const QByteArray bytes = file.readAll();
        for (const QString &folder :
             {QStringLiteral(ZAMPALOG_BUILD_FOLDER), QStringLiteral(ZAMPALOG_SOURCE_FOLDER)})
            QVERIFY2(!bytes.contains(QFile::encodeName(folder)), qPrintable(folder));
    }

    // With the package's dependencies installed, the unpacked program finds Qt's Italian
    // texts and both drivers.
    void theUnpackedProgramFindsWhatItLoads()
    {
        // This looks at the Qt used by the test process, whose translations and drivers are those
        // of the computer and not files of the package.
        QVERIFY(QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                                  "/qtbase_it.qm"));
        QVERIFY(QSqlDatabase::isDriverAvailable("QSQLITE"));
        QVERIFY(QSqlDatabase::isDriverAvailable("QPSQL"));
        // Starting the program also proves that the dynamic linker finds the libraries it is
        // linked with.
        const Run version = run(m_root.filePath(Program), {"--version"}, headless());
        QCOMPARE(version.status, 0);
    }

    // The folder made for the clinic's data is its owner's alone.
    void theUserWorkFolderIsPrivate()
    {
        QTemporaryDir user;
        // The work folder is made below a temporary home, so the real home of whoever runs the
        // tests stays untouched.
        const ScopedEnvironment home("HOME", QFile::encodeName(user.path()));
        QString reason;
        const QString before = QDir::currentPath();
        QVERIFY2(DataFiles::enterUserWorkFolder(reason), qPrintable(reason));
        // Goes back before the comparisons, since a failed one returns at once and the temporary
        // home is deleted on the way out.
        QDir::setCurrent(before);
        // Qt keeps four bits for each class of user. The mask 0x0077 picks read, write and execute
        // for the group and for others, and none of the six may be set.
        QCOMPARE(QFileInfo(user.filePath("Zampalog")).permissions() & 0x0077,
                 QFileDevice::Permissions());
        // The mask 0x7700 picks the same rights for the owner and for the current user, who are
        // the same person here, and all six must be set. Together the two checks amount to mode
        // 0700.
        QCOMPARE(QFileInfo(user.filePath("Zampalog")).permissions() & 0x7700,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                     QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    }

    // As the desktop menu starts it: the interface comes up with its data in ~/Zampalog, and
    // nothing lands in the folder the desktop started it from.
    void desktopEntryStartsInTheUserWorkFolder()
    {
        QFile entry(m_root.filePath(DesktopEntry));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // Accepts only the bare program name, with or without arguments after it. The arguments
        // are captured so that the test starts the program with exactly what the desktop entry
        // passes.
        static const QRegularExpression execLine(QStringLiteral("^Exec=zampalog( .*)?$"),
                                                 QRegularExpression::MultilineOption);
        const QRegularExpressionMatch exec = execLine.match(QString::fromUtf8(entry.readAll()));
        QVERIFY(exec.hasMatch());

        QTemporaryDir user;
        QDir(user.path()).mkpath("home");
        // The starting folder is kept apart from the home, so that a file written to the wrong
        // place can be told from the expected data.
        QDir(user.path()).mkpath("desktop");
        QProcessEnvironment environment = headless();
        environment.insert("HOME", user.filePath("home"));
        // The XDG variables take precedence over HOME. If they were inherited from the session,
        // the program could read and write the real user's folders.
        environment.insert("XDG_CONFIG_HOME", user.filePath("home/.config"));
        environment.insert("XDG_DATA_HOME", user.filePath("home/.local/share"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(user.filePath("desktop"));
        // Started by its full path, because the unpacked usr/bin is not on PATH. Empty parts are
        // skipped, so the space before the first argument does not become an argument of its own.
        program.start(m_root.filePath(Program),
                      exec.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts));
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

        const QString folder = user.filePath("home/Zampalog");
        QElapsedTimer waited;
        waited.start();
        // Ends as soon as the folder exists, the program stops or a minute has passed. A quick
        // start costs little time and a crash is noticed without waiting for the limit.
        while (!QFileInfo(folder).isDir() && program.state() == QProcess::Running &&
               waited.elapsed() < 60000)
            QTest::qWait(100);
        // The login dialog waits for the user: the program is still running.
        QTest::qWait(500);
        // Read before kill, which would change it. The program is stopped before the checks, so a
        // failing one does not leave it running.
        const bool running = program.state() == QProcess::Running;
        program.kill();
        program.waitForFinished();
        QVERIFY2(running, program.readAll().constData());
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(QDir(user.filePath("desktop")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // The page printed by the installed program, which brings no letterhead: the letterhead is
    // made of the studio's data. The program's folder is the unpacked usr/bin, the user's data
    // folder is empty.
    void printsTheStudiosOwnLetterhead()
    {
        QTemporaryDir dataHome;
        // Set before the program's classes are asked for any file, so a letterhead in the real
        // user's data folder cannot be found.
        const ScopedEnvironment userData("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        const ProgramFolder unpacked(QFileInfo(m_root.filePath(Program)).path());
        // The precondition of the whole test: with a letterhead file present, the page would not
        // show what is made from the studio's data.
        QVERIFY(!QFile::exists(Letterhead::reportsFile()));
        WorkFolder work;
        Settings::useFile(work.filePath("impostazioni.ini"));
        // Declared after the work folder and so destroyed before it: the settings stop using the
        // file before its folder goes.
        const auto ownSettings = qScopeGuard([] { Settings::useFile(QString()); });
        StudioData studio;
        studio.surname = QStringLiteral("Ambulatorio Veterinario San Rocco");
        studio.vatNumber = QStringLiteral("12345678903");
        studio.address = QStringLiteral("Via Emilia 40");
        studio.postCode = QStringLiteral("43121");
        studio.town = QStringLiteral("Parma");
        studio.province = QStringLiteral("PR");
        studio.phone = QStringLiteral("0521 123456");
        // The studio's data is stored before the window opens and prints, since the letterhead is
        // made from it.
        QVERIFY(Studio::save(studio));
        MessageLog log;
        QWidget *window = Ui::open("CertRabbia");
        QVERIFY(window);
        Ui::click(window, "Command1");

        const QStringList pages = QDir(work.filePath("stampe")).entryList(QDir::Files);
        // Exactly one page must be there. The check also protects pages.first() below, which must
        // not be called on an empty list.
        QCOMPARE(pages.size(), qsizetype(1));
        // The one word after the page: the file it went to.
        QCOMPARE(log.takeSummary(),
                 QStringList("Notice:Zampalog:" + PainterPage::fileWritten(QDir::toNativeSeparators(
                                                      work.filePath("stampe/" + pages.first())))));
        // The final "-" sends the text to standard output, where run collects it.
        const Run text = run(QStringLiteral("pdftotext"),
                             {"-layout", work.filePath("stampe/" + pages.first()), "-"});
        QCOMPARE(text.status, 0);
        // Every stretch of spaces and line breaks becomes one space, so the position of the words
        // on the page does not affect the search.
        const QString printed = text.output.simplified();
        // The last two lines are put together from several fields: postcode, town and province in
        // brackets, then VAT number and telephone.
        for (const char *line : {"Ambulatorio Veterinario San Rocco", "Via Emilia 40",
                                 "43121 Parma (PR)", "P.IVA 12345678903 - Tel. 0521 123456"})
            QVERIFY2(printed.contains(QLatin1String(line)), line);
        QVERIFY(!printed.contains(QLatin1String("ESEMPIO")));
    }

private:
    // Deleted with its contents when the test object is destroyed, so the tree lasts for all the
    // tests.
    QTemporaryDir m_root;
};

ZAMPALOG_TEST(PackageTest)
#include "PackageTest.moc"
