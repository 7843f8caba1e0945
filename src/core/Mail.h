#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// The clinic's own mail server as each desk reaches it, kept in the desk's owner-only settings
// file (group "posta"): the server, the account and its password, the sender the account sends
// as, a certificate file of that desk. The password is read from there and handed to the mail
// library only: it is never shown, written to a message or logged. The clinic's name and the
// notices' subject and text are the clinic's data, in its database, shared by every desk
// (RecallNotices::mailSettings).
struct MailSettings
{
    enum class Security { StartTls, Ssl };
    QString server;
    int port = 587;
    Security security = Security::StartTls;
    QString user;
    QString password;
    QString sender;  // the From address
    QString clinic;  // the clinic's name, for {studio} (the database's)
    QString subject; // with placeholders (RecallNotices; the database's)
    QString text;    // with placeholders (RecallNotices; the database's)
    // A certificate to trust besides the system's (a clinic's own server); empty: the system's.
    QString certificate;
    // The settings file that held the password while others could read it (the password is then
    // left out); empty when the file is private.
    QString exposedIn;

    // What is missing for sending, in Italian; empty when complete.
    [[nodiscard]] QString missing() const;
};

namespace Mail {
// The desk's part, from its settings file; the clinic's name empty, the usual subject and text.
MailSettings load();
// Writes the desk's part. False when the settings file cannot be written.
bool save(const MailSettings &settings);
QString defaultSubject();
QString defaultText();

struct Message
{
    QString to;
    QString subject;
    QString text;
};

// One session with the server: it connects at the first message and stays connected for the
// next ones. Each send() is one message; a failure says why in Italian.
class Session
{
public:
    explicit Session(MailSettings settings);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Empty when the server took the message; otherwise why not, in Italian.
    QString send(const Message &message);
    // True after a failure that every next message would meet too (a refused login, a server
    // that cannot be reached or that speaks another security): the run stops there.
    [[nodiscard]] bool stopsRun() const { return m_stopsRun; }

private:
    struct Handle;
    MailSettings m_settings;
    std::unique_ptr<Handle> m_handle;
    bool m_stopsRun = false;
};

// The message as it goes to the server: headers (the sender with its display name, a long
// subject folded into several UTF-8 words), UTF-8 text in base64.
QByteArray compose(const QString &from, const Message &message);
} // namespace Mail
