/*
 * Starts a private CUPS server with a cups-pdf queue, prints a form to it and checks the page that
 * comes back, then checks that a stopped or rejecting queue yields an error message and no page.
 * initTestCase sets the queue name, socket and folders that the tests and helpers read, and points
 * the process's environment at the server. The tests share one output folder and depend on their
 * order: the first takes the first PDF it finds there, while the later two compare file counts
 * before and after. Each one switches the destination to Automatic just for the click that prints.
 */
#include "printing/Letterhead.h"
#include "printing/PdfWords.h"
#include "printing/Printing.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

using namespace PdfWords;

namespace {

const QString CupsPdfBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
const QString CupsPdfDriver = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
// cups-pdf reads the settings of the queue it serves from here (a path built into it).
const QString CupsPdfSettings = QStringLiteral("/etc/cups/cups-pdf-%1.conf");

// Replaces the whole content with the text in UTF-8. The folder must already exist, because
// opening a file for writing does not create it.
bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

// Success is the empty string, and anything else is a message ready for QVERIFY2. A program that
// cannot be started also ends up as "did not finish", since waitForFinished returns false for it
// too.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return QStringLiteral("%1 did not finish").arg(program);
    const QString output = QString::fromLocal8Bit(process.readAll());
    // The exit code means something only after a normal exit, so a crash has to be tested
    // separately.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("%1 %2 failed: %3").arg(program, arguments.join(' '), output);
    return {};
}

// The same, run again until it succeeds or ten seconds have passed: a server that has just
// started may still refuse its first connections.
QString runPatiently(const QString &program, const QStringList &arguments)
{
    QElapsedTimer waited;
    waited.start();
    QString failure = run(program, arguments);
    // The limit is checked between attempts, not during one: a run begun at 9.9 seconds may still
    // use its own 30 seconds.
    while (!failure.isEmpty() && waited.elapsed() < 10000) {
        QThread::msleep(200);
        failure = run(program, arguments);
    }
    return failure;
}

} // namespace

// A real CUPS server of the test's own (its configuration, spool and socket in a temporary
// folder), with a cups-pdf queue as its default printer; the program prints to it as it prints
// on a clinic's computer, and the page comes back as a PDF file.
class PrintQueueTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip here skips all the tests of the class, yet cleanupTestCase is still called and
        // has to cope with a setup that never began.
        if (geteuid() != 0)
            QSKIP("this test starts a CUPS server of its own and must run as root");
        for (const char *tool : {"cupsd", "lpadmin", "lpstat", "cupsdisable", "cupsenable",
                                 "cupsreject", "cupsaccept", "pdftotext"})
            QVERIFY2(
                !QStandardPaths::findExecutable(tool, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"})
                     .isEmpty(),
                qPrintable(QStringLiteral("%1 is missing: run scripts/install-deps").arg(tool)));
        QVERIFY2(QFile::exists(CupsPdfBackend) && QFile::exists(CupsPdfDriver),
                 "cups-pdf is missing: run scripts/install-deps");
        QVERIFY(m_dir.isValid());

        const QString root = m_dir.path();
        // The process number keeps runs apart and lets a later run recognise leftovers: process
        // 4711 gets the queue ZampalogProva4711 and the settings file
        // cups-pdf-ZampalogProva4711.conf.
        m_queue = QStringLiteral("ZampalogProva%1").arg(QCoreApplication::applicationPid());
        m_socket = root + "/cups.sock";
        m_output = root + "/pdf";
        for (const char *folder : {"conf", "conf/ppd", "spool", "spool/tmp", "cache", "state",
                                   "log", "pdf", "pdfspool", "home"})
            QVERIFY(QDir(root).mkpath(folder));
        // The scheduler hands jobs to filters that run as the user lp.
        QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::ExeOther);
        // Mode 1777 lets every user create files but delete only their own. QFile's permission
        // flags have no sticky bit, hence the external chmod.
        QVERIFY(QProcess::execute("chmod", {"1777", root + "/spool/tmp"}) == 0);

        // The server listens on a socket file alone, so it cannot collide with the port of a CUPS
        // already running on the machine. No login is asked for, which lets the lpadmin and
        // cupsdisable calls run unattended.
        QVERIFY(writeFile(root + "/conf/cupsd.conf", QStringLiteral("Listen %1\n"
                                                                    "LogLevel warn\n"
                                                                    "Browsing No\n"
                                                                    "WebInterface No\n"
                                                                    "DefaultAuthType None\n"
                                                                    "<Policy default>\n"
                                                                    "  <Limit All>\n"
                                                                    "    Order deny,allow\n"
                                                                    "  </Limit>\n"
                                                                    "</Policy>\n")
                                                         .arg(m_socket)));
        // All these paths lie under the temporary folder, which keeps the server away from the
        // machine's own spool, state and logs.
        QVERIFY(
            writeFile(root + "/conf/cups-files.conf", QStringLiteral("ServerRoot %1/conf\n"
                                                                     "RequestRoot %1/spool\n"
                                                                     "TempDir %1/spool/tmp\n"
                                                                     "CacheDir %1/cache\n"
                                                                     "StateDir %1/state\n"
                                                                     "AccessLog %1/log/access_log\n"
                                                                     "ErrorLog %1/log/error_log\n"
                                                                     "PageLog %1/log/page_log\n"
                                                                     "FileDevice No\n"
                                                                     "Sandboxing Relaxed\n")
                                                          .arg(root)));
        removeStaleSettings();
        // The member is set before the file is written, so cleanupTestCase removes the file even
        // when a later step of the setup fails.
        m_cupsPdfSettings = CupsPdfSettings.arg(m_queue);
        // Both output settings name the folder in m_output, so the PDF lands where waitForPdf
        // looks whether or not cups-pdf can tie the job to a user account.
        QVERIFY2(writeFile(m_cupsPdfSettings, QStringLiteral("Out %1/pdf\n"
                                                             "AnonDirName %1/pdf\n"
                                                             "Spool %1/pdfspool\n"
                                                             "Log %1/log\n")
                                                  .arg(root)),
                 qPrintable("cannot write " + m_cupsPdfSettings));

        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        // The server ends with this process, even when a test crashes it.
        m_cupsd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // The option -f keeps cupsd in the foreground. Without it the server would detach, and
        // m_cupsd could neither tell whether it still runs nor stop it.
        m_cupsd.start(QStringLiteral("cupsd"), {"-f", "-c", root + "/conf/cupsd.conf", "-s",
                                                root + "/conf/cups-files.conf"});
        QVERIFY2(m_cupsd.waitForStarted(10000), "cupsd could not be started");
        // "lpstat -r" succeeds either way; only its answer tells whether the server is up.
        QElapsedTimer waited;
        waited.start();
        QString answer;
        while (waited.elapsed() < 20000) {
            // A server that gives up, for instance over its configuration, fails the test at once
            // with its own output instead of after the full 20 seconds.
            QVERIFY2(m_cupsd.state() == QProcess::Running,
                     qPrintable("cupsd stopped: " + QString::fromLocal8Bit(m_cupsd.readAll())));
            QProcess lpstat;
            lpstat.setProcessChannelMode(QProcess::MergedChannels);
            // The answer is compared with an English sentence, so lpstat must not translate it to
            // the machine's language.
            QProcessEnvironment english = QProcessEnvironment::systemEnvironment();
            english.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
            lpstat.setProcessEnvironment(english);
            lpstat.start(QStringLiteral("lpstat"), {"-h", m_socket, "-r"});
            lpstat.waitForFinished(10000);
            answer = QString::fromLocal8Bit(lpstat.readAll()).trimmed();
            if (answer == QLatin1String("scheduler is running"))
                break;
            QThread::msleep(100);
        }
        QVERIFY2(answer == QLatin1String("scheduler is running"),
                 qPrintable("the CUPS server did not start: " + answer));

        // The queue turns the program's PDF into PostScript for cups-pdf; with pdftocairo the
        // letters stay readable in the PDF that comes back (the default keeps only their shapes).
        QString failure = runPatiently("lpadmin", {"-h", m_socket, "-p", m_queue, "-E", "-v",
                                                   "cups-pdf:/" + m_queue, "-P", CupsPdfDriver,
                                                   "-o", "pdftops-renderer-default=pdftocairo"});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The queue must exist before it can become the default, and the program finds it only as
        // the default printer.
        failure = runPatiently("lpadmin", {"-h", m_socket, "-d", m_queue});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // From here on this process speaks only to the test's server, whatever the machine has.
        qputenv("CUPS_SERVER", m_socket.toLocal8Bit());
        // The client side gets its own configuration and home folder too, because a user's saved
        // lpoptions could name another default printer. LPDEST and PRINTER are cleared below for
        // the same reason: they take precedence over the server's default.
        qputenv("CUPS_SERVERROOT", (root + "/conf").toLocal8Bit());
        qputenv("HOME", (root + "/home").toLocal8Bit());
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
    }

    // The form is filled with the same values twice, once for the recorder and once for the queue,
    // and the recorded words are then looked for in the PDF that cups-pdf wrote.
    void consentFormThroughTheQueue()
    {
        WorkFolder work;
        QVERIFY(writeFile(m_dir.filePath("PTV-referti.txt"),
                          "Ambulatorio Veterinario Città Felice\r\n"
                          "Dott.ssa Niccolò\r\nVia Garibaldi 1\r\n"
                          "Tel. 051 123456\r\n"));
        // The folder stays set for the tests that follow, until cleanupTestCase resets it.
        Letterhead::setFolder(m_dir.path());
        MessageLog log;
        const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
        // Checked before anything is printed, so that a page can never go to a real printer of the
        // machine.
        QCOMPARE(printer.printerName(), m_queue);

        QList<Word> expected;
        {
            Printing::Recorder recorder;
            QWidget *screen = fill(Ui::open("ProcedureDia"));
            Ui::click(screen, "Command1");
            expected = wordsOf(recorder.last());
            Ui::closeAll();
        }

        // The destination is set back right after the click and before any check, since a failing
        // check leaves the function at once and would otherwise pass Automatic on to the next
        // test.
        Printing::setDestination(Printing::Destination::Automatic);
        QWidget *screen = fill(Ui::open("ProcedureDia"));
        Ui::click(screen, "Command1");
        Printing::setDestination(Printing::Destination::PdfFiles);
        // A page sent to the queue is expected to raise no message at all, unlike one written to a
        // PDF file, which is announced with a notice.
        QCOMPARE(log.takeSummary(), QStringList());
        QVERIFY2(!QDir(work.filePath("stampe")).exists(),
                 "the page went to a file, not to the queue");

        const QString pdf = waitForPdf();
        if (pdf.isEmpty()) {
            QFile errors(m_dir.filePath("log/error_log"));
            errors.open(QIODevice::ReadOnly);
            QFAIL(qPrintable("the queue produced no PDF file within a minute; the server says:\n" +
                             QString::fromLocal8Bit(errors.readAll().right(4000))));
        }

        // Positions start at the corner of the printer's printable area.
        QPrinter reference(printer, QPrinter::HighResolution);
        // The printable area depends on the paper, and A4 also matches the 21 cm page width that
        // firstMismatch assumes by default.
        reference.setPageSize(QPageSize(QPageSize::A4));
        const QPointF corner =
            reference.pageLayout().paintRect(QPageLayout::Point).topLeft() / PointsPerCentimetre;
        const QList<Word> found = wordsOf(pdf);
        QVERIFY(found.size() > 40);
        // The queue's PDF embeds the font anew, with its own ascent: how far down the top of a
        // word stands is read from the first letterhead line, and must then hold for all.
        Placement placement{corner.x(), corner.y(), 0, false};
        // The recorded words are sorted from top to bottom and then from left to right, so the
        // first one is the leftmost of the highest line.
        const Word &first = expected.constFirst();
        // Only text and x can identify the word, as its vertical shift is what is being measured.
        // If a 10-point word (0.353 cm) stands 0.035 cm too low, dyPerEm becomes 0.1, and a
        // 20-point word is then expected 0.07 cm lower.
        for (const Word &word : found)
            if (word.text == first.text && std::abs(word.x - (first.x + corner.x())) <= Tolerance)
                placement.dyPerEm = (word.y - first.y - corner.y()) / first.em;
        // Limits what the measured shift may explain away: at 10 points it can be about 1 mm at
        // most. A match with the same text on some other line gives a far larger ratio and fails
        // here.
        QVERIFY2(std::abs(placement.dyPerEm) < 0.3, qPrintable(QString::number(placement.dyPerEm)));
        const QString mismatch = firstMismatch(expected, found, placement);
        QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("%1 (printable area from %2, %3 cm)")
                                                    .arg(mismatch)
                                                    .arg(corner.x())
                                                    .arg(corner.y())));
    }

    void stoppedPrinterPrintsNoPage()
    {
        WorkFolder work;
        MessageLog log;
        QString failure = run("cupsdisable", {"-h", m_socket, m_queue});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The PDF of an earlier test may still be in the folder, so a new page shows up only as a
        // higher count.
        const int before =
            static_cast<int>(QDir(m_output).entryList({"*.pdf"}, QDir::Files).size());

        Printing::setDestination(Printing::Destination::Automatic);
        Ui::click(fill(Ui::open("ProcedureDia")), "Command1");
        Printing::setDestination(Printing::Destination::PdfFiles);
        // The queue is enabled again before the results are checked, so a failed check cannot
        // leave it stopped for the next test.
        failure = run("cupsenable", {"-h", m_socket, m_queue});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        QCOMPARE(log.takeSummary(),
                 QStringList("Error:ERRORE:La stampante \"" + m_queue +
                             "\" non è disponibile: la pagina non è stata stampata"));
        // A page that cannot be printed must not be diverted to a file either.
        QVERIFY(!QDir(work.filePath("stampe")).exists());
        QCOMPARE(pendingJobs(), QString());
        QCOMPARE(QDir(m_output).entryList({"*.pdf"}, QDir::Files).size(), before);
    }

    // A queue that rejects jobs would lose the page without a word: it is reported like a
    // stopped printer, and nothing is printed.
    void rejectingQueuePrintsNoPage()
    {
        WorkFolder work;
        MessageLog log;
        QString failure = run("cupsreject", {"-h", m_socket, m_queue});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The guard reopens the queue however the function is left, including through a failed
        // check.
        const auto accept = qScopeGuard([this] { run("cupsaccept", {"-h", m_socket, m_queue}); });
        const int before =
            static_cast<int>(QDir(m_output).entryList({"*.pdf"}, QDir::Files).size());

        Printing::setDestination(Printing::Destination::Automatic);
        Ui::click(fill(Ui::open("ProcedureDia")), "Command1");
        Printing::setDestination(Printing::Destination::PdfFiles);

        QCOMPARE(log.takeSummary(),
                 QStringList("Error:ERRORE:La stampante \"" + m_queue +
                             "\" non è disponibile: la pagina non è stata stampata"));
        QVERIFY(!QDir(work.filePath("stampe")).exists());
        QCOMPARE(pendingJobs(), QString());
        QCOMPARE(QDir(m_output).entryList({"*.pdf"}, QDir::Files).size(), before);
    }

    // Also runs after a failed or skipped setup, so each step tests whether there is anything to
    // undo.
    void cleanupTestCase()
    {
        if (m_cupsd.state() != QProcess::NotRunning) {
            // The server is first asked to end, which lets it shut down in order, and is killed
            // only after ten seconds without result. The last wait collects the killed process.
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(10000))
                m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
        Letterhead::setFolder(QString());
        // This file lies in /etc/cups, outside the temporary folder, and would outlive the test if
        // it were not removed by hand.
        if (!m_cupsPdfSettings.isEmpty())
            QFile::remove(m_cupsPdfSettings);
    }

private:
    // Returns the screen it was given, so that opening, filling and clicking fit in one
    // expression.
    static QWidget *fill(QWidget *screen)
    {
        Ui::setText(screen, "Text2", "Niccolò Bàrtoli");
        Ui::setText(screen, "Text14", "Forlì");
        Ui::setText(screen, "Text3", "12/05/71");
        Ui::setText(screen, "Text4", "Fuffi");
        Ui::setText(screen, "Text5", "Vardesi");
        Ui::setText(screen, "Text1", "13/12/26");
        return screen;
    }

    // The settings that a crashed run of this test left behind for its queue.
    static void removeStaleSettings()
    {
        // QFileInfo serves only to split the path: the folder is /etc/cups, and the file name with
        // its asterisk becomes the filter for the listing.
        const QFileInfo pattern(CupsPdfSettings.arg(QStringLiteral("ZampalogProva*")));
        static const QRegularExpression pid(
            QStringLiteral("^cups-pdf-ZampalogProva(\\d+)\\.conf$"));
        for (const QString &name :
             QDir(pattern.absolutePath()).entryList({pattern.fileName()}, QDir::Files)) {
            const QRegularExpressionMatch match = pid.match(name);
            // An entry under /proc means that the process is alive, perhaps a second run of this
            // test, so its file stays. The asterisk matches any text, while the expression accepts
            // digits alone.
            if (match.hasMatch() && !QFileInfo::exists("/proc/" + match.captured(1)))
                QFile::remove(pattern.absoluteDir().filePath(name));
        }
    }

    // Gives lpstat's list of unfinished jobs as plain text. Callers test only whether it is empty,
    // so the language of the output does not matter.
    QString pendingJobs() const
    {
        QProcess lpstat;
        lpstat.start("lpstat", {"-h", m_socket, "-o", m_queue});
        lpstat.waitForFinished(10000);
        return QString::fromLocal8Bit(lpstat.readAll()).trimmed();
    }

    QString waitForPdf() const
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            // cups-pdf writes the file, then the queue reports the job done.
            const QStringList files = QDir(m_output).entryList({"*.pdf"}, QDir::Files);
            // The file can appear while cups-pdf is still writing it, so it counts only once no
            // job is left. The queue is asked only after a file exists.
            if (!files.isEmpty() && pendingJobs().isEmpty())
                return QDir(m_output).filePath(files.first());
            QThread::msleep(200);
        }
        return {};
    }

    // Declared before m_cupsd and therefore destroyed after it, so the folder is deleted only when
    // the server's process object is gone.
    QTemporaryDir m_dir{QDir::tempPath() + "/zampalog-cups-XXXXXX"};
    QProcess m_cupsd;
    QString m_queue;
    QString m_socket;
    QString m_output;
    QString m_cupsPdfSettings;
};

ZAMPALOG_TEST(PrintQueueTest)
#include "PrintQueueTest.moc"
