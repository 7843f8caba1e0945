#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A private stand-in for the Sistema Tessera Sanitaria's web services on 127.0.0.1, for as long
// as it lives. It checks what the real ones check (HTTP Basic credentials, the MTOM part, the
// zip, the schema, the encrypted fields, through the test's own decryption) and answers as it
// is told: a protocollo, an outcome state, an error CSV, a refused login, or no answer at all.
class StsStub : public QObject
{
    Q_OBJECT

public:
    using Decrypt = std::function<QString(const QString &base64)>;
    StsStub(QString user, QString password, Decrypt decrypt);
    ~StsStub() override;

    bool start();
    QString address() const;

    enum class Mode { Answer, Silent, Drop };
    Mode mode = Mode::Answer;
    QString uploadCode = QStringLiteral("000");
    int state = 2;        // EsitoInvii's stato
    QByteArray errorsZip; // DettaglioErrori's csv (a zip of CSV files)
    int nextProtocol = 1;
    int dropAfter = -1; // uploads answered before the connection drops (-1: never)
    // Uploads taken in (a protocollo given, the file kept) whose answer is then lost: the
    // connection drops instead.
    int loseAnswers = 0;
    // How long each upload's answer waits, in milliseconds.
    int answerDelay = 0;
    // Keeps the documents of the files it takes in, as the service does: a new document (I)
    // it already holds makes its file "elaborato con errori", the document named in the error
    // CSV with HeldError (unless errorsZip says otherwise).
    bool keepsDocuments = false;
    // RicevutaPdf answers that it has no receipt (esitoChiamata 1).
    bool refuseReceipts = false;
    static constexpr const char *HeldError = "DOCUMENTO GIA' PRESENTE IN ARCHIVIO";

    // What it received.
    QStringList problems;    // the checks that failed
    QList<QByteArray> files; // the XML of every zip uploaded
    QStringList fileNames;   // nomeFileAllegato
    QStringList pincodes;    // decrypted
    QStringList owners;      // cfProprietario in the request (clear)
    QStringList paths;       // every request's path
    int refusedLogins = 0;

private:
    void read(QTcpSocket *socket);
    QByteArray handle(const QByteArray &path, const QHash<QByteArray, QByteArray> &headers,
                      const QByteArray &body);
    QByteArray upload(const QHash<QByteArray, QByteArray> &headers, const QByteArray &body);

    QTcpServer m_server;
    QString m_user;
    QString m_password;
    Decrypt m_decrypt;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QSet<QString> m_held;                         // "dataEmissione numDocumento"
    QHash<QByteArray, QStringList> m_alreadyHeld; // protocollo: the documents it held before
};
