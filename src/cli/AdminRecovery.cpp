/*
 * Gives a user a temporary administrator password from the command line, after checking that the
 * one asking controls the database. For a database file that check comes before the connection is
 * opened; on a server it needs the connection, so it comes after. The password is printed only
 * once the change is stored.
 */
#include "cli/AdminRecovery.h"

#include "cli/CommandLine.h"
#include "core/People.h"
#include "core/db/Database.h"
#include "core/db/Engine.h"
#include "core/stores/Users.h"

#include <QFileInfo>

#include <sodium.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A temporary password of twelve letters and digits, without those easily mistaken.
QString temporaryPassword()
{
    // Left out are i, l, o, B, I, O, S, Z and the digits 0, 1, 2, 5, 6, 8. The 48 characters left
    // give twelve draws about 67 bits.
    static const char letters[] = "abcdefghjkmnpqrstuvwxyzACDEFGHJKLMNPQRTUVWXY3479";
    QString password;
    // sizeof counts the closing zero byte, hence the minus one: indexes run from 0 to 47, all
    // equally likely.
    for (int i = 0; i < 12; ++i)
        password += QLatin1Char(letters[randombytes_uniform(sizeof(letters) - 1)]);
    return password;
}

// Why the one running the command may not, or empty.
QString refusalOnFile()
{
    const QFileInfo file(QString::fromLatin1(DatabaseFileName));
    if (!file.exists())
        return QStringLiteral("nella cartella di lavoro non c'è il database %1")
            .arg(QString::fromLatin1(DatabaseFileName));
    struct stat status = {};
    // stat() follows symbolic links, so the owner that counts is that of the file linked to.
    if (stat(DatabaseFileName, &status) != 0)
        return QStringLiteral("il database %1 non si può leggere")
            .arg(QString::fromLatin1(DatabaseFileName));
    // The effective user is compared, so a run through sudo counts as root.
    if (geteuid() != 0 && geteuid() != status.st_uid)
        return QStringLiteral("solo l'amministratore del computer (root) o il proprietario del "
                              "file %1 può eseguire questo comando")
            .arg(file.absoluteFilePath());
    return {};
}

} // namespace

int recoverAdministrator(const QStringList &arguments)
{
    if (arguments.size() != 1 || arguments.first().trimmed().isEmpty()) {
        CommandLine::printError(QStringLiteral("Uso: zampalog --ripristina-amministratore UTENTE"));
        return 2;
    }
    // libsodium must be ready before temporaryPassword() draws from it; a result of 1 only means
    // it already was.
    if (sodium_init() < 0) {
        CommandLine::printError(QStringLiteral("Impossibile preparare la password provvisoria."));
        return 1;
    }
    if (!Engine::isServer()) {
        const QString refusal = refusalOnFile();
        if (!refusal.isEmpty()) {
            CommandLine::printError(QStringLiteral("Comando non eseguito: %1.").arg(refusal));
            return 1;
        }
    }
    const Connection db;
    if (!db.isOpen())
        return 1;
    if (Engine::isServer() && !Users::ownsTheServerDatabase(db)) {
        CommandLine::printError(
            QStringLiteral("Comando non eseguito: solo il proprietario del database sul server, "
                           "o un suo amministratore, può eseguire questo comando."));
        return 1;
    }
    const QString userName = arguments.first();
    const QString password = temporaryPassword();
    // Any result other than Done ends here, so a password that was not stored is never shown.
    if (Users::resetAdministrator(db, userName, password) != Users::Change::Done) {
        CommandLine::printError(QStringLiteral("Comando non eseguito: il database non ha accettato "
                                               "la modifica."));
        return 1;
    }
    CommandLine::print(
        QStringLiteral("L'utente %1 è ora un Amministratore attivo, con la password provvisoria "
                       "%2 (eseguito da %3). Al prossimo accesso il programma chiederà di "
                       "sceglierne una nuova.")
            .arg(userName, password, People::systemUserName()));
    return 0;
}
