#pragma once

#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <utility>

// A desk's settings file as the program wrote it while the clinic's data lived there: the
// studio's fiscal data, regime, added rates and progressive, the recall messages, and the
// desk's own (the mail account and its password, the STS user, the backup folder).
struct OldDesk
{
    QString surname = QStringLiteral("Bianchi");
    QString regime = QStringLiteral("RF19");
    QString stampCharged = QStringLiteral("si");
    int progressive = 41;
    QStringList rates = {QStringLiteral("2027-01-01=23"), QStringLiteral("2028-07-01=24")};

    void write(const QString &path) const
    {
        QSettings file(path, QSettings::IniFormat);
        file.setValue(QStringLiteral("studio/cognome"), surname);
        file.setValue(QStringLiteral("studio/nome"), QStringLiteral("Luca"));
        file.setValue(QStringLiteral("studio/partita_iva"), QStringLiteral("01234567897"));
        file.setValue(QStringLiteral("studio/codice_fiscale"), QStringLiteral("BNCLCU70A01H501O"));
        file.setValue(QStringLiteral("studio/indirizzo"), QStringLiteral("Via Appia Nuova 12"));
        file.setValue(QStringLiteral("studio/cap"), QStringLiteral("00183"));
        file.setValue(QStringLiteral("studio/citta"), QStringLiteral("Roma"));
        file.setValue(QStringLiteral("studio/provincia"), QStringLiteral("RM"));
        file.setValue(QStringLiteral("studio/progressivo_fattura_elettronica"), progressive);
        file.setValue(QStringLiteral("studio/regime_fiscale"), regime);
        file.setValue(QStringLiteral("studio/bollo_addebitato"), stampCharged);
        file.setValue(QStringLiteral("studio/aliquote_iva"), rates);
        file.setValue(QStringLiteral("posta/studio"), QStringLiteral("Clinica ") + surname);
        file.setValue(QStringLiteral("posta/oggetto"), QStringLiteral("Richiamo per {animale}"));
        file.setValue(QStringLiteral("posta/testo"), QStringLiteral("Gentile {cliente}"));
        for (const auto &[key, value] : deskOwn())
            file.setValue(key, value);
        file.sync();
    }

    // What stays in the desk's file.
    static QList<std::pair<QString, QString>> deskOwn()
    {
        return {{QStringLiteral("backup/cartella"), QStringLiteral("/media/copie")},
                {QStringLiteral("posta/mittente"), QStringLiteral("studio@esempio.it")},
                {QStringLiteral("posta/password"), QStringLiteral("segreta")},
                {QStringLiteral("posta/server"), QStringLiteral("posta.esempio.it")},
                {QStringLiteral("sts/utente"), QStringLiteral("BNCLCU70A01H501O")}};
    }
    static QStringList deskOwnKeys()
    {
        QStringList keys;
        for (const auto &[key, value] : deskOwn())
            keys << key;
        return keys;
    }
};

// Every key of a settings file, sorted.
inline QStringList keysOf(const QString &path)
{
    QSettings file(path, QSettings::IniFormat);
    QStringList keys = file.allKeys();
    keys.sort();
    return keys;
}
