/*
 * Checks how Modules finds plugins and what it says when it cannot load one. Each test asks for a
 * plugin by file name and interface identifier; a null result must come with an Italian message in
 * the string passed by pointer, compared here word for word, paths included. The tests rest on the
 * network plugin lying in the same folder as the test program, which is the first of the two
 * folders searched.
 */
#include "core/Modules.h"
#include "core/tax/StsNetwork.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

// The program's plugins are found beside the program and in the installed folder alone, of the
// interface's own version; a missing or foreign one is a message, never an abort.
class ModulesTest : public QObject
{
    Q_OBJECT

private slots:
    void looksBesideTheProgramThenInTheInstalledFolder()
    {
        const QDir program(QCoreApplication::applicationDirPath());
        QCOMPARE(Modules::folders(),
                 QStringList({program.path(),
                              QDir::cleanPath(program.filePath("../lib/zampalog/modules"))}));
    }

    void theNetworkPluginBesideTheProgramLoads()
    {
        QString problem;
        QObject *instance = Modules::plugin(QString::fromLatin1(StsNetwork::PluginFile),
                                            ZAMPALOG_STS_NETWORK_IID, &problem);
        QVERIFY2(instance, qPrintable(problem));
        // A non-null object is not enough: the cast also fails if the plugin was built against
        // another identifier of the interface.
        QVERIFY(qobject_cast<StsNetworkPlugin *>(instance));
    }

    void aPluginOfAnotherVersionIsRefused()
    {
        QString problem;
        // The same file the test above loads, so the identifier ending in 0.9 is the sole cause of
        // the refusal.
        QVERIFY(!Modules::plugin(QString::fromLatin1(StsNetwork::PluginFile),
                                 "it.zampalog.Zampalog.StsNetwork/0.9", &problem));
        const QString place = QDir::toNativeSeparators(
            QDir(QCoreApplication::applicationDirPath()).filePath(StsNetwork::PluginFile));
        QCOMPARE(problem, QStringLiteral("il modulo %1 non si carica (%2 è di un'altra versione "
                                         "del programma)")
                              .arg(StsNetwork::PluginFile, place));
    }

    void aFileThatIsNoPluginIsRefused()
    {
        // The process number in the name keeps two test runs in one folder from writing and
        // removing each other's file.
        const QString name =
            QStringLiteral("libzampalog_prova_%1.so").arg(QCoreApplication::applicationPid());
        const QString place = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        QFile file(place);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("non è una libreria");
        file.close();
        // A failed check returns from the function at once, so the guard, not a last statement,
        // takes the file away.
        const auto removed = qScopeGuard([&place] { QFile::remove(place); });
        QString problem;
        QVERIFY(!Modules::plugin(name, ZAMPALOG_STS_NETWORK_IID, &problem));
        QCOMPARE(problem, QStringLiteral("il modulo %1 non si carica (%2 non è un modulo del "
                                         "programma)")
                              .arg(name, QDir::toNativeSeparators(place)));
    }

    // Only the two folders are named, never the folder the program was built in.
    void aMissingPluginNamesWhereItWasLookedFor()
    {
        QString problem;
        QVERIFY(!Modules::plugin(QStringLiteral("libzampalog_nessuno.so"), ZAMPALOG_STS_NETWORK_IID,
                                 &problem));
        const QStringList folders = Modules::folders();
        // The program's folder is named first, in the order of the search. Both paths go to one
        // arg call, so a "%2" inside the first path would stay as it is.
        QCOMPARE(problem,
                 QStringLiteral("manca il modulo %1, %2")
                     .arg(QDir::toNativeSeparators(folders.at(0) + "/libzampalog_nessuno.so"),
                          QDir::toNativeSeparators(folders.at(1) + "/libzampalog_nessuno.so")));
    }
};

ZAMPALOG_TEST(ModulesTest)
#include "ModulesTest.moc"
